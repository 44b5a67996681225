// A growable memory buffer seen as a stream: files are built in it before
// they are written, and whole files are held in it for parsing.
#pragma once

#include "engine/core/AbstractFile.h"

namespace Engine {

class CMemoryFile : public CAbstractFile
{
public:
    // Empty, for writing: no buffer until the first write.
    CMemoryFile() = default;
    // Holds n bytes read from the stream's current position (callers pass
    // the stream's size). When the stream gives fewer, the size is what it
    // gave. Capacity is the smallest power of two from 16 that holds n.
    CMemoryFile(CAbstractFile* stream, int32_t n);
    // A read-only view of size bytes that this file does not own; a write
    // that needs more room first copies them into a buffer of its own.
    CMemoryFile(const void* buffer, int32_t size);
    ~CMemoryFile() override;

    // Reads up to size - position bytes; 0 at or past the end.
    int32_t Read(void* buffer, int32_t count) override;
    // Writes at the position; a position past the end zero-fills the gap.
    int32_t Write(const void* buffer, int32_t count) override;
    // Origin 2 goes to the end (the offset is not used); other origins are
    // not clamped to the size. Returns the new position; a negative target
    // is refused with -1 and the position is kept.
    int32_t Seek(int32_t offset, int origin) override;
    int32_t Tell() override { return m_position; }
    int32_t GetSize() override { return m_size; }

    // Room for n bytes: capacity becomes 128 when empty, then doubles until
    // it is above n. False when memory runs out (the buffer is kept).
    bool Reserve(int32_t n);
    void Close();

    const uint8_t* GetBuffer() const { return m_pBuffer; }
    int32_t GetCapacity() const { return m_capacity; }
    bool OwnsBuffer() const { return m_ownsBuffer; }

private:
    bool MakeOwned(int32_t capacity);

    int32_t m_size = 0;
    int32_t m_capacity = 0;
    int32_t m_position = 0;
    uint8_t* m_pBuffer = nullptr; // malloc/realloc/free
    bool m_ownsBuffer = true;
};

} // namespace Engine
