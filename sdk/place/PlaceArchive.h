// Small helpers the document readers share.
#pragma once

#include "engine/core/Archive.h"

#include <cstdint>

namespace PlaceSDK {

// Throws the archive's short-read CException when count items of at least
// itemBytes bytes each cannot be left in the stream (or count is negative),
// so that a damaged count never allocates.
void CheckCount(Engine::CArchive& archive, int32_t count, int32_t itemBytes);

} // namespace PlaceSDK

namespace PlaceSDK {

// Moves past size bytes of a chunk body; throws the archive's short-read
// CException when fewer are left.
void SkipBytes(Engine::CArchive& archive, uint32_t size);

} // namespace PlaceSDK
