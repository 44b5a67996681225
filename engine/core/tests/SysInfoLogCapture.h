// Sends the log to a file of the running test and reads its lines back
// without the time prefix.
#pragma once

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

class SysInfoLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ctest runs tests in parallel processes: one file per test.
        m_path = ::testing::TempDir() + "engine_sysinfo_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
        Engine::CLog& log = Engine::CLog::GetInstance();
        log.SetCloseAfterWrite(false);
        log.SetPath(m_path.c_str());
        ASSERT_TRUE(log.Open(false));
    }
    void TearDown() override
    {
        Engine::CLog::GetInstance().Close();
        std::remove(m_path.c_str());
    }

    // Each line without its "[hh:mm:ss] " prefix.
    std::vector<std::string> ReadLines()
    {
        Engine::CLog::GetInstance().Close();
        std::ifstream in(m_path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.size() >= 11 ? line.substr(11) : line);
        return lines;
    }

    std::string m_path;
};
