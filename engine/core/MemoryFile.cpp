/*
 * Keeps a stream's bytes in one memory block, either allocated here or borrowed from the caller;
 * m_ownsBuffer tells which, and so whether to free it. Write turns a borrowed block into an owned
 * copy before changing it, then has Reserve make room. The position may stand past the size, where
 * reads give nothing.
 */
#include "engine/core/MemoryFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Engine {

CMemoryFile::CMemoryFile(CAbstractFile* stream, int32_t n)
{
    if (n <= 0 || !stream)
        return;
    int32_t capacity = 16;
    // Doubling stops at 2^30, since one more step would overflow int32_t; a larger n gets exactly
    // n. For n = 100 the capacity is 128.
    while (capacity < n && capacity < (INT32_MAX >> 1) + 1)
        capacity *= 2;
    if (capacity < n)
        capacity = n;
    m_pBuffer = static_cast<uint8_t*>(std::malloc(size_t(capacity)));
    if (!m_pBuffer)
        return;
    m_capacity = capacity;
    m_size = std::max(stream->Read(m_pBuffer, n), 0);
}

CMemoryFile::CMemoryFile(const void* buffer, int32_t size)
    : m_size(buffer ? std::max(size, 0) : 0), m_capacity(m_size),
      m_pBuffer(static_cast<uint8_t*>(const_cast<void*>(buffer))), m_ownsBuffer(false)
{}

CMemoryFile::~CMemoryFile()
{
    if (m_ownsBuffer)
        std::free(m_pBuffer);
}

int32_t CMemoryFile::Read(void* buffer, int32_t count)
{
    // With size 10 and position 8, a count of 5 becomes 2; past the end the difference is negative
    // and nothing is copied.
    count = std::min<int64_t>(count, int64_t(m_size) - m_position);
    if (count <= 0)
        return 0;
    std::memcpy(buffer, m_pBuffer + m_position, size_t(count));
    m_position += count;
    return count;
}

int32_t CMemoryFile::Write(const void* buffer, int32_t count)
{
    if (count <= 0 || int64_t(m_position) + count > INT32_MAX)
        return 0;
    const int32_t end = m_position + count;
    // A view's bytes are not ours to change: copy them first.
    if (!m_ownsBuffer && !MakeOwned(std::max(end, m_size)))
        return 0;
    if (!Reserve(end))
        return 0;
    // Fresh memory from malloc or realloc holds arbitrary bytes, so the gap is cleared once
    // Reserve has settled where the buffer lies.
    if (m_position > m_size)
        std::memset(m_pBuffer + m_size, 0, size_t(m_position - m_size));
    std::memcpy(m_pBuffer + m_position, buffer, size_t(count));
    m_position = end;
    m_size = std::max(m_size, end);
    return count;
}

int32_t CMemoryFile::Seek(int32_t offset, int origin)
{
    int64_t target = m_position;
    if (origin == kFromStart)
        target = offset;
    else if (origin == kFromCurrent)
        target = int64_t(m_position) + offset;
    else if (origin == kFromEnd)
        target = m_size;
    if (target < 0 || target > INT32_MAX)
        return -1;
    m_position = int32_t(target);
    return m_position;
}

bool CMemoryFile::Reserve(int32_t n)
{
    if (m_capacity > n)
        return true;
    int64_t capacity = m_capacity == 0 ? 128 : m_capacity;
    while (capacity < n)
        capacity *= 2;
    capacity = std::min<int64_t>(capacity, INT32_MAX);
    if (!m_ownsBuffer)
        return MakeOwned(int32_t(capacity));
    // The result goes to a local first, because a failed realloc leaves the old block valid and
    // still ours to free.
    void* grown = std::realloc(m_pBuffer, size_t(capacity));
    if (!grown)
        return false;
    m_pBuffer = static_cast<uint8_t*>(grown);
    m_capacity = int32_t(capacity);
    return true;
}

bool CMemoryFile::MakeOwned(int32_t capacity)
{
    // malloc(0) may return null, which would look like running out of memory.
    capacity = std::max(capacity, 1);
    auto* copy = static_cast<uint8_t*>(std::malloc(size_t(capacity)));
    if (!copy)
        return false;
    if (m_size > 0)
        std::memcpy(copy, m_pBuffer, size_t(std::min(m_size, capacity)));
    // The old pointer is dropped, not freed: it belongs to the caller, so call this only while
    // m_ownsBuffer is false.
    m_pBuffer = copy;
    m_capacity = capacity;
    m_ownsBuffer = true;
    return true;
}

void CMemoryFile::Close()
{
    if (m_ownsBuffer)
        std::free(m_pBuffer);
    m_pBuffer = nullptr;
    m_size = m_capacity = m_position = 0;
    m_ownsBuffer = true;
}

} // namespace Engine
