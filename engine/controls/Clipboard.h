// The text clipboard the edit controls copy to and paste from. The manager
// hands out the system clipboard unless another one is set (tests, tools).
#pragma once

#include "engine/core/String.h"

namespace Engine::Controls {

class IClipboard
{
public:
    virtual ~IClipboard() = default;
    virtual void SetText(const CWString& text) = 0;
    // Empty when the clipboard holds no text.
    virtual CWString GetText() = 0;
};

// The window system's clipboard, as the application reads and writes it.
IClipboard& GetSystemClipboard();

// A clipboard that lives in memory only.
class CMemoryClipboard : public IClipboard
{
public:
    void SetText(const CWString& text) override { m_text = text; }
    CWString GetText() override { return m_text; }

private:
    CWString m_text;
};

} // namespace Engine::Controls
