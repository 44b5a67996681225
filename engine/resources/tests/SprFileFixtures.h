// Sprite-file test fixtures: .spr files written by the engine's writer into
// a loose data folder of the test's own, over a renderer whose textures are
// recorded instead of made on a device.
#pragma once

#include "engine/core/FileManager.h"
#include "engine/resources/SprFileManager.h"
#include "engine/resources/SprFileWriter.h"
#include "testsupport/TextureRecordingRenderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace Engine::Graphics::Testing {

inline Resources::CBitmapIO::CImage SolidImage(int width, int height, uint32_t rgba)
{
    Resources::CBitmapIO::CImage image;
    image.m_width = width, image.m_height = height;
    image.m_data.resize(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < image.m_data.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            image.m_data[i + size_t(c)] = uint8_t(rgba >> (24 - 8 * c));
    return image;
}

// Four 32 x 32 frames: red, green, blue, yellow (RRGGBBAA).
inline std::vector<Resources::CBitmapIO::CImage> WalkFrames()
{
    return {SolidImage(32, 32, 0xFF0000FF), SolidImage(32, 32, 0x00FF00FF), SolidImage(32, 32, 0x0000FFFF),
            SolidImage(32, 32, 0xFFFF00FF)};
}

// A loose data folder of the test's own with the renderer's sprite-file
// manager installed; the file manager's settings come back afterwards.
class CSprFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = std::filesystem::path(::testing::TempDir()) /
            (std::string("sprfiles_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::create_directories(m_folder / "spr");
        CFileManager& files = CFileManager::GetInstance();
        m_oldLoose = files.AreLooseFilesAllowed();
        m_oldBase = files.GetBaseFolder();
        files.SetLooseFilesAllowed(true);
        files.SetBaseFolder(m_folder.string().c_str());
        InstallSprFileManager(graphics);
    }
    void TearDown() override
    {
        graphics.DropResourceManagers();
        CFileManager& files = CFileManager::GetInstance();
        files.SetLooseFilesAllowed(m_oldLoose);
        files.SetBaseFolder(m_oldBase);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    CSprFileManager& manager() { return *graphics.GetSprFileManager(); }
    std::string Path(const std::string& name) const { return (m_folder / name).string(); }
    void Write(const std::string& name, CSprFileWriter& writer) { ASSERT_TRUE(writer.Save(Path(name).c_str())); }
    // "walk": four frames at 10 frames per second, a bitmap each.
    void WriteWalk(const std::string& name, int flags = 0)
    {
        CSprFileWriter writer;
        writer.AddSprite("walk", WalkFrames())->m_frameRate = 10;
        writer.GetDocument().m_sprites[0]->m_flags = flags;
        Write(name, writer);
    }

    CTextureRecordingGraphics graphics;

private:
    std::filesystem::path m_folder;
    bool m_oldLoose = false;
    CString m_oldBase;
};

} // namespace Engine::Graphics::Testing
