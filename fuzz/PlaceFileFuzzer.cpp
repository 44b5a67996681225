// The engine's scene-document loader: a whole .place file read into a
// CPlaceFile (every layer and object gets its engine counterpart through the
// engine factory), then the file destroyed. Any input must load or fail
// with a CException, and the loading-document slot must be clear after.
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/graphics/Graphics_Null.h"
#include "engine/resources/PlaceFile.h"
#include "engine/resources/SprFileManager.h"
#include "sdk/place/PlaceDoc.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static Engine::Graphics::CGraphics_Null* graphics = [] {
        auto* made = new Engine::Graphics::CGraphics_Null(nullptr);
        Engine::Graphics::InstallSprFileManager(*made);
        return made;
    }();
    Engine::CMemoryFile stream(data, int32_t(size));
    try {
        Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> file(
            new Engine::Graphics::PlaceFile::CPlaceFile(graphics, "fuzz.place"));
        Engine::CArchive ar(stream, false);
        file->Load(ar, true);
        for (int i = 0; i < file->GetLayerCount(); ++i) {
            Engine::Graphics::PlaceFile::CPlaceLayer& layer = *file->GetLayerAt(i);
            for (int j = 0; j < layer.GetObjectCount(); ++j)
                (void)layer.GetObjectAt(j)->GetPixelRect();
        }
    } catch (const Engine::CException&) {}
    if (PlaceSDK::g_LoadingPlaceDoc)
        std::abort();
    return 0;
}
