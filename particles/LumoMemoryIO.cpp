/*
 * Serves reads and seeks from the caller's byte array; a read is cut at the end, and a seek
 * outside the data fails without moving.
 */
#include "particles/LumoMemoryIO.h"

#include <cstring>

namespace LumoParticles {

int CMemoryLumoIO::Read(void* buffer, int size)
{
    if (size <= 0 || m_position >= m_size)
        return 0;
    const int n = size < m_size - m_position ? size : m_size - m_position;
    std::memcpy(buffer, m_data + m_position, size_t(n));
    m_position += n;
    return n;
}

int CMemoryLumoIO::Seek(int offset, int origin)
{
    const int64_t base = origin == 0 ? 0 : (origin == 1 ? m_position : m_size);
    // Summed in 64 bits, so a large offset cannot overflow before the check.
    const int64_t target = base + offset;
    if (target < 0 || target > m_size)
        return -1;
    m_position = int(target);
    return m_position;
}

} // namespace LumoParticles
