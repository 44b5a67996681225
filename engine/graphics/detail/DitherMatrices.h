// The threshold tables of ordered dithering; values 0..63 (6 bits).
#pragma once

#include <cstdint>

namespace Engine::Graphics::Detail {

extern const uint8_t kDither4x4[4][4];
extern const uint8_t kDither128x128[128][128];

} // namespace Engine::Graphics::Detail
