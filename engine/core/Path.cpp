#include "engine/core/Path.h"

#include <cstring>

namespace Engine {

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Index of the first character of the file name part.
int FileNameStart(const char* path, int length)
{
    for (int i = length; i > 0; --i) {
        if (IsSeparator(path[i - 1]))
            return i;
    }
    return 0;
}

// Index of the extension's dot, or length when the name has none.
int ExtensionStart(const char* path, int length)
{
    const int nameStart = FileNameStart(path, length);
    for (int i = length - 1; i >= nameStart; --i) {
        if (path[i] == '.')
            return i;
    }
    return length;
}

} // namespace

CString GetPathWithoutExtension(const CString& path)
{
    const int length = path.GetLength();
    return CString(path.c_str(), ExtensionStart(path.c_str(), length));
}

CString GetFileName(const CString& path)
{
    const int length = path.GetLength();
    const int start = FileNameStart(path.c_str(), length);
    return CString(path.c_str() + start, length - start);
}

CString GetFileNameWithoutExtension(const CString& path)
{
    const int length = path.GetLength();
    const int start = FileNameStart(path.c_str(), length);
    return CString(path.c_str() + start, ExtensionStart(path.c_str(), length) - start);
}

bool MatchWildcard(const char* text, const char* pattern)
{
    // The pattern as atoms: a '*' (any run) and single characters, '?' any
    // one. The character right after a '*' is always a single character,
    // itself a '*' included, so "**" is a run and then a '*'. Matched
    // greedily with one way back, to just after the last '*': at most
    // text x pattern steps, however many '*' there are.
    const char* starPattern = nullptr; // after the last '*' and its character
    const char* starText = nullptr; // where the run of that '*' ends for now
    const char* p = pattern;
    const char* t = text;
    bool literalNext = false; // p is the character right after a '*'
    while (*t != '\0') {
        if (*p == '*' && !literalNext) {
            if (p[1] == '\0')
                return true;
            starPattern = p + 1;
            starText = t;
            ++p;
            literalNext = true;
            continue;
        }
        if (*p != '\0' && (*p == '?' || *p == *t)) {
            ++p;
            ++t;
            literalNext = false;
            continue;
        }
        if (!starPattern)
            return false;
        // The last '*' takes one more character.
        p = starPattern;
        t = ++starText;
        literalNext = true;
    }
    // The text is used up: only a trailing '*' may remain.
    while (*p == '*' && !literalNext && p[1] == '\0')
        ++p;
    return *p == '\0';
}

bool IsContainedPath(const char* path)
{
    if (!path || IsSeparator(path[0]))
        return false;
    if (path[0] != '\0' && path[1] == ':')
        return false;
    const char* segment = path;
    for (const char* p = path;; ++p) {
        if (*p == '\0' || IsSeparator(*p)) {
            if (p - segment == 2 && segment[0] == '.' && segment[1] == '.')
                return false;
            if (*p == '\0')
                return true;
            segment = p + 1;
        }
    }
}

} // namespace Engine
