/*
 * Reads a window of a shared descriptor through a small read-ahead buffer. Open goes to the file
 * manager, which calls back into Attach to set the source and window; Read then takes buffered
 * bytes first and gets the rest through ReadSource. The window position runs ahead of the caller
 * by the unread part of the buffer, which Tell subtracts and Seek discards.
 */
#include "engine/core/File.h"

#include "engine/core/Exception.h"
#include "engine/core/FileDescriptor.h"
#include "engine/core/FileManager.h"
#include "engine/core/InFile.h"
#include "engine/core/Log.h"
#include "engine/core/PakFormat.h"

#include <algorithm>
#include <cstring>

namespace Engine {

namespace {
constexpr int32_t kBufferSize = 4096;
}

CFile::CFile() = default;

CFile::~CFile()
{
    Close();
}

bool CFile::Open(const CString& path)
{
    Close();
    if (!CFileManager::GetInstance().Open(path, *this)) {
        CLog::GetInstance().WriteLine("CFile::Open(...) : Unable to open file '%s'", path.c_str());
        return false;
    }
    // Set only now, because Attach closes the file first and would empty the path.
    m_path = path;
    return true;
}

void CFile::OpenSafe(const CString& path)
{
    if (!Open(path))
        throw CException(FormatString("CFileManager::CFile::Open(...) : FAILED : Can't open file '%s'", path.c_str()));
}

void CFile::Close()
{
    m_path.Empty();
    m_pSource.reset();
    m_start = m_size = m_position = 0;
    m_substitute = false;
    DropBuffer();
}

void CFile::Attach(std::shared_ptr<const CFileDescriptor> source, int64_t sourceSize, int32_t start, int32_t size,
                   bool substitute)
{
    Close();
    // May throw, so it runs before the source is stored: a bad window leaves the file closed.
    m_size = CInFile::CheckWindow(source ? sourceSize : -1, start, size);
    m_start = start;
    m_pSource = std::move(source);
    m_substitute = substitute;
}

int32_t CFile::ReadSource(uint8_t* buffer, int32_t count)
{
    count = std::min(count, m_size - m_position);
    if (count <= 0)
        return 0;
    const int32_t done = m_pSource->ReadAt(buffer, count, int64_t(m_start) + m_position);
    if (done <= 0)
        return 0;
    // Undone once here, so buffered and direct reads both deliver plain bytes.
    if (m_substitute)
        PakFormat::UnsubstituteBytes(buffer, size_t(done));
    m_position += done;
    return done;
}

int32_t CFile::Read(void* buffer, int32_t count)
{
    if (!m_pSource || count <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t done = std::min(count, m_bufferEnd - m_bufferPos);
    if (done > 0) {
        std::memcpy(out, m_pBuffer.get() + m_bufferPos, size_t(done));
        m_bufferPos += done;
    }
    const int32_t rest = count - done;
    if (rest == 0)
        return done;
    // The buffer is drained by now, so reading past it keeps Tell exact.
    if (rest >= kBufferSize || rest >= m_size - m_position)
        return done + ReadSource(out + done, rest);
    if (!m_pBuffer)
        m_pBuffer.reset(new uint8_t[kBufferSize]);
    m_bufferPos = 0;
    // At the end or on an error this is 0, leaving the buffer empty and the read short.
    m_bufferEnd = ReadSource(m_pBuffer.get(), kBufferSize);
    const int32_t more = std::min(rest, m_bufferEnd);
    std::memcpy(out + done, m_pBuffer.get(), size_t(more));
    m_bufferPos = more;
    return done + more;
}

int32_t CFile::Write(const void*, int32_t)
{
    return 0;
}

int32_t CFile::Seek(int32_t offset, int origin)
{
    if (!m_pSource)
        return -1;
    // An unknown origin stays where the reads have got to.
    int64_t target = m_position;
    if (origin == kFromStart)
        target = offset;
    else if (origin == kFromCurrent)
        target = int64_t(Tell()) + offset;
    else if (origin == kFromEnd)
        target = m_size; // the offset is not applied: the end itself
    // Must follow the Tell() above, which needs the buffer's unread count.
    DropBuffer();
    m_position = int32_t(std::clamp<int64_t>(target, 0, m_size));
    return m_position;
}

int32_t CFile::Tell()
{
    if (!m_pSource)
        return -1;
    // After a 10-byte read that buffered 4096, this gives 4096 - (4096 - 10) = 10.
    return m_position - (m_bufferEnd - m_bufferPos);
}

int32_t CFile::GetSize()
{
    return m_pSource ? m_size : 0;
}

} // namespace Engine
