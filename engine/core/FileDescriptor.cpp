/*
 * Owns a platform file descriptor from opening to the destructor's close, and offers reads at
 * explicit offsets that leave no state behind.
 */
#include "engine/core/FileDescriptor.h"

#include "engine/platform/FileSystem.h"

namespace Engine {

CFileDescriptor::~CFileDescriptor()
{
    Platform::CloseFile(m_descriptor);
}

std::shared_ptr<CFileDescriptor> CFileDescriptor::Open(const char* path, int64_t& size)
{
    const int descriptor = Platform::OpenFileForReading(path, size);
    if (descriptor < 0)
        return nullptr;
    try {
        return std::make_shared<CFileDescriptor>(descriptor);
    } catch (...) {
        // If the allocation throws, no object owns the descriptor yet, so it is closed here before
        // the exception passes on.
        Platform::CloseFile(descriptor);
        throw;
    }
}

int32_t CFileDescriptor::ReadAt(void* buffer, int32_t count, int64_t offset) const
{
    if (count <= 0)
        return 0;
    const int64_t done = Platform::ReadFileAt(m_descriptor, buffer, size_t(count), offset);
    return done > 0 ? int32_t(done) : 0;
}

int64_t CFileDescriptor::GetSize() const
{
    return Platform::GetOpenFileSize(m_descriptor);
}

} // namespace Engine
