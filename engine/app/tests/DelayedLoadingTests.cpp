/*
 * Checks that sprite files requested with delayed loading have their textures after one run of the
 * application's delayed loaders, and that a second run makes no more. A two-frame sprite is
 * written to a scratch folder, which becomes the file manager's base folder for the test. The
 * loader application borrows a recording renderer whose texture list is the evidence.
 */
#include "engine/app/StdApplication.h"
#include "engine/core/FileManager.h"
#include "engine/resources/SprFileManager.h"
#include "engine/resources/SprFileWriter.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TextureRecordingRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Engine;
using namespace Engine::Graphics;

namespace {

class CLoaderApp : public CStdApplication
{
public:
    explicit CLoaderApp(CGraphics* graphics) { m_graphics = graphics; }
    // The renderer is a local of the test, so the pointer is dropped before the base destructor
    // runs.
    ~CLoaderApp() override { m_graphics = nullptr; }
};

} // namespace

TEST(AppDelayedLoading, SpriteFilesLoadedDelayedGetTheirTexturesFromTheFrame)
{
    const EngineTest::CTempFolder scratch("app-delayed-loading");
    ASSERT_FALSE(scratch.Path().empty());
    const std::filesystem::path folder = scratch.Path();
    Resources::CBitmapIO::CImage image;
    image.m_width = image.m_height = 4;
    // 4 x 4 pixels of 4 bytes each make 64.
    image.m_data.assign(64, 0xFF);
    CSprFileWriter writer;
    writer.AddSprite("s", {image, image});
    ASSERT_TRUE(writer.Save((folder / "a.spr").string().c_str()));
    CFileManager& files = CFileManager::GetInstance();
    const bool oldLoose = files.AreLooseFilesAllowed();
    const CString oldBase = files.GetBaseFolder();
    files.SetLooseFilesAllowed(true);
    files.SetBaseFolder(folder.string().c_str());
    {
        Testing::CTextureRecordingGraphics graphics;
        InstallSprFileManager(graphics);
        ref_ptr<CSprFile> file = graphics.GetSprFileManager()->LoadSprFile("a.spr", true);
        CLoaderApp app(&graphics);
        app.ProcessDelayedLoaders(0.0, false, false);
        EXPECT_EQ(graphics.textures.size(), 2u);
        EXPECT_NE(file->GetSpriteTexture(1), nullptr);
        app.ProcessDelayedLoaders(0.0, false, false);
        EXPECT_EQ(graphics.textures.size(), 2u) << "nothing left to do";
        graphics.GetSprFileManager()->ReleaseObject(file);
    }
    // The file manager is shared by the whole process.
    files.SetLooseFilesAllowed(oldLoose);
    files.SetBaseFolder(oldBase);
}
