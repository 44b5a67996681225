// Reads the input as a whole .place file (document part, the 20 skipped
// bytes, scene part) through a plain document. A file that loads is written
// again and must read back from what was written. The engine's scene holder
// frees each scene graph, so that the leak checker sees what its release
// leaves.
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/placeobjects/AniPlaceObjects.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRegistration.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlainFactory.h"

#include <cstdint>
#include <vector>

using Engine::CArchive;
using Engine::CMemoryFile;

namespace {

struct SLoaded
{
    PlaceSDK::CPlainPlaceDocument bundle;
    Engine::Scene::CSceneHolder scene;
};

bool Read(const uint8_t* data, size_t size, SLoaded& loaded)
{
    CMemoryFile file(data, int32_t(size));
    try {
        CArchive archive(file, false);
        PlaceSDK::ReadPlaceFile(archive, loaded.bundle.doc, *loaded.scene, "fuzz.place");
    } catch (const Engine::CException&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Engine::Scene::RegisterSceneTypes();
    RegisterAnimatedPlaceObjects();
    if (size > (1u << 20))
        return 0;
    SLoaded loaded;
    if (!Read(data, size, loaded))
        return 0;
    CMemoryFile file;
    {
        CArchive archive(file, true);
        PlaceSDK::WritePlaceFile(archive, loaded.bundle.doc, *loaded.scene);
    }
    std::vector<uint8_t> written(file.GetBuffer(), file.GetBuffer() + file.GetSize());
    SLoaded again;
    if (!Read(written.data(), written.size(), again))
        __builtin_trap();
    return 0;
}
