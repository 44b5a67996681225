#include "engine/core/File.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/InFile.h"
#include "engine/core/Log.h"
#include "engine/core/PakFormat.h"
#include "engine/core/StdioFile.h"

#include <algorithm>
#include <cstring>

namespace Engine {

namespace {
constexpr int32_t kBufferSize = 4096;
}

CFile::CFile() = default;

CFile::~CFile()
{
    Close();
}

bool CFile::Open(const CString& path)
{
    Close();
    if (!CFileManager::GetInstance().Open(path, *this)) {
        CLog::GetInstance().WriteLine("CFile::Open(...) : Unable to open file '%s'", path.c_str());
        return false;
    }
    m_path = path;
    return true;
}

void CFile::OpenSafe(const CString& path)
{
    if (!Open(path))
        throw CException(FormatString("CFileManager::CFile::Open(...) : FAILED : Can't open file '%s'", path.c_str()));
}

void CFile::Close()
{
    m_path.Empty();
    delete m_pInner;
    m_pInner = nullptr;
    if (m_pOuter) {
        if (m_pOuter->GetFile())
            std::fclose(m_pOuter->GetFile());
        delete m_pOuter;
        m_pOuter = nullptr;
    }
    DropBuffer();
}

void CFile::Attach(FILE* file, int32_t start, int32_t size, bool substitute)
{
    Close();
    // This file buffers its reads itself; a second buffer in stdio would only
    // add copies, and its block refills make every seek cost a read.
    std::setvbuf(file, nullptr, _IONBF, 0);
    auto outer = std::make_unique<CStdioFile>(file);
    try {
        m_pInner = new CInFile(outer.get(), size, start);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    m_pOuter = outer.release();
    m_substitute = substitute;
}

int32_t CFile::ReadInner(uint8_t* buffer, int32_t count)
{
    const int32_t done = m_pInner->Read(buffer, count);
    if (m_substitute) {
        for (int32_t i = 0; i < done; ++i)
            buffer[i] = PakFormat::kStoredToPlain[buffer[i]];
    }
    return done;
}

int32_t CFile::Read(void* buffer, int32_t count)
{
    if (!m_pInner || count <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t done = std::min(count, m_bufferEnd - m_bufferPos);
    if (done > 0) {
        std::memcpy(out, m_pBuffer.get() + m_bufferPos, size_t(done));
        m_bufferPos += done;
    }
    const int32_t rest = count - done;
    if (rest == 0)
        return done;
    if (rest >= kBufferSize) {
        const int32_t direct = ReadInner(out + done, rest);
        return done + std::max(direct, 0);
    }
    if (!m_pBuffer)
        m_pBuffer.reset(new uint8_t[kBufferSize]);
    m_bufferPos = 0;
    m_bufferEnd = std::max(ReadInner(m_pBuffer.get(), kBufferSize), 0);
    const int32_t more = std::min(rest, m_bufferEnd);
    std::memcpy(out + done, m_pBuffer.get(), size_t(more));
    m_bufferPos = more;
    return done + more;
}

int32_t CFile::Write(const void*, int32_t)
{
    return 0;
}

int32_t CFile::Seek(int32_t offset, int origin)
{
    if (!m_pInner)
        return -1;
    if (origin == kFromCurrent) {
        // The inner stream is ahead of us by the unread buffer.
        const int64_t target = int64_t(Tell()) + offset;
        offset = int32_t(std::clamp<int64_t>(target, INT32_MIN, INT32_MAX));
        origin = kFromStart;
    }
    DropBuffer();
    return m_pInner->Seek(offset, origin);
}

int32_t CFile::Tell()
{
    if (!m_pInner)
        return -1;
    return m_pInner->Tell() - (m_bufferEnd - m_bufferPos);
}

int32_t CFile::GetSize()
{
    return m_pInner ? m_pInner->GetSize() : 0;
}

} // namespace Engine
