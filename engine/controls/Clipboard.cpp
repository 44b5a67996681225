/*
 * Adapts the platform's UTF-8 clipboard calls to the wide strings of IClipboard, through one
 * shared instance that is built on first use.
 */
#include "engine/controls/Clipboard.h"

#include "engine/platform/Clipboard.h"

namespace Engine::Controls {

namespace {

class CSystemClipboard : public IClipboard
{
public:
    void SetText(const CWString& text) override { Platform::SetClipboardText(EncodeUTF8(text).c_str()); }
    CWString GetText() override { return DecodeUTF8(Platform::GetClipboardText().c_str()); }
};

} // namespace

IClipboard& GetSystemClipboard()
{
    static CSystemClipboard clipboard;
    return clipboard;
}

} // namespace Engine::Controls
