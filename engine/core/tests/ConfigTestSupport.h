// Shared pieces of the config tests: a game-like profile with a field of its
// own, a factory making it, and a per-test scratch folder.
#pragma once

#include "engine/core/Archive.h"
#include "engine/core/ConfigFactory.h"
#include "engine/core/StdGameConfigFile.h"
#include "engine/core/StdGamePlayerProfile.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace EngineTest {

// Like the game's profile: the engine's name first, then its own data.
class CTestProfile : public Engine::CStdGamePlayerProfile
{
public:
    int32_t m_level = 0;
    uint32_t m_seenVersion = 0;

    void Serialize(Engine::CArchive& archive, uint32_t version) override
    {
        CStdGamePlayerProfile::Serialize(archive, version);
        archive.Serialize(m_level);
        m_seenVersion = version;
    }
};

class CTestFactory : public Engine::IConfigFactory
{
public:
    explicit CTestFactory(uint32_t version = 0x11000) : m_version(version) {}

    Engine::CStdGameConfigFile* CreateConfigFile() override
    {
        auto* config = new Engine::CStdGameConfigFile(0xFDFDFDFD, m_version);
        config->SetGroup1Volume(0.4f); // as the game's own config does
        return config;
    }
    Engine::CStdGamePlayerProfile* CreatePlayerProfile() override { return new CTestProfile; }

    uint32_t m_version;
};

// A folder of the running test, removed afterwards.
class CScratchFolder
{
public:
    // A folder of its own: the same test of another build tree running at
    // the same moment never writes into it.
    CScratchFolder() : m_folder("xmlcfg"), m_path(m_folder.Path()) {}

    std::string File(const std::string& name) const { return (m_path / name).string(); }

    static std::vector<uint8_t> Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void Write(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

private:
    CTempFolder m_folder;
    std::filesystem::path m_path;
};

} // namespace EngineTest
