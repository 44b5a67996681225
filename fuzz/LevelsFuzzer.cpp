// Parses the input as "xml/levels.xml" and reads every level. A refused
// document or level may only end in CException; a level read in full must
// hold 16 bonus descriptions per sub-level.
#include "engine/core/Exception.h"
#include "engine/core/XMLFile.h"
#include "game/board/LevelDesc.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Engine::CXMLFile xml;
    if (!xml.LoadFromMemory(data, size) || !xml.GetRoot())
        return 0;
    std::vector<Game::CLevelDesc> levels;
    try {
        Game::ReadLevels(levels, *xml.GetRoot());
    } catch (const Engine::CException&) {}
    for (const Game::CLevelDesc& level : levels)
        for (int i = 0; i < level.GetSubLevelCount(); ++i)
            if (level.GetSubLevel(i).GetBonusCount() != Game::kBonusKindCount)
                __builtin_trap();
    return 0;
}
