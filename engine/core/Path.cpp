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
    for (;;) {
        if (*pattern == '\0')
            return *text == '\0';
        if (*pattern == '*') {
            const char next = pattern[1];
            if (next == '\0')
                return true;
            for (const char* t = text; *t != '\0'; ++t) {
                if ((*t == next || next == '?') && MatchWildcard(t + 1, pattern + 2))
                    return true;
            }
            return false;
        }
        if (*text == '\0' || (*text != *pattern && *pattern != '?'))
            return false;
        ++text;
        ++pattern;
    }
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
