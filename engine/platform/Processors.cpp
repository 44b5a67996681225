#include "engine/platform/Processors.h"

#include <sched.h>

#include <cerrno>
#include <thread>

namespace Engine::Platform {

int GetUsableProcessorCount()
{
    // A mask large enough for any machine the kernel was built for: the call
    // fails with EINVAL when the set is smaller than the kernel's.
    for (int size = CPU_SETSIZE; size <= 65536; size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (!set)
            break;
        const size_t bytes = CPU_ALLOC_SIZE(size);
        const int got = sched_getaffinity(0, bytes, set);
        const int error = errno;
        const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (got == 0)
            return count > 0 ? count : 1;
        if (error != EINVAL)
            break;
    }
    const int all = int(std::thread::hardware_concurrency());
    return all > 0 ? all : 1;
}

} // namespace Engine::Platform
