// The demo content's particle effects: soft glows, sparkles, smoke, flames,
// stone chips and rings drawn in code, and the emitters the game asks for by
// name. Deterministic: the same build gives the same bytes.
#pragma once

#include "particles/LumoInternal.h"

namespace LumoParticles {

// Adds the demo shapes and emitters to an empty file; the frames drawn in
// code are stored through the encoder (the content's image format).
void BuildDemoEffects(CLumoFile& file, ImageEncoder encode);
// The whole demo effect file's bytes, for tools that write content (the
// engine's PNG writer is Engine::Resources::EncodeParticleImage).
std::vector<uint8_t> SaveDemoEffects(ImageEncoder encode);

// The names of the demo emitters, in file order.
extern const char* const kDemoEmitterNames[12];

} // namespace LumoParticles
