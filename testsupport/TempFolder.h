// A fresh folder of its own under the system's temporary folder for the
// length of a scope, removed with everything in it at the end: two runs of
// the same test at once (two suites, two build trees) never share one.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace EngineTest {

class CTempFolder
{
public:
    // The folder's name starts with the prefix; empty path when none could be made.
    explicit CTempFolder(const std::string& prefix = "engine-test")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        m_path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~CTempFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace EngineTest
