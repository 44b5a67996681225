/*
 * Starts an application with the sound subsystem alone, once with an SDL audio driver that opens
 * and once with a name SDL cannot load. Both starts must report sound as created, but the driver
 * installed and the loader line logged differ. Each round stops its application before the next
 * begins, leaving no driver behind.
 */
#include "engine/app/Application.h"
#include "engine/sound/SoundDriver_NoSound.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/dsound/SoundDriver_DSound.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Engine;

namespace {

class CSoundOnlyApp : public CApplication
{
public:
    void Create() override {}
    void Execute() override {}
    void Destroy() override {}
    uint32_t Start() { return OnCreate(Subsystem_Sound); }
    void Stop() { OnDestroy(false); }
};

} // namespace

TEST(AppSoundStart, DeviceDriverWhenTheDeviceOpensElseTheSilentOne)
{
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied because the setenv calls below may invalidate what getenv returned; afterwards the
    // pointer is only compared with null.
    const std::string saved = before != nullptr ? before : "";
    struct
    {
        const char* sdlDriver;
        bool device;
        const char* line; // of the DirectX loader
    } cases[] = {{"dummy", true, "DirectSoundCreate(...) : S_OK"},
                 {"no-such-driver", false, "LoadLibrary(\"dsound.dll\") : FAILED"}};
    for (const auto& c : cases) {
        // Set before the start, since SDL reads the variable when it opens audio.
        setenv("SDL_AUDIODRIVER", c.sdlDriver, 1);
        EngineTest::CLogCapture log;
        CSoundOnlyApp app;
        EXPECT_EQ(app.Start(), uint32_t(Subsystem_Sound)) << c.sdlDriver;
        Sound::CSoundDriver* driver = app.GetSoundDriver();
        EXPECT_EQ(Sound::CSoundManager::GetInstance().GetDriver(), driver);
        EXPECT_EQ(dynamic_cast<Sound::SoundDriver_DSound::CSoundDriver_DSound*>(driver) != nullptr, c.device);
        EXPECT_EQ(dynamic_cast<Sound::SoundDriver_NoSound::CSoundDriver_NoSound*>(driver) != nullptr, !c.device);
        EXPECT_TRUE(Sound::CSoundManager::GetInstance().GetSampleManager());
        const std::vector<std::string> lines = log.Lines();
        // Exactly one match: a missing line fails, and so does a device tried twice.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(c.line) != std::string::npos; }),
                  1)
            << c.sdlDriver;
        app.Stop();
        EXPECT_EQ(Sound::CSoundManager::GetInstance().GetDriver(), nullptr);
        EXPECT_EQ(app.GetSoundDriver(), nullptr);
    }
    // A variable that was unset is removed again, since an empty value is not the same as none.
    if (before != nullptr)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}
