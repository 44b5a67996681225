// An engine file (data pack entry, loose file, memory file) seen through the
// codecs' file interface, so bitmaps load straight from what CFile::Open
// gives. Read, size, seek and tell pass through; writing writes nothing.
#pragma once

#include "engine/core/AbstractFile.h"
#include "engine/resources/BitmapIO.h"

namespace Engine::Resources {

class CBitmapFile : public CBitmapIO::CFile
{
public:
    // The file stays the caller's and must outlive this adapter.
    explicit CBitmapFile(CAbstractFile& file) : m_file(file) {}

    int32_t Read(void* buffer, int32_t count) override { return m_file.Read(buffer, count); }
    int32_t Write(const void*, int32_t) override { return 0; }
    int32_t GetSize() override { return m_file.GetSize(); }
    int32_t Seek(int32_t position, int origin) override { return m_file.Seek(position, origin); }
    int32_t Tell() override { return m_file.Tell(); }

private:
    CAbstractFile& m_file;
};

} // namespace Engine::Resources
