/*
 * Loads and stores a document and its scene through one archive, both in the same order, and
 * refuses a stream that the two parts do not use up exactly.
 */
#include "sdk/place/PlaceFile.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/scene/Scene.h"
#include "sdk/place/PlaceDoc.h"

namespace PlaceSDK {

void ReadPlaceFile(Engine::CArchive& archive, CPlaceDoc& document, Engine::Scene::CScene& scene, const char* fileName,
                   const std::function<void()>& beforeReset)
{
    document.Serialize(archive);
    // Two four-byte words and a 12-byte chunk header make the 20 ignored bytes, matching the five
    // zeros of WritePlaceFile.
    archive.ReadInt32();
    archive.ReadInt32();
    archive.ReadChunkHeader();
    {
        CLoadingPlaceDocScope loading(&document);
        scene.Serialize(archive);
    }
    document.ResolveReferences();
    Engine::CAbstractFile* stream = archive.GetFile();
    const int32_t position = stream->Tell();
    const int32_t expected = stream->GetSize();
    // Leftover bytes fail too. Document and scene are already filled here, so a caller that
    // catches the exception holds changed objects.
    if (position != expected)
        throw Engine::CException(
            Engine::FormatString("Invalid or corrupted .place file '%s' (Position = %d, Expected = %d)",
                                 fileName ? fileName : "", int(position), int(expected)));
    if (beforeReset)
        beforeReset();
    scene.ResetToStartTime();
}

void WritePlaceFile(Engine::CArchive& archive, CPlaceDoc& document, Engine::Scene::CScene& scene)
{
    document.Serialize(archive);
    for (int i = 0; i < 5; ++i)
        archive.WriteInt32(0);
    scene.Serialize(archive);
}

} // namespace PlaceSDK
