// How many processors the process may run on.
#pragma once

namespace Engine::Platform {

// The processors of the calling thread's affinity mask, which a process
// inherits from whoever limited it (taskset, a container's cpuset); every
// processor of the machine when the mask cannot be read. At least 1.
int GetUsableProcessorCount();

} // namespace Engine::Platform
