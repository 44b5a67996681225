// The minimum a match-three board loads, written by the engine's own
// writers into a scratch folder that the file manager serves as loose files
// (its settings restored afterwards): "lumo/game.elumo" with one emitter.
#pragma once

#include "engine/core/FileManager.h"
#include "particles/LumoBuild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace EngineTest {

// Gives a test a private folder with one particle file and points the global file manager at it
// for the object's lifetime. The constructor saves the manager's settings before changing them,
// and the destructor puts them back and deletes the folder. Create it inside a running test, one
// at a time: the folder is named after that test, so a second object would wipe the first one's
// files.
class CBoardFiles
{
public:
    CBoardFiles()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::path(::testing::TempDir()) /
            (std::string("board_files_") + info->test_suite_name() + "_" + info->name());
        // Clears what an interrupted earlier run of the same test may have left behind.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "lumo");
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        m_looseBefore = files.AreLooseFilesAllowed();
        m_baseBefore = files.GetBaseFolder();
        files.SetLooseFilesAllowed(true);
        files.SetBaseFolder(m_dir.string().c_str());

        LumoParticles::CLumoParticleLibrary library;
        LumoParticles::CLumoFile file(&library);
        auto sparks = LumoParticles::MakeEmitterDesc("match_sparks");
        sparks->layers.push_back(LumoParticles::MakeLayerDesc());
        LumoParticles::AddEmitter(file, std::move(sparks));
        const std::vector<uint8_t> bytes = LumoParticles::SaveLumoFile(file);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything loads it.
        std::ofstream(m_dir / "lumo" / "game.elumo", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ~CBoardFiles()
    {
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.SetLooseFilesAllowed(m_looseBefore);
        files.SetBaseFolder(m_baseBefore);
        // The overload with an error code is used because an exception must not leave a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    // A copy would delete the folder while the other object still uses it.
    CBoardFiles(const CBoardFiles&) = delete;
    CBoardFiles& operator=(const CBoardFiles&) = delete;

    void Remove(const std::string& name) const { std::filesystem::remove(m_dir / name); }
    // A file of the scratch folder, its folders made.
    void Write(const std::string& name, const std::string& text) const
    {
        std::filesystem::create_directories((m_dir / name).parent_path());
        std::ofstream(m_dir / name, std::ios::binary) << text;
    }

private:
    std::filesystem::path m_dir;
    bool m_looseBefore = false;
    Engine::CString m_baseBefore;
};

} // namespace EngineTest
