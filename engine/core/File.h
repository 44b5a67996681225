// The stream a loader opens by path. The file manager resolves the path in
// the mounted packs first, then (when allowed) as a loose file; either way
// the file reads a window of an open descriptor with positioned reads: a
// pack entry shares the pack's descriptor (kept open by the pack), a loose
// file has one of its own. No read or seek ever asks the system for a
// position or a size.
//
// Small reads are buffered here, behind the stream interface, so that
// archives reading a field at a time stay cheap; a read reaching the end of
// the window or of at least a buffer goes straight into the caller's memory.
// Tell and Seek account for the buffer, so callers see exact positions.
#pragma once

#include "engine/core/AbstractFile.h"
#include "engine/core/String.h"

#include <memory>

namespace Engine {

class CFileDescriptor;

class CFile : public CAbstractFile
{
public:
    CFile();
    // Closes.
    ~CFile() override;

    // Opens through the file manager. A miss logs
    // "CFile::Open(...) : Unable to open file '%s'" and returns false.
    [[nodiscard]] bool Open(const CString& path);
    // The same, but a miss throws CException
    // "CFileManager::CFile::Open(...) : FAILED : Can't open file '%s'".
    void OpenSafe(const CString& path);
    void Close();

    bool IsOpen() const { return m_pSource != nullptr; }
    // The path as the caller gave it, while open.
    const CString& GetPath() const { return m_path; }
    bool IsSubstituted() const { return m_substitute; }

    // Bytes read pass through the pack's substitution table when flagged.
    int32_t Read(void* buffer, int32_t count) override;
    // Files opened by path are read-only: writes nothing and returns 0.
    int32_t Write(const void* buffer, int32_t count) override;
    // Returns the new position, or -1 (also when nothing is open).
    int32_t Seek(int32_t offset, int origin) override;
    int32_t Tell() override;
    int32_t GetSize() override;

    // For the file manager and the packs: reads the window [start, start +
    // size) (a negative size: to the end) of a source of sourceSize bytes,
    // holding a share of it until closed. When the window does not fit,
    // CInFile's CException passes on and the file stays closed.
    void Attach(std::shared_ptr<const CFileDescriptor> source, int64_t sourceSize, int32_t start, int32_t size,
                bool substitute);

private:
    // Reads at the window position into buffer and moves past what it read.
    int32_t ReadSource(uint8_t* buffer, int32_t count);
    void DropBuffer() { m_bufferPos = m_bufferEnd = 0; }

    std::shared_ptr<const CFileDescriptor> m_pSource;
    int32_t m_start = 0; // the window in the source
    int32_t m_size = 0;
    int32_t m_position = 0; // of the next unbuffered byte, within the window
    bool m_substitute = false;
    CString m_path;

    std::unique_ptr<uint8_t[]> m_pBuffer; // read-ahead, allocated on first use
    int32_t m_bufferPos = 0;
    int32_t m_bufferEnd = 0;
};

} // namespace Engine
