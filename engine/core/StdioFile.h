// A stream over a C run-time FILE*. The owner opens and closes the FILE*.
#pragma once

#include "engine/core/AbstractFile.h"

#include <cstdio>

namespace Engine {

class CStdioFile : public CAbstractFile
{
public:
    explicit CStdioFile(FILE* file) : m_pFile(file) {}
    // Leaves the FILE* open: whoever opened it closes it.
    ~CStdioFile() override;

    FILE* GetFile() const { return m_pFile; }

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    // 0 on success, -1 on failure (the run-time library's result).
    int32_t Seek(int32_t offset, int origin) override;
    // -1 on failure or past 2 GiB.
    int32_t Tell() override;

private:
    FILE* m_pFile;
};

} // namespace Engine
