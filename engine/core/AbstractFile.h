// The byte-stream interface every engine reader and writer works on.
//
// Counts, offsets and positions are signed 32-bit, as in the engine's file
// formats; a stream never holds more than 2 GiB.
#pragma once

#include <cstdint>

namespace Engine {

class CAbstractFile
{
public:
    // Seek origins.
    static constexpr int kFromStart = 0;
    static constexpr int kFromCurrent = 1;
    static constexpr int kFromEnd = 2;

    CAbstractFile() = default;
    CAbstractFile(const CAbstractFile&) = delete;
    CAbstractFile& operator=(const CAbstractFile&) = delete;
    virtual ~CAbstractFile();

    // Reads up to count bytes; returns the number read (0 at the end).
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    // Returns the number of bytes written.
    virtual int32_t Write(const void* buffer, int32_t count) = 0;
    // The result depends on the kind of stream (see each class).
    virtual int32_t Seek(int32_t offset, int origin) = 0;
    virtual int32_t Tell() = 0;
    // Default: seeks to the end to learn the size and back again.
    virtual int32_t GetSize();
    virtual int32_t Skip(int32_t count);
};

} // namespace Engine
