// Loads the input as a config file with a profile list. The first byte picks
// how: 0 takes the rest as a whole file image; anything else wraps the rest
// in a valid container (scrambled, with its checksum), so the body reader
// itself is explored. A config that loads must save, and its saved image
// must load again into the same profiles.
#include "engine/core/ConfigFactory.h"
#include "engine/core/ConfigFileCodec.h"
#include "engine/core/Log.h"
#include "engine/core/StdGameConfigFile.h"
#include "fuzz/ConfigRoundTrip.h"

#include <cstdint>
#include <vector>

namespace {

class CFactory : public Engine::IConfigFactory
{
public:
    Engine::CStdGameConfigFile* CreateConfigFile() override
    {
        return new Engine::CStdGameConfigFile(Engine::CStdGameConfigFile::kDefaultFileID, 0x11000);
    }
    Engine::CStdGamePlayerProfile* CreatePlayerProfile() override { return new Engine::CStdGamePlayerProfile; }
};

std::vector<uint8_t> Wrap(const uint8_t* body, size_t size)
{
    std::vector<uint8_t> image(body, body + size);
    const uint32_t sum = Engine::ComputeConfigChecksum(image.data(), image.size());
    Engine::ScrambleConfigBytes(image.data(), image.size());
    for (int i = 0; i < 4; ++i)
        image.push_back(uint8_t(sum >> (8 * i)));
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (Engine::CLog::GetInstance().SetPath(Engine::CString()), true);
    (void)quiet;
    if (size < 1 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> image = data[0] == 0 ? std::vector<uint8_t>(data + 1, data + size) : Wrap(data + 1, size - 1);

    CFactory factory;
    FuzzSupport::CheckRoundTrip(
        factory, image,
        [](const Engine::CStdGamePlayerProfile* a, const Engine::CStdGamePlayerProfile* b) {
            return a->GetName() == b->GetName();
        },
        [](const FuzzSupport::SLoadedConfig&, const FuzzSupport::SLoadedConfig&) {});
    return 0;
}
