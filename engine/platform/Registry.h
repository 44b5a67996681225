// The small per-user store that stands in for the Windows registry: named
// text values (such as "StartupPath") in a key=value file in the user's
// config folder, replaced atomically on every save.
//
// File format, one value per line: "key=value". Keys are compared without
// regard to ASCII case and may not contain '=', a line break or a NUL, nor be
// empty. Values may hold any bytes but NUL; a backslash, line feed and
// carriage return are written as "\\", "\n" and "\r". Blank lines, lines
// starting with '#' or ';' and lines without '=' are skipped when reading.
#pragma once

#include <map>
#include <string>

namespace Engine::Platform {

class CRegistry
{
public:
    // The file this object reads and writes; nothing is read yet.
    explicit CRegistry(std::string filePath);

    // "<config folder>/registry.ini" for the given company and application,
    // creating the folder; empty when there is no usable config folder.
    static std::string GetDefaultPath(const std::string& company, const std::string& application);

    // Replaces the values in memory with the file's. A missing file is an
    // empty store (true). False when the file exists but cannot be read or is
    // implausibly large; the values are then empty, and the caller should not
    // Save over a file it could not read.
    [[nodiscard]] bool Load();
    // Writes every value atomically (see WriteFileAtomically).
    [[nodiscard]] bool Save() const;

    // False when the key is absent.
    bool GetValue(const std::string& key, std::string& value) const;
    // False, and nothing stored, for a key that is not allowed or a value
    // holding a NUL.
    bool SetValue(const std::string& key, const std::string& value);
    bool RemoveValue(const std::string& key);

    // The file's text form, without touching the file: Load and Save are
    // these plus reading and writing.
    void LoadFromText(const std::string& text);
    std::string SaveToText() const;

    const std::string& GetFilePath() const { return m_filePath; }
    // Visits every value in key order (ASCII case ignored).
    template <class F> void ForEachValue(F visit) const
    {
        for (const auto& [key, value] : m_values)
            visit(key, value);
    }

    static bool IsValidKey(const std::string& key);

private:
    struct SNoCaseLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    std::string m_filePath;
    std::map<std::string, std::string, SNoCaseLess> m_values;
};

} // namespace Engine::Platform
