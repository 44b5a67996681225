// A window [start, start + size) on another stream: a pack entry, or a whole
// loose file. The window never reads or seeks outside itself.
#pragma once

#include "engine/core/AbstractFile.h"

namespace Engine {

class CInFile : public CAbstractFile
{
public:
    // A negative size means "to the end of the stream". Throws CException
    // when the window does not fit the stream (or starts outside it). Seeks
    // the stream to start.
    CInFile(CAbstractFile* stream, int32_t size, int32_t start);
    // The stream is not owned and must outlive the window.
    ~CInFile() override;

    // Reads from the stream's current position: the window does not seek
    // first, so it must be the only reader of its stream.
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    // Clamped into the window; returns the new position within the window,
    // or -1 when the stream cannot seek there.
    int32_t Seek(int32_t offset, int origin) override;
    int32_t Tell() override;
    // The window size (what the default seek sequence would find).
    int32_t GetSize() override { return m_size; }

    int32_t GetStart() const { return m_start; }

    // The size of the window [start, start + size) on a stream of streamSize
    // bytes (a negative stream size: one that cannot tell it), with the
    // constructor's checks and exceptions; a negative size gives the rest of
    // the stream.
    static int32_t CheckWindow(int64_t streamSize, int32_t start, int32_t size);

private:
    int32_t Clamp(int32_t count) const;

    int32_t m_start;
    int32_t m_size;
    CAbstractFile* m_pStream;
    int32_t m_position; // in the stream, within [m_start, m_start + m_size]
};

} // namespace Engine
