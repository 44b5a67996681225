// The game's config file: the engine's layout under the game's file
// identifier and version, with the game's default volumes.
#pragma once

#include "engine/core/StdGameConfigFile.h"

namespace Game {

class CGameConfigFile : public Engine::CStdGameConfigFile
{
public:
    static constexpr uint32_t kFileID = 0xFDFDFDFDu;
    static constexpr uint32_t kVersion = 0x11000u;

    CGameConfigFile(uint32_t fileID = kFileID, uint32_t version = kVersion) : CStdGameConfigFile(fileID, version)
    {
        SetGroup0Volume(0.5f);
        SetGroup1Volume(0.4f);
    }
};

} // namespace Game
