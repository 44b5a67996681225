/*
 * Keeps text values in a sorted map that ignores ASCII case and converts them to and from
 * key=value lines. Load passes the whole file to LoadFromText, and Save hands the result of
 * SaveToText to WriteFileAtomically. Escape and Unescape keep a value with line breaks on one
 * line. Loaded and newly set pairs both go through SetValue, so the map holds only keys that the
 * line format can carry.
 */
#include "engine/platform/Registry.h"

#include "engine/platform/Ascii.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Paths.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace Engine::Platform {

namespace {

// A store of start-up values is a few hundred bytes; anything this large is
// not ours.
constexpr long kMaxFileSize = 1 << 20;

// The backslash is doubled so that a value really containing a backslash and an 'n' does not come
// back as a line feed.
std::string Escape(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        switch (ch) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += ch;
            break;
        }
    }
    return out;
}

// Unknown escapes keep their backslash, so a hand-edited path such as
// "C:\Games" survives.
std::string Unescape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The last character sees NUL as its successor, so a lone backslash at the end is kept.
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '\\' && (next == '\\' || next == 'n' || next == 'r')) {
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
            // Skips the second half of the pair; otherwise two backslashes followed by 'n' would
            // yield a backslash and a line feed instead of a backslash and an 'n'.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct SFileCloser
{
    void operator()(FILE* file) const { fclose(file); }
};

// The whole file, or false when it is unreadable or too large; a missing file
// reads as empty.
bool ReadSmallFile(const std::string& path, std::string& text)
{
    text.clear();
    std::unique_ptr<FILE, SFileCloser> file(fopen(path.c_str(), "rbe"));
    if (!file)
        return errno == ENOENT;
    char buffer[4096];
    while (size_t count = fread(buffer, 1, sizeof(buffer), file.get())) {
        // Tested before appending: exactly 1048576 bytes are accepted, one more is refused. The
        // text may then hold part of the file, which Load does not use.
        if (text.size() + count > size_t(kMaxFileSize))
            return false;
        text.append(buffer, count);
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    return !ferror(file.get());
}

} // namespace

bool CRegistry::SNoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    size_t count = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < count; ++i) {
        char ca = ToLowerAscii(a[i]);
        char cb = ToLowerAscii(b[i]);
        // Compared as unsigned, so bytes above 127 sort after ASCII whether or not char is signed.
        if (ca != cb)
            return (unsigned char)ca < (unsigned char)cb;
    }
    // With an equal common part the shorter key comes first. "Path" and "PATH" are neither less
    // than the other, so the map treats them as one key.
    return a.size() < b.size();
}

CRegistry::CRegistry(std::string filePath) : m_filePath(std::move(filePath)) {}

std::string CRegistry::GetDefaultPath(const std::string& company, const std::string& application)
{
    std::string folder = GetUserConfigFolder(company, application);
    // An empty folder stays empty, since the bare file name would point into the current folder.
    return folder.empty() ? std::string() : folder + "registry.ini";
}

bool CRegistry::IsValidKey(const std::string& key)
{
    // The length 4 keeps the NUL in the set, where the literal would otherwise end. '#' and ';'
    // are barred only in front, where the saved line would be skipped on reading.
    return !key.empty() && key.find_first_of(std::string("=\n\r\0", 4)) == std::string::npos && key[0] != '#' &&
        key[0] != ';';
}

bool CRegistry::Load()
{
    m_values.clear();
    std::string text;
    if (!ReadSmallFile(m_filePath, text))
        return false;
    LoadFromText(text);
    return true;
}

bool CRegistry::Save() const
{
    std::string text = SaveToText();
    return WriteFileAtomically(m_filePath, text.data(), text.size());
}

bool CRegistry::GetValue(const std::string& key, std::string& value) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return false;
    value = it->second;
    return true;
}

bool CRegistry::SetValue(const std::string& key, const std::string& value)
{
    if (!IsValidKey(key) || value.find('\0') != std::string::npos)
        return false;
    // Setting "path" when "Path" exists changes the value but keeps the stored spelling "Path".
    m_values[key] = value;
    return true;
}

bool CRegistry::RemoveValue(const std::string& key)
{
    return m_values.erase(key) != 0;
}

void CRegistry::LoadFromText(const std::string& text)
{
    m_values.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back(); // written on another system
        // The first '=' divides the line, so "a=b=c" gives key "a" and value "b=c".
        size_t equals = line.find('=');
        // Finding an '=' proves the line is not empty, so line[0] can be read after that test.
        if (equals == std::string::npos || line[0] == '#' || line[0] == ';')
            continue;
        std::string key = line.substr(0, equals);
        std::string value = Unescape(line.substr(equals + 1));
        // When a key occurs twice, the later line wins.
        SetValue(key, value); // an invalid key or a NUL is skipped
    }
}

std::string CRegistry::SaveToText() const
{
    std::string text;
    // Comments and skipped lines never enter the map, so loading and saving a file drops them.
    for (const auto& [key, value] : m_values)
        text += key + "=" + Escape(value) + "\n";
    return text;
}

} // namespace Engine::Platform
