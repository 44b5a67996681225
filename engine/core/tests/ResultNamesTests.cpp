/*
 * Checks the names given to result codes, and the lines that starting the network and the DirectX
 * libraries leaves in the log. The log tests run on a capturing fixture and compare the whole log,
 * so an extra line fails them as surely as a missing one.
 */
#include "engine/core/ResultNames.h"

#include "engine/core/DirectXDrivers.h"
#include "engine/core/Network.h"

#include "testsupport/LogCapture.h"
#include "testsupport/ScopedEnvironment.h"
#include "testsupport/ScriptedInputDevice.h"

#include <gtest/gtest.h>

#include <cstring>

using SysInfoLogTest = EngineTest::CLogTest;

using namespace Engine;

TEST(ResultNames, KnownCodesByNameAndOthersUnknown)
{
    // Codes are looked up exactly: 0x88781161 has a name and its neighbour 0x88781162 has none. An
    // unknown code yields a fixed text, never null.
    const struct
    {
        uint32_t code;
        const char* name;
    } cases[] = {
        {0x00000000u, "S_OK"},
        {0x00000013u, "DI_WRITEPROTECT"},
        {0x80004005u, "DXERR_GENERIC"},
        {0x8007001Eu, "DIERR_INPUTLOST"},
        {0x80070057u, "DXERR_INVALIDPARAM"},
        {0x88780078u, "DSERR_NODRIVER"},
        {0x88781161u, "DSERR_OBJECTNOTFOUND"},
        {0x00000005u, "Unknown HRESULT"},
        {0x88781162u, "Unknown HRESULT"},
        {0xFFFFFFFFu, "Unknown HRESULT"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetHResultName(c.code), c.name) << std::hex << c.code;
}

TEST_F(SysInfoLogTest, NetworkStartReportsOkOnOneLine)
{
    EXPECT_TRUE(StartNetwork());
    StopNetwork();
    EXPECT_EQ(ReadLines(), std::vector<std::string>{"WSAStartup(...) : OK"});
}

TEST_F(SysInfoLogTest, DirectXLibrariesWithoutTheirLayersAreNotAvailable)
{
    // Both guards must live until the end of the test, since they keep input and sound unavailable
    // during the calls below.
    const EngineTest::CScriptedInputLayer noInput(false); // as without a display
    EngineTest::CScopedEnvironment environment;
    environment.Set("SDL_AUDIODRIVER", "no-such-driver"); // as without a sound card
    EXPECT_FALSE(CDirectXDrivers::DIInit());
    EXPECT_FALSE(CDirectXDrivers::DSInit());
    int64_t total = 0, free = 0;
    EXPECT_FALSE(CDirectXDrivers::GetVideoMemory(total, free));
    // Failure overwrites both outputs with -1, so the zeros set above do not survive.
    EXPECT_EQ(total, -1);
    EXPECT_EQ(free, -1);
    // One line per library, in the order of the three calls.
    EXPECT_EQ(ReadLines(),
              (std::vector<std::string>{"LoadLibrary(\"dinput.dll\") : FAILED", "LoadLibrary(\"dsound.dll\") : FAILED",
                                        "LoadLibrary(\"ddraw.dll\") : FAILED"}));
}
