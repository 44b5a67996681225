// Test support shared by every module's tests: sends the engine log to a
// file of the running test and reads its lines back without their time
// prefix, so tests can check exact log texts.
#pragma once

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace EngineTest {

class CLogCapture
{
public:
    CLogCapture()
    {
        // ctest runs every test in a process of its own: one file per test,
        // and per process, for the same test of another build tree may run
        // at the same moment.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = ::testing::TempDir() + "engine_log_" + info->test_suite_name() + "_" + info->name() + "_" +
            std::to_string(getpid()) + ".log";
        Engine::CLog& log = Engine::CLog::GetInstance();
        log.SetCloseAfterWrite(false);
        log.SetPath(m_path.c_str());
        log.Open(false);
    }
    ~CLogCapture()
    {
        Engine::CLog::GetInstance().Close();
        std::remove(m_path.c_str());
    }

    std::vector<std::string> Lines() const
    {
        std::ifstream in(m_path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.size() >= 11 ? line.substr(11) : line); // "[hh:mm:ss] "
        return lines;
    }

    // Closes the log first, so that everything written is on disk.
    std::vector<std::string> CloseAndReadLines() const
    {
        Engine::CLog::GetInstance().Close();
        return Lines();
    }

    int Count(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : Lines())
            count += line == text ? 1 : 0;
        return count;
    }

private:
    std::string m_path;
};

// A log captured for each test of a fixture.
class CLogTest : public ::testing::Test
{
protected:
    std::vector<std::string> ReadLines() const { return m_log.CloseAndReadLines(); }

    CLogCapture m_log;
};

} // namespace EngineTest
