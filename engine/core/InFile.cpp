/*
 * Presents part of another stream as a stream of its own. The constructor checks the window and
 * puts the stream at its first byte; Read and Write then cut the count to the room left and
 * advance m_position by what was really transferred, while Seek clamps its target into the window.
 * Positions are kept in the stream's terms, and Seek and Tell subtract m_start from what they
 * return.
 */
#include "engine/core/InFile.h"

#include "engine/core/Exception.h"

#include <algorithm>

namespace Engine {

// A null stream is passed on as size -1, so CheckWindow throws before the body can use the
// pointer.
CInFile::CInFile(CAbstractFile* stream, int32_t size, int32_t start)
    : m_start(start), m_size(CheckWindow(stream ? stream->GetSize() : -1, start, size)), m_pStream(stream),
      m_position(start)
{
    m_pStream->Seek(start, kFromStart);
}

int32_t CInFile::CheckWindow(int64_t streamSize, int32_t start, int32_t size)
{
    if (start < 0 || streamSize < 0)
        throw CException(FormatString("CInFile : Requested start is invalid (%d)", start));
    // A window that starts past the end has a negative room left: refused
    // whatever size is asked for, so nothing ever reads before start.
    const int64_t available = streamSize - start;
    // On a 100-byte stream, start 40 leaves 60: size 70 throws, while size -1 passes here and
    // becomes 60 below.
    if (available < 0 || available < size)
        throw CException(FormatString("CInFile : Requested size is invalid (%d < %d)", int32_t(available), size));
    if (size < 0)
        return int32_t(std::min<int64_t>(available, INT32_MAX));
    return size;
}

CInFile::~CInFile() = default;

int32_t CInFile::Clamp(int32_t count) const
{
    const int32_t left = m_start + m_size - m_position;
    return std::min(count, left);
}

int32_t CInFile::Read(void* buffer, int32_t count)
{
    count = Clamp(count);
    if (count <= 0)
        return 0;
    const int32_t done = m_pStream->Read(buffer, count);
    if (done > 0)
        m_position += done;
    return done;
}

int32_t CInFile::Write(const void* buffer, int32_t count)
{
    count = Clamp(count);
    if (count <= 0)
        return 0;
    const int32_t done = m_pStream->Write(buffer, count);
    if (done > 0)
        m_position += done;
    return done;
}

int32_t CInFile::Seek(int32_t offset, int origin)
{
    int64_t target = m_position;
    if (origin == kFromStart)
        target = int64_t(m_start) + offset;
    else if (origin == kFromCurrent)
        target = int64_t(m_position) + offset;
    else if (origin == kFromEnd)
        target = int64_t(m_start) + m_size;
    // With start 100 and size 50, an offset of 80 from the start gives 180, is clamped to 150 and
    // returns 50.
    target = std::clamp<int64_t>(target, m_start, int64_t(m_start) + m_size);
    if (m_pStream->Seek(int32_t(target), kFromStart) < 0)
        return -1;
    m_position = int32_t(target);
    return m_position - m_start;
}

int32_t CInFile::Tell()
{
    return m_pStream->Tell() - m_start;
}

} // namespace Engine
