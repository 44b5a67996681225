/*
 * Gives each file test its own scratch folder, points the shared log at a file in that folder and
 * resets the shared file manager. Both singletons outlive a test, so SetUp clears mounts,
 * loose-file access and base folder before the test body runs, and TearDown unmounts and closes
 * the log before the folder is deleted. LogLines and LogContains read the log back from disk,
 * while ReadAll goes through the file manager's lookup.
 */
#include "engine/core/tests/FilesTestSupport.h"

#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace FilesTest {

void CFilesTest::SetUp()
{
    // ctest runs tests in parallel processes: one folder per test.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir =
        fs::path(::testing::TempDir()) / (std::string("engine_files_") + info->test_suite_name() + "_" + info->name());
    // An interrupted run may have left files under the same name.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_logPath = m_dir / "test.log";
    Engine::CLog& log = Engine::CLog::GetInstance();
    log.SetCloseAfterWrite(false);
    log.SetPath(m_logPath.c_str());
    ASSERT_TRUE(log.Open(false));
    Engine::CFileManager& manager = Engine::CFileManager::GetInstance();
    manager.UnmountAll();
    manager.SetLooseFilesAllowed(false);
    manager.SetBaseFolder(Engine::CString());
}

void CFilesTest::TearDown()
{
    Engine::CFileManager::GetInstance().UnmountAll();
    Engine::CLog::GetInstance().Close();
    Engine::CLog::GetInstance().SetPath(Engine::CString());
    std::error_code error;
    // The error_code overload does not throw, so a failed delete can't fail the test.
    fs::remove_all(m_dir, error);
}

fs::path CFilesTest::WriteFile(const std::string& relative, const std::string& bytes)
{
    const fs::path path = m_dir / relative;
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

fs::path CFilesTest::WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes)
{
    return WriteFile(relative, std::string(bytes.begin(), bytes.end()));
}

std::vector<std::string> CFilesTest::LogLines() const
{
    std::ifstream in(m_logPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // "[hh:mm:ss] " then the indentation of open blocks.
        size_t start = line.size() >= 11 ? 11 : 0;
        while (start < line.size() && line[start] == ' ')
            ++start;
        lines.push_back(line.substr(start));
    }
    return lines;
}

bool CFilesTest::LogContains(const std::string& text) const
{
    for (const std::string& line : LogLines()) {
        if (line == text)
            return true;
    }
    return false;
}

std::string CFilesTest::ReadAll(const Engine::CString& path)
{
    Engine::CFile file;
    if (!file.Open(path))
        return "<missing>";
    std::string bytes(size_t(file.GetSize()), '\0');
    const int32_t done = file.Read(bytes.data(), int32_t(bytes.size()));
    // A short read shortens the string and a negative result becomes an empty one.
    bytes.resize(size_t(done > 0 ? done : 0));
    return bytes;
}

void PutLE32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    // Lowest byte first: 0x00010002 is stored as 02 00 01 00.
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

} // namespace FilesTest
