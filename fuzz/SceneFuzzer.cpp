// Reads the input as the scene part of a .place file with every scene class
// registered. A scene that loads is evaluated at a few times (an evaluation
// may refuse a mistyped value, or a controller asked at too many times, as
// it does for the loaders), written, and
// must read back from what was written. The engine's scene holder frees
// each graph, so that the leak checker sees what its release leaves.
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRegistration.h"

#include <cstdint>
#include <vector>

using namespace Engine::Scene;
using Engine::CArchive;
using Engine::CMemoryFile;

namespace {

// Reads a scene; false when the reader refuses the data.
bool Read(const uint8_t* data, size_t size, CScene& scene)
{
    CMemoryFile file(data, int32_t(size));
    try {
        CArchive archive(file, false);
        scene.Serialize(archive);
    } catch (const Engine::CException&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterSceneTypes();
    if (size > (1u << 20))
        return 0;
    CSceneHolder scene;
    if (Read(data, size, *scene)) {
        try {
            scene->Rewind();
            scene->ResetToStartTime();
        } catch (const Engine::CException&) {
            // A controller of another value type where a property belongs,
            // or curves that would be asked at ever more times: refused, as
            // the place loaders refuse such a file.
        }
        CMemoryFile file;
        {
            CArchive archive(file, true);
            scene->Serialize(archive);
        }
        std::vector<uint8_t> written(file.GetBuffer(), file.GetBuffer() + file.GetSize());
        CSceneHolder again;
        if (!Read(written.data(), written.size(), *again))
            __builtin_trap();
    }
    return 0;
}
