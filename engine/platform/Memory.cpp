#include "engine/platform/Memory.h"

#include <malloc.h>

namespace Engine::Platform {

void GiveLargeBlocksBack()
{
    // Setting the threshold also ends its adjustment and the trim
    // threshold's, whose small default would give the heap's top back and
    // take it again over and over while the many smaller blocks of loading
    // come and go.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

} // namespace Engine::Platform
