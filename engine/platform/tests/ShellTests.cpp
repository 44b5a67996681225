#include "engine/platform/Environment.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/Shell.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/tests/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

using namespace Engine::Platform;
using namespace Engine::Platform::Testing;

TEST(MessageBox, WithoutBoxesTheTextGoesToStderrAndTheCallReturns)
{
    CScopedEnvironment env;
    env.Set("DISPLAY", ":99");
    env.Set("ENGINE_NO_MESSAGEBOX", "1");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ShowMessageBox("Application Error", "Fatal exception occurred.", EMessageBoxKind::Error));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Application Error: Fatal exception occurred.\n");

    env.Set("ENGINE_NO_MESSAGEBOX", nullptr);
    env.Set("DISPLAY", nullptr);
    env.Set("WAYLAND_DISPLAY", "");
    EXPECT_FALSE(IsDisplayAvailable());
    testing::internal::CaptureStderr();
    std::string why;
    EXPECT_FALSE(ShowMessageBox("Title", "no display", EMessageBoxKind::Warning, &why));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Title: no display\n");
    EXPECT_EQ(why, "no display");
}

// A display that cannot be opened (here: one that does not exist) shows no
// box and says why, with a dialog helper installed or without: where its
// own box cannot show, SDL hands the box to the helper (zenity) and takes
// the helper's ending for the box shown, though the helper could not open
// the display either. In a process of its own, so that no window this
// binary opened elsewhere can show a real box.
TEST(MessageBox, ABoxThatCannotShowSaysWhy)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool helper : {false, true}) {
        EXPECT_EXIT(
            {
                std::string why;
                bool shown = true;
                {
                    CTempFolder helpers;
                    // What zenity does where it cannot open the display.
                    WriteWholeFile(helpers / "zenity",
                                   "#!/bin/sh\necho \"cannot open display: $DISPLAY\" >&2\nexit 1\n");
                    chmod((helpers / "zenity").c_str(), 0755);
                    CScopedEnvironment env;
                    env.Set("PATH", helper ? helpers.Path().c_str() : "/nonexistent");
                    env.Set("DISPLAY", ":65000");
                    env.Set("WAYLAND_DISPLAY", nullptr);
                    env.Set("ENGINE_NO_MESSAGEBOX", nullptr);
                    shown = ShowMessageBox("Error", "text", EMessageBoxKind::Error, &why);
                }
                std::fprintf(stderr, "shown=%d why=[%s]\n", int(shown), why.c_str());
                std::exit(!shown && !why.empty() ? 0 : 1);
            },
            testing::ExitedWithCode(0), "shown=0 why=\\[.+\\]")
            << (helper ? "a dialog helper on PATH" : "no dialog helper");
    }
}

// A fake xdg-open first in PATH records its arguments, a line each time it
// runs, so the tests see exactly what would reach the browser and that no
// shell interpreted it.
class ShellOpenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_record = m_temp / "record";
        std::string script = m_temp / "xdg-open";
        WriteWholeFile(script, "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> \"" + m_record + "\"\n");
        chmod(script.c_str(), 0755);
        m_env.Set("PATH", (m_temp.Path() + ":/usr/bin:/bin").c_str());
        m_env.Set("ENGINE_NO_SHELL_OPEN", nullptr);
    }

    // The recorded "<argument count>|<first argument>" lines, once one is
    // whole (without the last line's end); what there is after half a
    // minute, which only a fault takes.
    std::string WaitForRecord()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string record = ReadWholeFile(m_record);
        while ((record.empty() || record.back() != '\n') && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            record = ReadWholeFile(m_record);
        }
        if (!record.empty() && record.back() == '\n')
            record.pop_back();
        return record;
    }

    // No call before this one started xdg-open: a page opened now is the
    // only one recorded. (One started before would have recorded its line
    // first, or beside this one's.)
    void ExpectNoneStartedBefore()
    {
        const std::string after = "https://example.com/after";
        ASSERT_TRUE(ShellOpen(after));
        EXPECT_EQ(WaitForRecord(), "1|" + after);
    }

    CTempFolder m_temp;
    CScopedEnvironment m_env;
    std::string m_record;
};

TEST_F(ShellOpenTest, RefusesEverythingButWebAddresses)
{
    const char* refused[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "; rm -rf ~",
        "http://",
        "https:///path",
        "http:/host",
        "ftp://example.com/",
        "/usr/bin/xterm",
        "-e http://example.com",
        "http://example.com/a b",
        "http://example.com/\n; rm -rf ~",
        "http://example.com\\..",
        "",
        "http://example.com/`id`",
        "http://example.com/\"x\"",
        "http://example.com/a|b",
        "http://example.com/<x>",
        "http://example.com/\xC3\xBC",
    };
    for (const char* url : refused) {
        EXPECT_FALSE(IsOpenableUrl(url)) << url;
        EXPECT_FALSE(ShellOpen(url)) << url;
    }
    ExpectNoneStartedBefore();
}

TEST_F(ShellOpenTest, PassesTheUrlAsOneArgumentWithoutAShell)
{
    const std::string url = "HTTPS://example.com/play?a=1&b=$(id);'x'*+,[]@!~%20";
    ASSERT_TRUE(ShellOpen(url));
    EXPECT_EQ(WaitForRecord(), "1|" + url);
}

TEST_F(ShellOpenTest, DoesNothingWhenSwitchedOff)
{
    std::string why;
    m_env.Set("ENGINE_NO_SHELL_OPEN", "1");
    EXPECT_FALSE(ShellOpen("https://example.com/", "", &why));
    EXPECT_EQ(why, "opening pages is switched off (ENGINE_NO_SHELL_OPEN)");
    m_env.Set("ENGINE_NO_SHELL_OPEN", nullptr);
    EXPECT_FALSE(ShellOpen("file:///etc/passwd", "", &why));
    EXPECT_EQ(why, "not a web address nor a page inside the game's folder");
    ExpectNoneStartedBefore();
    m_env.Set("PATH", m_temp.Path().c_str());
    RemoveFile(m_temp / "xdg-open");
    EXPECT_FALSE(ShellOpen("https://example.com/", "", &why)); // no xdg-open to start
    EXPECT_EQ(why, "xdg-open cannot be started (No such file or directory)");
}

// A shortcut may name a page of the game's own folder: a regular .html file
// inside it, links resolved; nothing else on the disk.
TEST_F(ShellOpenTest, OpensOnlyPagesInsideTheGameFolder)
{
    const std::string game = m_temp / "game dir", outside = m_temp / "outside.html";
    mkdir(game.c_str(), 0755);
    mkdir((game + "/docs").c_str(), 0755);
    WriteWholeFile(game + "/play.html", "<p>thanks</p>");
    WriteWholeFile(game + "/docs/help.htm", "<p>help</p>");
    WriteWholeFile(game + "/run.sh", "#!/bin/sh\n");
    WriteWholeFile(outside, "<p>not ours</p>");
    symlink(outside.c_str(), (game + "/link.html").c_str());
    const std::string base = "file://" + m_temp.Path();
    const struct
    {
        std::string url;
        std::string resolved; // empty: refused
    } cases[] = {
        {base + "/game%20dir/play.html", base + "/game%20dir/play.html"},
        {base + "/game dir/docs/help.htm", base + "/game%20dir/docs/help.htm"},
        {base + "/game dir/docs/../play.html", base + "/game%20dir/play.html"},
        {base + "/game dir/../outside.html", ""},
        {base + "/game dir/link.html", ""},
        {base + "/game dir/run.sh", ""},
        {base + "/game dir/docs", ""},
        {base + "/game dir/missing.html", ""},
        {base + "/game dir/play.html%00.sh", ""},
        {base + "/game dir/play.html%2", ""},
        {"file:play.html", ""},
        {"play.html", ""},
        {"file:///etc/passwd", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveLocalPageUrl(c.url, game), c.resolved) << c.url;
        EXPECT_EQ(ResolveLocalPageUrl(c.url, ""), "") << c.url; // no game folder, no local page
    }
    ASSERT_TRUE(ShellOpen(base + "/game dir/play.html", game));
    EXPECT_EQ(WaitForRecord(), "1|" + base + "/game%20dir/play.html");
    EXPECT_FALSE(ShellOpen(base + "/game dir/play.html")); // web addresses only
}
