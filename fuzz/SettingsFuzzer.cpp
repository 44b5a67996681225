// Loads the input as "xml/game.xml". A refused document may only end in
// CException; every loaded name is found by exactly one of the lookups.
#include "engine/core/Exception.h"
#include "engine/core/XMLElement.h"
#include "engine/core/XMLFile.h"
#include "game/board/GameSettings.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Game::CGameSettings settings;
    try {
        settings.LoadFromMemory(data, size, "xml/game.xml");
    } catch (const Engine::CException&) {
        return 0;
    }
    Engine::CXMLFile xml;
    if (!xml.LoadFromMemory(data, size))
        __builtin_trap();
    const Engine::CXMLElement& first = *xml.GetRoot()->GetChild(0);
    for (int i = 0; i < first.GetAttrCount(); ++i) {
        const char* name = first.GetAttrNameAt(i).c_str();
        int found = 0;
        try {
            settings.GetIntSetting(name);
            ++found;
        } catch (const Engine::CException&) {}
        try {
            settings.GetFloatSetting(name);
            ++found;
        } catch (const Engine::CException&) {}
        if (found != 1)
            __builtin_trap();
    }
    return 0;
}
