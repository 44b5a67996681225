// The engine's codecs as the particle library's image reader and writer:
// the program hands these to the library when it starts it, tools to the
// effect files they make.
#pragma once

#include "particles/LumoImageCodec.h"

namespace Engine::Resources {

// Any image the engine reads, as 32-bit pixels; false when it is not one.
bool DecodeParticleImage(const uint8_t* data, size_t size, LumoParticles::SDecodedImage& image);
// 32-bit pixels as a PNG with alpha.
std::vector<uint8_t> EncodeParticleImage(const uint8_t* pixels, int width, int height);

} // namespace Engine::Resources
