#include "engine/platform/Memory.h"

#include <malloc.h>

namespace Engine::Platform {

void GiveLargeBlocksBack()
{
    // Setting the threshold also ends its adjustment (and the trim
    // threshold's, which stays at its small default).
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

} // namespace Engine::Platform
