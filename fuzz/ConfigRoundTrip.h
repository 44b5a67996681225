// The round trip both config fuzzers check: a config image that loads must
// save, and its saved image must load again into the same profiles, through
// the config and profile classes of the factory the fuzzer gives.
#pragma once

#include "engine/core/ConfigFactory.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/PlayerProfiles.h"
#include "engine/core/RefPtr.h"
#include "engine/core/StdGameConfigFile.h"

#include <cstdint>
#include <vector>

namespace FuzzSupport {

inline void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

struct SLoadedConfig
{
    explicit SLoadedConfig(Engine::IConfigFactory& factory)
        : config(factory.CreateConfigFile()), profiles(new Engine::CPlayerProfiles(factory))
    {
        config->SetPlayerProfiles(profiles.get_raw());
    }
    Engine::ref_ptr<Engine::CStdGameConfigFile> config;
    Engine::ref_ptr<Engine::CPlayerProfiles> profiles;
};

// sameProfile(a, b) compares two profiles of the same index; sameConfig(first,
// second) whatever else the saved image must keep.
template <class SameProfile, class SameConfig> void CheckRoundTrip(Engine::IConfigFactory& factory,
                                                                   const std::vector<uint8_t>& image,
                                                                   SameProfile sameProfile, SameConfig sameConfig)
{
    SLoadedConfig first(factory);
    if (!first.config->LoadFromMemory(image.data(), int32_t(image.size())))
        return;
    Engine::CMemoryFile saved;
    Check(first.config->SaveToMemory(saved));
    SLoadedConfig second(factory);
    Check(second.config->LoadFromMemory(saved.GetBuffer(), saved.GetSize()));
    Check(second.profiles->GetCount() == first.profiles->GetCount());
    for (int i = 0; i < first.profiles->GetCount(); ++i)
        Check(sameProfile(first.profiles->GetProfile(i), second.profiles->GetProfile(i)));
    Check(second.profiles->GetProfileIndex(second.profiles->GetCurrentProfile()) ==
          first.profiles->GetProfileIndex(first.profiles->GetCurrentProfile()));
    sameConfig(first, second);
}

} // namespace FuzzSupport
