// How the process's allocator treats large blocks.
#pragma once

namespace Engine::Platform {

// Blocks of a megabyte or more (decoded pictures, the pixels a renderer
// keeps) are mapped on their own and given back to the system when freed,
// whichever thread made them. Left to itself, the allocator raises that
// threshold to the largest block freed so far and then keeps such blocks
// in per-thread pools, where a picture decoded on a worker and freed once
// uploaded stays resident. The heap's top is given back only past 128 MB
// free. Call once, before the threads start.
void GiveLargeBlocksBack();

} // namespace Engine::Platform
