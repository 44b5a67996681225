/*
 * Formats each message into one shared buffer and writes it to the log file or a borrowed stream.
 * Write, WriteLine, Append and AppendLine are thin fronts for WriteV, which holds the lock while
 * FormatMessage fills m_buffer and WriteText sends it out. Open or OpenStream has to come first,
 * since they give the buffer its size and an empty buffer makes a write do nothing. Sections call
 * Write with the lock already held, which is why the mutex is recursive.
 */
#include "engine/core/Log.h"

#include "engine/platform/Time.h"

#include <cstring>

namespace Engine {

namespace {
constexpr size_t kInitialCapacity = 4096;
}

CLog& CLog::GetInstance()
{
    // Never destroyed: static destructors elsewhere may still log.
    static CLog* log = new CLog;
    return *log;
}

void CLog::SetPath(const CString& path)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A file that is already open is left alone; the new path is used by the next Open, or by the
    // next write that reopens the file.
    m_path = path;
    m_disabled = path.GetLength() == 0;
}

bool CLog::Open(bool append)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_file && m_ownsFile)
        std::fclose(m_file);
    m_file = nullptr;
    m_ownsFile = true;
    m_level = 0;
    m_blocks.clear();
    if (m_disabled || m_path.GetLength() == 0) {
        m_disabled = true;
        return false;
    }
    m_file = std::fopen(m_path.c_str(), append ? "a" : "w");
    if (!m_file)
        return false;
    // Opening has already truncated the file if that was asked for. WriteText reopens it with "a",
    // so later writes add to it.
    if (m_closeAfterWrite) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_buffer.assign(kInitialCapacity, '\0');
    return true;
}

bool CLog::OpenStream(FILE* stream)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_file && m_ownsFile)
        std::fclose(m_file);
    m_file = stream;
    m_ownsFile = false;
    m_disabled = stream == nullptr;
    m_level = 0;
    m_blocks.clear();
    m_buffer.assign(kInitialCapacity, '\0');
    return stream != nullptr;
}

void CLog::Close()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_blocks.clear();
    m_level = 0;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    if (m_file && m_ownsFile)
        std::fclose(m_file);
    m_file = nullptr;
    m_ownsFile = true;
}

void CLog::SetCloseAfterWrite(bool closeAfterWrite)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_closeAfterWrite = closeAfterWrite;
    if (closeAfterWrite && m_file && m_ownsFile) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

bool CLog::FormatMessage(const char* format, va_list args, bool newline)
{
    if (m_disabled || m_buffer.empty())
        return false;
    // Room for the final zero, plus one for the newline. With 4096 bytes and a newline, 4094
    // characters still fit (newline at index 4094, zero at 4095); 4095 characters need 4097 bytes,
    // so the buffer grows to 8192 and the text is formatted again.
    const size_t reserved = newline ? 2 : 1;
    for (;;) {
        // vsnprintf uses up the list it is given, so each attempt needs a fresh copy.
        va_list attempt;
        va_copy(attempt, args);
        const int needed = std::vsnprintf(m_buffer.data(), m_buffer.size() - reserved + 1, format, attempt);
        va_end(attempt);
        if (needed < 0)
            return false;
        if (size_t(needed) + reserved <= m_buffer.size()) {
            if (newline) {
                m_buffer[size_t(needed)] = '\n';
                m_buffer[size_t(needed) + 1] = '\0';
            }
            return true;
        }
        // glibc reports the length it needs: grow once to fit it.
        m_buffer.resize(std::max(m_buffer.size() * 2, size_t(needed) + reserved));
    }
}

void CLog::WritePrefix()
{
    const Platform::SLocalTime now = Platform::GetLocalTime();
    std::fprintf(m_file, "[%02d:%02d:%02d] ", now.hour, now.minute, now.second);
    for (int i = 0; i < m_level; ++i)
        std::fputs("    ", m_file);
}

void CLog::WriteText(const char* text, bool prefix)
{
    if (m_closeAfterWrite && !m_file)
        m_file = std::fopen(m_path.c_str(), "a");
    if (!m_file)
        return;
    // Every newline followed by more text ends a line of its own; the rest
    // (which may end in a newline) goes last. Text is written as it is: a '%'
    // in it is not a format.
    const char* piece = text;
    // For "a\nb\n" the loop writes "a\n" and stops at the second newline, which has nothing after
    // it; "b\n" is written below.
    for (const char* nl = std::strchr(piece, '\n'); nl && nl[1] != '\0'; nl = std::strchr(piece, '\n')) {
        if (prefix)
            WritePrefix();
        std::fwrite(piece, 1, size_t(nl - piece) + 1, m_file);
        piece = nl + 1;
    }
    if (prefix)
        WritePrefix();
    std::fputs(piece, m_file);
    // A borrowed stream is only flushed, even in close-after-write mode, as it is the caller's to
    // close.
    if (m_closeAfterWrite && m_ownsFile) {
        std::fclose(m_file);
        m_file = nullptr;
    } else {
        std::fflush(m_file);
    }
}

void CLog::WriteV(const char* format, va_list args, bool prefix, bool newline)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (FormatMessage(format, args, newline))
        WriteText(m_buffer.data(), prefix);
}

void CLog::Write(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteV(format, args, true, false);
    va_end(args);
}

void CLog::WriteLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteV(format, args, true, true);
    va_end(args);
}

void CLog::Append(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteV(format, args, false, false);
    va_end(args);
}

void CLog::AppendLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteV(format, args, false, true);
    va_end(args);
}

void CLog::BeginSection(const char* name)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_disabled)
        return;
    m_blocks.emplace_back(name);
    Write("[%s begin]\n", name ? name : "");
    // Raised after the begin line and lowered before the end line, so both stand at the same depth
    // and only what lies between them is indented.
    ++m_level;
}

void CLog::EndSection()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_disabled || m_blocks.empty())
        return;
    --m_level;
    Write("[%s end]\n", m_blocks.back().c_str());
    // Popped last because the end line still reads the name from this block.
    m_blocks.pop_back();
}

} // namespace Engine
