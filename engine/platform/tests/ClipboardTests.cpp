/*
 * Sets clipboard text and reads it back, before SDL's video subsystem runs and after.
 */
#include "engine/platform/Clipboard.h"
#include "engine/platform/tests/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <SDL.h>

using namespace Engine::Platform;
using namespace Engine::Platform::Testing;

TEST(Clipboard, NeedsTheWindowSystemThenKeepsUtf8Text)
{
    CScopedEnvironment env;
    env.Set("SDL_VIDEODRIVER", "dummy"); // SDL's own clipboard: no display needed
    // With video down a set must be refused and a get must give empty text.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_FALSE(SetClipboardText("early"));
    EXPECT_EQ(GetClipboardText(), "");

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Two-byte and four-byte UTF-8 sequences and a line break must come back byte for byte.
    const std::string text = "Spieler \xC3\xBC \xF0\x9F\x8E\xB2\nline two";
    EXPECT_TRUE(SetClipboardText(text));
    EXPECT_EQ(GetClipboardText(), text);
    EXPECT_TRUE(SetClipboardText(""));
    EXPECT_EQ(GetClipboardText(), "");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
