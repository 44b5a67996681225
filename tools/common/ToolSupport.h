// What every command-line tool shares: its name and usage for the failure
// and usage lines, the parsers of numbers on the command line, reading a
// whole file with the reason it could not be read, the engine readers'
// failures in plain words, the guard around main that turns any exception
// into one line on stderr and status 1 (never an abort), and the batch mode
// the tests run their tables through.
//
// A tool answers: status 0 done; 1 failed, with one line on stderr,
// "<tool>: <what>", naming the file and the reason in plain words; 2 a
// command line it does not take, with its usage on stderr, after a line
// naming the argument it refuses when it is one ("<tool>: 'abc' is not a
// number").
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
#include <new>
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
    // The argument the command line was refused for and why ("'abc' is not
    // a number"): the usage names it first.
    std::string refused;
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
    ToolText() = SToolText{name, usage, std::string()};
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

// Notes the argument the command line is refused for, and why ("is not a
// number"), for the usage to name; false, so that a parser can end with it.
// The last note stands: a list refused names the whole list, not its part.
inline bool Refuse(const std::string& argument, const std::string& why)
{
    ToolText().refused = "'" + argument + "' " + why;
    return false;
}

// The usage on stderr, after one line naming the refused argument when there
// is one ("<tool>: 'abc' is not a number"); status 2.
inline int Usage()
{
    SToolText& text = ToolText();
    if (!text.refused.empty())
        std::fprintf(stderr, "%s: %s\n", text.name, OneLine(text.refused).c_str());
    text.refused.clear();
    std::fputs(text.usage, stderr);
    return 2;
}

// The note's words, taken: for a reader of lines, whose failure is its own
// line ("line 3: 'x' is not a number") rather than the usage.
inline std::string TakeRefusal()
{
    std::string note;
    note.swap(ToolText().refused);
    return note;
}

// The usage for a refused argument: Refuse, then Usage.
inline int Usage(const std::string& argument, const std::string& why)
{
    Refuse(argument, why);
    return Usage();
}

// "<tool>: <message>" as the one line on stderr; status 1.
inline int Fail(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", ToolText().name, OneLine(message).c_str());
    return 1;
}

// --- Numbers on the command line -------------------------------------------------------
//
// One rule for every number a tool reads (from its command line, and cfgtool
// from its lines): the whole text and nothing else, no white space, a sign
// or none. Whole numbers are decimal ("010" is ten: no octal) or hex after
// one "0x"; other numbers are decimal, with a fraction, an exponent or both
// ("1.5", "-2", ".5", "1e3"): no hex, no "inf" or "nan". A number refused is
// noted (see Refuse) with the reason: not a number, not a whole number, or
// out of the range the command takes. That range is what makes sense for the
// value, not only what its type holds: a frame rate of at most one a
// millisecond, a period above 0, a maximum no less than the minimum read
// before it (the minimum is then the maximum's lower bound).

// Whether the text starts with "0x" or "0X".
inline bool HasHexPrefix(const char* text)
{
    return text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// Whether the text is a decimal number by the rule above.
inline bool IsDecimalNumber(const char* text)
{
    const auto digits = [](const char*& c) {
        const char* start = c;
        while (std::isdigit(static_cast<unsigned char>(*c)))
            ++c;
        return c - start;
    };
    const char* c = text;
    if (*c == '-' || *c == '+')
        ++c;
    auto mantissa = digits(c);
    if (*c == '.') {
        ++c;
        mantissa += digits(c);
    }
    if (mantissa == 0)
        return false;
    if (*c == 'e' || *c == 'E') {
        ++c;
        if (*c == '-' || *c == '+')
            ++c;
        if (digits(c) == 0)
            return false;
    }
    return *c == '\0';
}

// a < b for any two whole numbers, signed or not.
template <class A, class B> constexpr bool IsLess(A a, B b)
{
    if constexpr (std::is_signed_v<A> == std::is_signed_v<B>)
        return a < b;
    else if constexpr (std::is_signed_v<A>)
        return a < 0 || std::make_unsigned_t<A>(a) < b;
    else
        return b >= 0 && a < std::make_unsigned_t<B>(b);
}

// The reason for a number out of range: "(1 to 4096)", or one side alone
// ("(at least 0)") where the other is the type's own limit.
inline std::string RangeText(const std::string& low, bool lowGiven, const std::string& high, bool highGiven)
{
    if (lowGiven && !highGiven)
        return "is out of range (at least " + low + ")";
    if (highGiven && !lowGiven)
        return "is out of range (at most " + high + ")";
    return "is out of range (" + low + " to " + high + ")";
}

// The type itself: bounds of this type take the type from the value they
// bound ("0.0" bounds a float), not from themselves.
template <class T> struct STypeOf
{
    using type = T;
};

// A whole number of the type from min to max (bounds of any whole type: the
// type's own limits hold as well). False, with the note, for anything else
// ("12px", "x", "", "0x0x10", " 1", "1.5", a number out of range).
template <class TInt, class TMin = TInt, class TMax = TInt> bool ParseInt(const char* text, TInt& value,
                                                                          TMin min = std::numeric_limits<TInt>::min(),
                                                                          TMax max = std::numeric_limits<TInt>::max())
{
    static_assert(std::is_integral_v<TInt> && !std::is_same_v<TInt, bool>, "a whole number type");
    static_assert(std::is_integral_v<TMin> && std::is_integral_v<TMax>, "whole number bounds");
    using TLimits = std::numeric_limits<TInt>;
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
    bool form = *digits != '\0';
    for (const char* c = digits; form && *c; ++c) {
        const int ch = static_cast<unsigned char>(*c);
        form = base == 16 ? std::isxdigit(ch) != 0 : std::isdigit(ch) != 0;
    }
    if (!form)
        return Refuse(text, IsDecimalNumber(text) ? "is not a whole number" : "is not a number");
    const auto outOfRange = [&] {
        const bool lowGiven = IsLess(TLimits::min(), min), highGiven = IsLess(max, TLimits::max());
        return Refuse(text,
                      RangeText(lowGiven ? std::to_string(min) : std::to_string(TLimits::min()), lowGiven,
                                highGiven ? std::to_string(max) : std::to_string(TLimits::max()), highGiven));
    };
    errno = 0;
    char* end = nullptr;
    const unsigned long long magnitude = std::strtoull(digits, &end, base);
    if (errno != 0 || *end != '\0')
        return outOfRange();
    // The number as the type, when the type holds it.
    TInt parsed = 0;
    if (negative && magnitude > 0) {
        if constexpr (std::is_signed_v<TInt>) {
            if (magnitude - 1 > static_cast<unsigned long long>(TLimits::max()))
                return outOfRange();
            parsed = static_cast<TInt>(-static_cast<TInt>(magnitude - 1) - 1);
        } else {
            return outOfRange();
        }
    } else {
        if (magnitude > static_cast<unsigned long long>(TLimits::max()))
            return outOfRange();
        parsed = static_cast<TInt>(magnitude);
    }
    if (IsLess(parsed, min) || IsLess(max, parsed))
        return outOfRange();
    value = parsed;
    return true;
}

// A finite number of the type from min to max (see the rule above); false,
// with the note, for anything else ("1.5x", " 1", "0x1p3", "inf").
template <class TReal> bool ParseNumber(const char* text, TReal& value,
                                        typename STypeOf<TReal>::type min = std::numeric_limits<TReal>::lowest(),
                                        typename STypeOf<TReal>::type max = std::numeric_limits<TReal>::max())
{
    static_assert(std::is_floating_point_v<TReal>, "a number type with fractions");
    if (!IsDecimalNumber(text))
        return Refuse(text, "is not a number");
    const double parsed = std::strtod(text, nullptr);
    if (!std::isfinite(parsed) || parsed < double(min) || parsed > double(max)) {
        const auto show = [](TReal bound) {
            char number[32];
            std::snprintf(number, sizeof(number), "%g", double(bound));
            return std::string(number);
        };
        return Refuse(text,
                      RangeText(show(min), min > std::numeric_limits<TReal>::lowest(), show(max),
                                max < std::numeric_limits<TReal>::max()));
    }
    value = TReal(parsed);
    return true;
}

// A number above 0 and up to max, for what cannot be nothing or less (a
// period, a duration, a step); false, with the note, for anything else: 0
// or less is "not more than 0".
template <class TReal> bool ParsePositive(const char* text, TReal& value,
                                          typename STypeOf<TReal>::type max = std::numeric_limits<TReal>::max())
{
    TReal parsed = 0;
    if (!ParseNumber(text, parsed, std::numeric_limits<TReal>::lowest(), max))
        return false;
    if (!(parsed > 0))
        return Refuse(text, "is not more than 0");
    value = parsed;
    return true;
}

// A colour of `digits` hex digits (RRGGBBAA: 8, RRGGBB: 6), with "0x"
// before them or without; false, with the note, for anything else
// ("0x00ff00", "0x0x00ff00ff").
inline bool ParseColour(const char* text, uint32_t& value, size_t digits = 8)
{
    const char* hex = HasHexPrefix(text) ? text + 2 : text;
    if (std::strlen(hex) != digits || !ParseInt((std::string("0x") + hex).c_str(), value))
        return Refuse(text,
                      "is not a colour of " + std::to_string(digits) + " hex digits (" +
                          (digits == 6 ? "RRGGBB" : "RRGGBBAA") + ")");
    return true;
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
// False, with the note naming the whole text, for anything else.
template <class T, size_t N> bool ParseList(const std::string& text, T (&values)[N], char separator = ',')
{
    const std::vector<std::string> parts = SplitAt(text, separator);
    T parsed[N] = {};
    bool read = parts.size() == N;
    for (size_t i = 0; read && i < N; ++i) {
        if constexpr (std::is_floating_point_v<T>)
            read = ParseNumber(parts[i].c_str(), parsed[i]);
        else
            read = ParseInt(parts[i].c_str(), parsed[i]);
    }
    if (!read)
        return Refuse(text,
                      "is not " + std::to_string(N) + (std::is_floating_point_v<T> ? "" : " whole") +
                          " numbers separated by '" + separator + "'");
    std::copy(parsed, parsed + N, values);
    return true;
}

// "AxB", two whole numbers from min to max in decimal digits alone (columns
// and rows, a width and a height): no sign, no hex ("0x0x4" is no size).
// False, with the note, for anything else.
inline bool ParseSize(const std::string& text, int32_t& a, int32_t& b, int32_t min = 0, int32_t max = 4096)
{
    const size_t x = text.find('x');
    const auto decimal = [](const std::string& part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
    };
    int32_t first = 0, second = 0;
    if (x == std::string::npos || !decimal(text.substr(0, x)) || !decimal(text.substr(x + 1)) ||
        !ParseInt(text.substr(0, x).c_str(), first, min, max) ||
        !ParseInt(text.substr(x + 1).c_str(), second, min, max))
        return Refuse(
            text, "is not a size WxH (whole numbers from " + std::to_string(min) + " to " + std::to_string(max) + ")");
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
// "<tool>: <reason>" on stderr and status 1 (memory running out as "not
// enough memory").
template <class TBody> int RunGuarded(TBody&& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return Fail("not enough memory");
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
        ToolText().refused.clear();
        const int result = run(int(args.size()), pointers.data());
        redirect(folder + "/end.err", stderr);
        if (!redirect(folder + "/end.out", stdout))
            return 1;
        std::ofstream(prefix + ".status") << result << '\n';
    }
    return status;
}

} // namespace Tools
