// The particle library for hosts inside the program (the engine's particle
// holder, the content lint): a library with the host's own particle limit
// and image decoder, made without the library's internal header.
#pragma once

#include "particles/LumoImageCodec.h"
#include "particles/LumoParticles.h"

#include <memory>

namespace LumoParticles {

// The limit of the exported CreateParticleLibrary's library.
constexpr int kDefaultMaxParticles = 512;

// At most maxParticles particles live at once; shape frames and mesh images
// are read by the decoder (without one they draw untextured).
std::unique_ptr<ILumoParticleLibrary> MakeParticleLibrary(int maxParticles = kDefaultMaxParticles,
                                                          ImageDecoder decoder = nullptr);

} // namespace LumoParticles
