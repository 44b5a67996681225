// Shared fixture of the file tests: a scratch folder per test, the log
// captured to a file of its own, and a clean file manager.
#pragma once

#include "engine/core/String.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace FilesTest {

class CFilesTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes bytes to a file under the scratch folder (folders created).
    std::filesystem::path WriteFile(const std::string& relative, const std::string& bytes);
    std::filesystem::path WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes);
    // The log lines written so far, without their time prefix.
    std::vector<std::string> LogLines() const;
    bool LogContains(const std::string& text) const;
    // The whole content of a file opened through the file manager.
    static std::string ReadAll(const Engine::CString& path);

    std::filesystem::path m_dir;
    std::filesystem::path m_logPath;
};

// Little-endian helpers for hand-made pack images.
void PutLE32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);

} // namespace FilesTest
