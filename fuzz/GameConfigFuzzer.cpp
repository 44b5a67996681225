// Loads the input as the game's config file through the game's own config
// and profile classes. The first byte picks how: 0 takes the rest as the
// whole file; anything else takes the rest as a file whose checksum is made
// right again, so that changes reach the profile reader. A config that loads
// must save, and its saved image must load into the same profiles.
#include "engine/core/ConfigFileCodec.h"
#include "engine/core/Log.h"
#include "fuzz/ConfigRoundTrip.h"
#include "game/app/GameConfigFile.h"
#include "game/app/PlayerProfile.h"

#include <cstdint>
#include <vector>

namespace {

class CFactory : public Engine::IConfigFactory
{
public:
    Engine::CStdGameConfigFile* CreateConfigFile() override { return new Game::CGameConfigFile; }
    Engine::CStdGamePlayerProfile* CreatePlayerProfile() override { return new Game::CPlayerProfile; }
};

// The image with the checksum of its unscrambled bytes put right.
std::vector<uint8_t> Resum(const uint8_t* data, size_t size)
{
    if (size < 4)
        return std::vector<uint8_t>(data, data + size);
    std::vector<uint8_t> image(data, data + size - 4);
    Engine::ScrambleConfigBytes(image.data(), image.size());
    const uint32_t sum = Engine::ComputeConfigChecksum(image.data(), image.size());
    Engine::ScrambleConfigBytes(image.data(), image.size());
    for (int i = 0; i < 4; ++i)
        image.push_back(uint8_t(sum >> (8 * i)));
    return image;
}

bool SameProfile(const Game::CPlayerProfile& a, const Game::CPlayerProfile& b)
{
    if (a.GetName() != b.GetName() || a.GetLevel() != b.GetLevel() || a.GetSubLevel() != b.GetSubLevel() ||
        a.GetLives() != b.GetLives() || a.GetScore() != b.GetScore())
        return false;
    for (int k = 0; k < Game::CPlayerProfile::kBonusKinds; ++k)
        if (a.GetBonusCount(k) != b.GetBonusCount(k))
            return false;
    for (int s = 0; s < Game::CPlayerProfile::kHintSlots; ++s)
        if (a.GetHintShown(s) != b.GetHintShown(s) || a.GetHintTime(s) != 0.0 || b.GetHintTime(s) != 0.0)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (Engine::CLog::GetInstance().SetPath(Engine::CString()), true);
    (void)quiet;
    if (size < 1 || size > (1u << 20))
        return 0;
    const std::vector<uint8_t> image =
        data[0] == 0 ? std::vector<uint8_t>(data + 1, data + size) : Resum(data + 1, size - 1);

    CFactory factory;
    FuzzSupport::CheckRoundTrip(
        factory, image,
        [](const Engine::CStdGamePlayerProfile* first, const Engine::CStdGamePlayerProfile* second) {
            const auto* a = dynamic_cast<const Game::CPlayerProfile*>(first);
            const auto* b = dynamic_cast<const Game::CPlayerProfile*>(second);
            return a && b && SameProfile(*a, *b);
        },
        [](const FuzzSupport::SLoadedConfig& first, const FuzzSupport::SLoadedConfig& second) {
            FuzzSupport::Check(second.config->GetGroup0Volume() == first.config->GetGroup0Volume());
            FuzzSupport::Check(second.config->GetGroup1Volume() == first.config->GetGroup1Volume());
        });
    return 0;
}
