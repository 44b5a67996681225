// A read-only file kept open and read with positioned reads: readers sharing
// one (every open entry of a data pack) never disturb each other, as none of
// them has a file position to move. Closed with its last owner.
#pragma once

#include <cstdint>
#include <memory>

namespace Engine {

class CFileDescriptor
{
public:
    // Takes ownership of an open descriptor.
    explicit CFileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    ~CFileDescriptor();
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;

    // A regular file opened for reading, with its size; null when it cannot
    // be opened or is not a regular file.
    static std::shared_ptr<CFileDescriptor> Open(const char* path, int64_t& size);

    // Up to count bytes at offset; fewer only at the end of the file, 0 on an
    // error.
    int32_t ReadAt(void* buffer, int32_t count, int64_t offset) const;
    // The size now (a file may shrink or grow while open); -1 on an error.
    int64_t GetSize() const;

private:
    int m_descriptor;
};

} // namespace Engine
