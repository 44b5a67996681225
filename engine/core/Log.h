// The engine's single text log.
//
// Each line starts with the local time "[hh:mm:ss] " and four spaces per open
// block; BeginSection/EndSection write "[name begin]"/"[name end]" so that
// start-up and shut-down read as a nested outline. In close-after-write mode
// every write reopens the file and closes it again, so a crash loses at most
// the line being written. One lock guards every call: the sound worker
// thread writes here too.
#pragma once

#include "engine/core/String.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace Engine {

class CLog
{
public:
    static CLog& GetInstance();

    // The file the log writes to; an empty path disables the log.
    void SetPath(const CString& path);
    const CString& GetPath() const { return m_path; }
    // Opens the path, appending or truncating; false when it cannot (every
    // later write then does nothing).
    bool Open(bool append);
    // Writes to a stream the caller keeps open (the tools' stderr) in place
    // of the path's file, so that its lines and the caller's own share one
    // file position; Close lets it go without closing it.
    bool OpenStream(FILE* stream);
    void Close();
    void SetCloseAfterWrite(bool closeAfterWrite);
    bool IsDisabled() const { return m_disabled; }
    int GetLevel() const { return m_level; }

    void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WriteLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Append(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WriteV(const char* format, va_list args, bool prefix, bool newline);

    void BeginSection(const char* name);
    // Does nothing when no block is open.
    void EndSection();

private:
    CLog() = default;

    bool FormatMessage(const char* format, va_list args, bool newline);
    void WriteText(const char* text, bool prefix);
    void WritePrefix();

    std::recursive_mutex m_mutex;
    FILE* m_file = nullptr;
    bool m_ownsFile = true; // false for a stream given to OpenStream
    CString m_path;
    bool m_closeAfterWrite = false;
    bool m_disabled = false;
    int m_level = 0;
    std::vector<CString> m_blocks;
    std::vector<char> m_buffer; // formatting buffer: 4096 after Open, only grows
};

// Opens a log block for the life of a scope.
class CLogSection
{
public:
    explicit CLogSection(const char* name) { CLog::GetInstance().BeginSection(name); }
    ~CLogSection() { CLog::GetInstance().EndSection(); }
    CLogSection(const CLogSection&) = delete;
    CLogSection& operator=(const CLogSection&) = delete;
};

} // namespace Engine
