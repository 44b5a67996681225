// The stream a loader opens by path. The file manager resolves the path in
// the mounted packs first, then (when allowed) as a loose file; either way
// the file owns its own FILE* and reads through a window on it.
//
// Reads are buffered here, behind the stream interface, so that archives
// reading a field at a time stay cheap; Tell and Seek account for the
// buffer, so callers see exact positions.
#pragma once

#include "engine/core/AbstractFile.h"
#include "engine/core/String.h"

#include <cstdio>
#include <memory>

namespace Engine {

class CStdioFile;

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

    bool IsOpen() const { return m_pInner != nullptr; }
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

    // For the file manager and the packs: takes ownership of the FILE* and
    // reads the window [start, start + size) of it (a negative size: to the
    // end). When the window does not fit, the FILE* is closed and the
    // window's CException passes on.
    void Attach(FILE* file, int32_t start, int32_t size, bool substitute);

private:
    int32_t ReadInner(uint8_t* buffer, int32_t count);
    void DropBuffer() { m_bufferPos = m_bufferEnd = 0; }

    CStdioFile* m_pOuter = nullptr; // owned, with its FILE*
    CAbstractFile* m_pInner = nullptr; // owned; every operation goes here
    bool m_substitute = false;
    CString m_path;

    std::unique_ptr<uint8_t[]> m_pBuffer; // read-ahead, allocated on first use
    int32_t m_bufferPos = 0;
    int32_t m_bufferEnd = 0;
};

} // namespace Engine
