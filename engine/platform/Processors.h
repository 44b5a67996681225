// How many processors the calling thread may run on.
#pragma once

namespace Engine::Platform {

// The processors in the calling thread's own affinity mask (not the
// process's: sched_getaffinity of "0" reads the thread's). A thread starts
// with the mask of the thread that made it, the first one with the mask the
// process was started with (taskset, a container's cpuset); the engine
// narrows no thread's, so on any of its threads this is what the process may
// run on. Every processor of the machine when the mask cannot be read; at
// least 1.
int GetUsableProcessorCount();

} // namespace Engine::Platform
