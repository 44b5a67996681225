// Building effect files in code: the writer's side of the format, used by
// tests, lumotool and the content generator. Descriptions start with
// neutral values (every scale 1, white particles of size 1 living one
// second, no emission) and are changed field by field before they are
// added to a file, which Save then writes.
#pragma once

#include "particles/LumoInternal.h"
#include "particles/LumoMemoryIO.h"

#include <memory>
#include <vector>

namespace LumoParticles {

// A curve through (time, value) pairs.
SCurve MakeCurve(std::initializer_list<std::pair<float, float>> keys, bool smooth = false);
SColorCurve MakeColorCurve(std::initializer_list<SColorKey> keys);

std::unique_ptr<SEmitterDesc> MakeEmitterDesc(const char* name);
SLayerDesc MakeLayerDesc();

// Adds a template built from the description; the file owns it.
CLumoParticleEmitter* AddEmitter(CLumoFile& file, std::unique_ptr<SEmitterDesc> desc);
// Adds a sub-emitter template to a layer of a description that is already
// complete (its layer list must not grow afterwards).
CLumoParticleEmitter* AddSubEmitter(CLumoFile& file, SLayerDesc& layer, std::unique_ptr<SEmitterDesc> desc);
// Adds a shape of the given image files, each with its half extents.
SShape& AddShape(CLumoFile& file, uint32_t id, const char* name, std::vector<std::vector<uint8_t>> frames,
                 float halfWidth, float halfHeight, float fps = 0);

// The file's bytes.
std::vector<uint8_t> SaveLumoFile(CLumoFile& file);

} // namespace LumoParticles
