// What every command-line tool shares: its name and usage for the failure
// and usage lines, the parsers of numbers on the command line, reading a
// whole file with the reason it could not be read, the engine readers'
// failures in plain words, the guard around main that turns any exception
// into one line on stderr and status 1 (never an abort), and the batch mode
// the tests run their tables through.
//
// A tool answers: status 0 done; 1 failed, with one line on stderr,
// "<tool>: <what>", naming the file and the reason in plain words; 2 a
// command line it does not take, with its usage on stderr.
#pragma once

#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/platform/Ascii.h"
#include "engine/platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

namespace Tools {

// --- The tool's name and usage ---------------------------------------------------------

struct SToolText
{
    const char* name = "tool";
    const char* usage = "";
};

inline SToolText& ToolText()
{
    static SToolText text;
    return text;
}

// Names the tool (the start of its failure lines) and its whole usage text,
// each line ending in '\n': main says it before anything else.
inline void SetTool(const char* name, const char* usage)
{
    ToolText() = SToolText{name, usage};
}

// The usage on stderr; status 2.
inline int Usage()
{
    std::fputs(ToolText().usage, stderr);
    return 2;
}

// A message kept on one line: line breaks and other control bytes (a
// damaged file's names reach the messages) become '?'.
inline std::string OneLine(const std::string& text)
{
    std::string line = text;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return line;
}

// "<tool>: <message>" as the one line on stderr; status 1.
inline int Fail(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", ToolText().name, OneLine(message).c_str());
    return 1;
}

// --- Numbers on the command line -------------------------------------------------------

// Whether the text starts with "0x" or "0X".
inline bool HasHexPrefix(const char* text)
{
    return text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// A whole number from min to max, the whole text: decimal, or hex after
// one "0x"; false for anything else ("12px", "x", "", "0x0x10").
template <class TInt> bool ParseInt(const char* text, TInt& value, long long min = std::numeric_limits<TInt>::min(),
                                    long long max = static_cast<long long>(std::numeric_limits<TInt>::max()))
{
    const char* digits = text;
    const bool negative = *digits == '-';
    if (*digits == '-' || *digits == '+')
        ++digits;
    int base = 10;
    if (HasHexPrefix(digits)) {
        base = 16;
        digits += 2;
    }
    // Every character a digit of the base: strtoull itself would take a
    // second "0x", a sign or white space.
    if (*digits == '\0')
        return false;
    for (const char* c = digits; *c; ++c) {
        const int ch = static_cast<unsigned char>(*c);
        if (base == 16 ? !std::isxdigit(ch) : !std::isdigit(ch))
            return false;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long magnitude = std::strtoull(digits, &end, base);
    if (errno != 0 || *end != '\0' || magnitude > (1ull << 62))
        return false;
    const long long parsed = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    if (parsed < min || parsed > max)
        return false;
    value = static_cast<TInt>(parsed);
    return true;
}

// A finite number, the whole text ("1.5", "-2", "1e3").
inline bool ParseNumber(const char* text, double& value)
{
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

inline bool ParseNumber(const char* text, float& value)
{
    double parsed = 0.0;
    if (!ParseNumber(text, parsed) || std::fabs(parsed) > double(std::numeric_limits<float>::max()))
        return false;
    value = float(parsed);
    return true;
}

// A colour of `digits` hex digits (RRGGBBAA: 8, RRGGBB: 6), with "0x"
// before them or without; false for anything else ("0x00ff00", "0x0x00ff00ff").
inline bool ParseColour(const char* text, uint32_t& value, size_t digits = 8)
{
    const char* hex = HasHexPrefix(text) ? text + 2 : text;
    return std::strlen(hex) == digits && ParseInt((std::string("0x") + hex).c_str(), value);
}

// The text cut at every separator: "1,2" is {"1", "2"}, "" is {""}.
inline std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// "X,Y,...": exactly as many numbers as values, whole ones by ParseInt and
// the others by ParseNumber; the values change only when all of them read.
template <class T, size_t N> bool ParseList(const std::string& text, T (&values)[N], char separator = ',')
{
    const std::vector<std::string> parts = SplitAt(text, separator);
    if (parts.size() != N)
        return false;
    T parsed[N] = {};
    for (size_t i = 0; i < N; ++i) {
        bool read = false;
        if constexpr (std::is_floating_point_v<T>)
            read = ParseNumber(parts[i].c_str(), parsed[i]);
        else
            read = ParseInt(parts[i].c_str(), parsed[i]);
        if (!read)
            return false;
    }
    std::copy(parsed, parsed + N, values);
    return true;
}

// "AxB", two whole numbers from 0 to max (columns and rows, a width and a
// height).
inline bool ParseSize(const std::string& text, int32_t& a, int32_t& b, int32_t max = 4096)
{
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    int32_t first = 0, second = 0;
    if (!ParseInt(text.substr(0, x).c_str(), first, 0, max) || !ParseInt(text.substr(x + 1).c_str(), second, 0, max))
        return false;
    a = first, b = second;
    return true;
}

// --- Files -----------------------------------------------------------------------------

// The failure line's words for a file that cannot be read or written.
inline std::string CannotRead(const std::string& path, const std::string& reason)
{
    return "cannot read '" + path + "': " + reason;
}

inline std::string CannotWrite(const std::string& path, const std::string& reason)
{
    return "cannot write '" + path + "': " + reason;
}

// Why the file cannot be a tool's input, before any reader sees it: "No
// such file or directory", "is a folder", "Permission denied", "is empty";
// empty when it can be read.
inline std::string DescribeInputProblem(const std::string& path)
{
    std::string reason = Engine::Platform::DescribeReadProblem(path);
    std::error_code error;
    if (reason.empty() && std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) == 0)
        reason = "is empty";
    return reason;
}

// False with the failure line's words when the file cannot be a tool's
// input (see DescribeInputProblem).
inline bool CheckInput(const std::string& path, std::string& failure)
{
    const std::string reason = DescribeInputProblem(path);
    if (!reason.empty())
        failure = CannotRead(path, reason);
    return reason.empty();
}

// False with the failure line's words when no file can be written at the
// path because a folder is there: checked before the work that makes it.
inline bool CheckOutput(const std::string& path, std::string& failure)
{
    if (!Engine::Platform::IsDirectory(path))
        return true;
    failure = CannotWrite(path, "is a folder");
    return false;
}

// The reason in an engine reader's failure text, in plain words about a
// file that should be of the kind ("a sprite file"). The engine's texts
// often start with the method that failed ("AnimSDK::CSprFile::Serialize() :
// FAILED : colour pack size 79 does not fit the file"): the user gets what
// follows it. Names the file itself holds (an unknown class
// "Engine::Scene::CFoo") stay: they are the reason. Reading past the end of
// the data ("Archive serialization error: Cannot read 4 bytes, 0 readed",
// "... does not fit the file", "unexpected end of file") is a file cut short,
// or one of another kind; a wrong file ID is another kind.
inline std::string PlainReason(const std::string& text, const std::string& kind)
{
    std::string detail = text;
    // "Name::Method(...) : " and a "FAILED : " or "WARNING : " after it.
    const size_t method = detail.find("::");
    const size_t call = method == std::string::npos ? std::string::npos : detail.find(") : ", method);
    if (call != std::string::npos && detail.find_first_of(" \"'") > method) {
        detail.erase(0, call + 4);
        for (const char* word : {"FAILED : ", "WARNING : "})
            if (detail.compare(0, std::strlen(word), word) == 0)
                detail.erase(0, std::strlen(word));
    }
    detail.erase(detail.find_last_not_of(" \t\r\n") + 1);
    std::string lower = detail;
    for (char& c : lower)
        c = Engine::Platform::ToLowerAscii(c);
    const auto has = [&](const char* words) { return lower.find(words) != std::string::npos; };
    if (has("archive serialization error: cannot read"))
        return "cut short, or not " + kind;
    if (has("does not fit the file") || has("does not fit the stream") || has("unexpected end of file"))
        return "cut short, or not " + kind + " (" + detail + ")";
    if (has("file id"))
        return "not " + kind + (has("version") ? ", or one of an old version" : "");
    if (detail.empty() || detail == "FAILED")
        return "not " + kind;
    return detail;
}

// When an engine reader's failure is that it could not open another file,
// one the input names ("Unable to open .spr file 'spr/a.spr'"): that file's
// own problem in the failure line's words, "cannot read 'spr/a.spr', named by
// 'INPUT': No such file or directory" ("cannot read 'spr/a.spr': ..." without
// an input); empty when the text names no such file or the file looks
// readable.
inline std::string NamedFileProblem(const std::string& text, const std::string& input)
{
    if (text.find("Unable to open") == std::string::npos)
        return std::string();
    const size_t end = text.rfind('\'');
    const size_t start = end == std::string::npos || end == 0 ? std::string::npos : text.rfind('\'', end - 1);
    if (start == std::string::npos)
        return std::string();
    const std::string path = text.substr(start + 1, end - start - 1);
    const std::string reason = DescribeInputProblem(path);
    if (reason.empty())
        return std::string();
    return input.empty() ? CannotRead(path, reason) : "cannot read '" + path + "', named by '" + input + "': " + reason;
}

// Mounts the data pack; false with the failure line's words: the file's own
// problem (missing, a folder, empty) or why it is not a data pack.
inline bool MountPack(const std::string& path, std::string& failure)
{
    if (!CheckInput(path, failure))
        return false;
    Engine::CFileManager& files = Engine::CFileManager::GetInstance();
    if (files.Mount(path.c_str()))
        return true;
    // An index whose entries reach past the end is what a pack cut short has.
    const std::string error = files.GetLastMountError().c_str();
    failure = CannotRead(path,
                         error == "corrupted file index" ? "cut short, or a damaged data pack (" + error + ")"
                                                         : PlainReason(error, "a data pack"));
    return false;
}

// The whole file; false with the reason ("is a folder", "Permission
// denied", ...) when it cannot be opened or read.
template <class TByte> bool ReadWholeFile(const std::string& path, std::vector<TByte>& bytes, std::string& reason)
{
    static_assert(sizeof(TByte) == 1, "bytes");
    bytes.clear();
    reason = Engine::Platform::DescribeReadProblem(path);
    if (!reason.empty())
        return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        reason = Engine::Platform::DescribeError(errno);
        return false;
    }
    TByte buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    const int error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (error != 0)
        reason = Engine::Platform::DescribeError(error);
    return error == 0;
}

// The whole input file; false with the failure line's words when it cannot
// be read or is empty.
template <class TByte> bool ReadInput(const std::string& path, std::vector<TByte>& bytes, std::string& failure)
{
    if (!CheckInput(path, failure))
        return false;
    std::string reason;
    if (ReadWholeFile(path, bytes, reason))
        return true;
    failure = CannotRead(path, reason);
    return false;
}

// The reason a write to path failed, from errno as the failed call left it.
inline std::string DescribeWriteProblem(const std::string& path, int error)
{
    return Engine::Platform::IsDirectory(path) ? std::string("is a folder") : Engine::Platform::DescribeError(error);
}

// Writes the whole file; false with the reason.
template <class TByte>
bool WriteWholeFile(const std::string& path, const std::vector<TByte>& bytes, std::string& reason)
{
    static_assert(sizeof(TByte) == 1, "bytes");
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        reason = DescribeWriteProblem(path, errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int error = written ? 0 : errno;
    if (std::fclose(file) != 0 && error == 0)
        error = errno;
    if (!written || error != 0) {
        reason = Engine::Platform::DescribeError(error != 0 ? error : EIO);
        return false;
    }
    return true;
}

// The engine log goes to stderr, so that the readers' and writers' own
// messages (why a file was refused, a decoder's warning) reach the user.
inline void SendLogToStderr()
{
    Engine::CLog::GetInstance().OpenStream(stderr);
}

// Holds the engine log's lines while it lives, in place of the log's own
// file: what a reader says of a file it refuses becomes part of the tool's
// one line instead of a line of its own.
class CLogCapture
{
public:
    CLogCapture() : m_stream(open_memstream(&m_buffer, &m_size))
    {
        if (m_stream)
            Engine::CLog::GetInstance().OpenStream(m_stream);
    }
    ~CLogCapture()
    {
        Stop();
        std::free(m_buffer);
    }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    // The texts of the lines written so far that hold the word ("FAILED",
    // "WARNING"), without their time and indentation.
    std::vector<std::string> LinesWith(const char* word)
    {
        std::vector<std::string> lines;
        if (!m_stream || std::fflush(m_stream) != 0)
            return lines;
        const std::string text(m_buffer, m_size);
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(at, end - at);
            at = end + 1;
            if (line.find(word) == std::string::npos)
                continue;
            if (line.compare(0, 1, "[") == 0 && line.find("] ") != std::string::npos)
                line.erase(0, line.find("] ") + 2);
            line.erase(0, line.find_first_not_of(' '));
            lines.push_back(line);
        }
        return lines;
    }

private:
    void Stop()
    {
        if (!m_stream)
            return;
        Engine::CLog::GetInstance().Close();
        std::fclose(m_stream);
        m_stream = nullptr;
    }

    char* m_buffer = nullptr;
    size_t m_size = 0;
    FILE* m_stream;
};

// Runs the tool's body and returns its status; an exception from it ends as
// "<tool>: <reason>" on stderr and status 1.
template <class TBody> int RunGuarded(TBody&& body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        return Fail(*e.what() ? e.what() : "unknown failure");
    } catch (...) {
        return Fail("unknown failure");
    }
}

// `TOOL --batch FOLDER` runs a table of the tool's commands in one process,
// for the tests (a process start under the sanitizers costs more than most
// commands); any other command line runs as ever. Stdin holds the commands
// as NUL-ended words: the number of arguments, then the arguments. Command N
// (from 1) writes its stdout, stderr and status to FOLDER/N.out, N.err and
// N.status; what the process writes to stderr after the last one (a leak
// report at exit) goes to FOLDER/end.err. Status 1 when stdin ends inside a
// command or a file cannot be opened.
template <class TRun> int RunBatchOr(int argc, char** argv, TRun&& run)
{
    if (argc != 3 || std::strcmp(argv[1], "--batch") != 0)
        return run(argc, argv);
    const std::string folder = argv[2];
    auto readWord = [](std::string& word) {
        word.clear();
        int c;
        while ((c = std::getchar()) != EOF && c != 0)
            word += char(c);
        return c == 0;
    };
    auto redirect = [](const std::string& path, FILE* stream) {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(stream);
        return std::freopen(path.c_str(), "w", stream) != nullptr;
    };
    int status = 0;
    std::string word;
    for (int n = 1; status == 0 && readWord(word); ++n) {
        std::vector<std::string> args{argv[0]};
        for (int count = std::atoi(word.c_str()); status == 0 && count > 0; --count) {
            args.emplace_back();
            if (!readWord(args.back()))
                status = 1;
        }
        std::vector<char*> pointers;
        for (std::string& arg : args)
            pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        const std::string prefix = folder + "/" + std::to_string(n);
        if (status != 0 || !redirect(prefix + ".out", stdout) || !redirect(prefix + ".err", stderr))
            return 1;
        const int result = run(int(args.size()), pointers.data());
        redirect(folder + "/end.err", stderr);
        if (!redirect(folder + "/end.out", stdout))
            return 1;
        std::ofstream(prefix + ".status") << result << '\n';
    }
    return status;
}

} // namespace Tools
