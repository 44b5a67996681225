/*
 * Passes byte reads, writes and seeks to a borrowed C stream, answering a null one with 0 bytes or
 * -1.
 */
#include "engine/core/StdioFile.h"

#include <cstdint>

namespace Engine {

CStdioFile::~CStdioFile() = default;

int32_t CStdioFile::Read(void* buffer, int32_t count)
{
    if (!m_pFile || count <= 0)
        return 0;
    return int32_t(std::fread(buffer, 1, size_t(count), m_pFile));
}

int32_t CStdioFile::Write(const void* buffer, int32_t count)
{
    if (!m_pFile || count <= 0)
        return 0;
    return int32_t(std::fwrite(buffer, 1, size_t(count), m_pFile));
}

int32_t CStdioFile::Seek(int32_t offset, int origin)
{
    if (!m_pFile)
        return -1;
    static const int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // Origins 0, 1 and 2 index the table, so others must fail first.
    if (origin < 0 || origin > 2)
        return -1;
    return std::fseek(m_pFile, long(offset), kOrigins[origin]) == 0 ? 0 : -1;
}

int32_t CStdioFile::Tell()
{
    if (!m_pFile)
        return -1;
    const long position = std::ftell(m_pFile);
    // Where long has 64 bits, position 2147483648 gives -1 rather than wrapping negative.
    return position < 0 || position > INT32_MAX ? -1 : int32_t(position);
}

} // namespace Engine
