// Shared by the sound tests: a scratch folder the file manager reads loose
// sounds from (restored afterwards), and WAV and Ogg fixtures written there
// by the engine's own writers.
#pragma once

#include "engine/core/FileManager.h"
#include "engine/sound/SoundWriters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace SoundTest {

class CSoundFilesTest : public ::testing::Test
{
protected:
    CSoundFilesTest()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite and test name give each test its own folder, so tests run in parallel do not touch
        // each other's files.
        m_dir = std::filesystem::path(::testing::TempDir()) /
            (std::string("engine_sound_") + info->test_suite_name() + "_" + info->name());
        // Clears what an aborted earlier run may have left.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        // The file manager is shared by the whole process, so its settings are saved before they
        // are changed.
        m_looseBefore = files.AreLooseFilesAllowed();
        m_baseBefore = files.GetBaseFolder();
        files.SetLooseFilesAllowed(true);
        files.SetBaseFolder(m_dir.string().c_str());
    }
    // Runs after the destructor of a derived fixture, so the driver is already shut down when the
    // files go.
    ~CSoundFilesTest() override
    {
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.SetLooseFilesAllowed(m_looseBefore);
        files.SetBaseFolder(m_baseBefore);
        std::error_code ignored;
        // The overload with an error code does not throw on a failed removal, which inside a
        // destructor would end the process.
        std::filesystem::remove_all(m_dir, ignored);
    }

    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        // The temporary stream closes at the end of the statement, so the file is complete on
        // return.
        std::ofstream(m_dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Distinct, never-silent 16-bit samples.
    static std::vector<int16_t> Tone(uint32_t samples)
    {
        std::vector<int16_t> pcm(samples);
        // Stays between -7000 and 9006, inside 16 bits, and starts at 1000 rather than 0.
        for (uint32_t i = 0; i < samples; ++i)
            pcm[i] = int16_t(8000.0 * std::sin(i * 0.05) + 1000 + int(i % 7));
        return pcm;
    }

    // A 16-bit WAV of the tone; returns its samples.
    std::vector<int16_t> WriteToneWav(const std::string& name, int32_t rate, int32_t channels, uint32_t frames) const
    {
        std::vector<int16_t> pcm = Tone(frames * uint32_t(channels));
        // The size is in bytes, two per sample.
        WriteFile(name, Engine::Sound::WriteWav(rate, channels, 16, pcm.data(), uint32_t(pcm.size() * 2)));
        return pcm;
    }

    std::filesystem::path m_dir;

private:
    bool m_looseBefore = false;
    Engine::CString m_baseBefore;
};

} // namespace SoundTest
