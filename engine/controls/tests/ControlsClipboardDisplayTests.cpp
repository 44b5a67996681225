// The edit's copy and paste on the window system's own clipboard (the test
// suite's Xvfb); skipped without a display.
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Edit.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/Window.h"
#include "testsupport/Prerequisites.h"
#include "testsupport/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Engine;
using namespace Engine::Controls;

namespace {

void SendChar(CBaseControl* control, char16_t character)
{
    CControlMessage message;
    message.code = CM_CHAR;
    message.character = character;
    SendMessage(control, message);
}

void SendKey(CBaseControl* control, int32_t key, int32_t flags)
{
    CControlMessage message;
    message.code = CM_KEYDOWN;
    message.key = key;
    message.flags = flags;
    SendMessage(control, message);
}

} // namespace

TEST(ControlsClipboardDisplay, CopyAndPasteRoundTripTheSystemClipboard)
{
    ENGINE_REQUIRE_DISPLAY();
    EngineTest::CScopedEnvironment env;
    env.Set("SDL_VIDEODRIVER", "x11"); // never a silent fallback to another driver
    Platform::SWindowPlacement placement;
    placement.width = 64;
    placement.height = 64;
    // The clipboard belongs to the window system: a window keeps it running.
    auto window = Platform::CreateSystemWindow("clipboard test", placement, 0);
    ASSERT_NE(window, nullptr) << Platform::GetLastWindowError();

    CControlsManager manager(nullptr);
    manager.Init(nullptr);
    ref_ptr<CEdit> source(new CEdit);
    source->Create(&manager, manager.GetDesktop().get_raw(), 0, 0, 200, 20, u8"gr\u00fc\u00dfe", 0x68000000, 1);
    ref_ptr<CEdit> target(new CEdit);
    target->Create(&manager, manager.GetDesktop().get_raw(), 0, 30, 200, 20, "", 0x68000000, 2);

    for (int i = 0; i < 3; ++i)
        SendKey(source.get_raw(), 203, MOD_SHIFT); // the last three characters
    SendChar(source.get_raw(), 3);
    EXPECT_EQ(Platform::GetClipboardText(), u8"\u00fc\u00dfe");
    SendChar(target.get_raw(), 22);
    EXPECT_STREQ(target->GetTextUTF8().c_str(), u8"\u00fc\u00dfe");

    ASSERT_TRUE(Platform::SetClipboardText(u8"caf\u00e9\tbar"));
    SendChar(target.get_raw(), 22);
    EXPECT_STREQ(target->GetTextUTF8().c_str(), u8"\u00fc\u00dfecaf\u00e9bar"); // the tab is filtered out
}
