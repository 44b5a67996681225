// A whole .place file: the document part, 20 bytes that readers ignore, and
// the scene part. Reading follows the engine loader's order: document;
// skipped words; scene part with g_LoadingPlaceDoc naming the document;
// ResolveReferences; the end check; the scene reset to its start time.
#pragma once

#include <functional>

namespace Engine {
class CArchive;
namespace Scene {
class CScene;
}
} // namespace Engine

namespace PlaceSDK {

class CPlaceDoc;

// Throws CException "Invalid or corrupted .place file '%s' (Position = %d,
// Expected = %d)" when the archive's stream does not end where the scene
// part ends, and whatever the parts' readers throw. beforeReset, when given,
// runs just before the scene is reset to its start time.
void ReadPlaceFile(Engine::CArchive& archive, CPlaceDoc& document, Engine::Scene::CScene& scene, const char* fileName,
                   const std::function<void()>& beforeReset = nullptr);
// The same layout, the 20 bytes written as zeros.
void WritePlaceFile(Engine::CArchive& archive, CPlaceDoc& document, Engine::Scene::CScene& scene);

} // namespace PlaceSDK
