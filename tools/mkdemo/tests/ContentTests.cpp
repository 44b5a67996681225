// The demo's sprite sheets as the game loads them: each picture is held
// once, by its texture, and read again from the file when a reset loses the
// textures.
#include "engine/graphics/TextureManager.h"
#include "engine/resources/tests/SprFileFixtures.h"
#include "tools/mkdemo/Content.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace Engine;
using namespace Engine::Graphics;
using namespace Engine::Graphics::Testing;

// Adds nothing to the sprite file fixture; it only gives these tests a suite name of their own.
class DemoSheets : public CSprFileTest
{};

TEST_F(DemoSheets, PicturesAreFreedAtUploadAndReadAgainForTexturesAResetLost)
{
    Demo::SBuildOptions options;
    Demo::CContent content(options);
    {
        Demo::CSpriteSheet sheet(content, "spr/demo.spr");
        sheet.Add("plate", {SolidImage(40, 20, 0x204060FF)});
        sheet.AddAtlas("glyphs", {SolidImage(8, 10, 0xFFFFFFFF), SolidImage(6, 10, 0xFFFFFF80)});
        sheet.Finish();
    }
    {
        // The sheet's bytes are written to a real file, which the manager can open now and again
        // after the reset. The stream is a temporary, so the file is complete and closed at the
        // end of this statement.
        const std::vector<uint8_t>& bytes = content.Files().at("spr/demo.spr");
        std::ofstream(Path("spr/demo.spr"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ref_ptr<CSprFile> file = manager().LoadSprFile("spr/demo.spr", false);
    const auto& bitmaps = file->GetBitmapEntries();
    // Without this an empty file would let both loops below pass without checking a bitmap.
    ASSERT_FALSE(bitmaps.empty());
    for (const auto& bitmap : bitmaps) {
        EXPECT_TRUE(bitmap->texture.IsValid());
        EXPECT_TRUE(bitmap->image->IsEmpty()) << "bitmap " << bitmap->index << " is held beside its texture";
    }

    // Setting the current mode again is enough to force the reset. Each texture then counts two
    // uploads, one from loading and one after the reset, and the image read for the second must
    // have been freed again.
    ASSERT_TRUE(graphics.ChangeVideoMode(graphics.GetVideoMode()));
    for (const auto& bitmap : bitmaps) {
        auto* texture = static_cast<CFakeHardwareTexture*>(bitmap->texture->GetHardwareTexture());
        EXPECT_FALSE(texture->lost) << "bitmap " << bitmap->index;
        EXPECT_EQ(texture->uploads, 2) << "bitmap " << bitmap->index;
        EXPECT_TRUE(bitmap->image->IsEmpty()) << "bitmap " << bitmap->index;
    }
}

} // namespace
