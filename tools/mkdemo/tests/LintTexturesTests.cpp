// The lint's texture check: what each renderer allocates for a sprite
// file's bitmaps, and the bitmaps and pieces it refuses, each line naming
// the file and the sprite; and the same through a whole lint of a pack.
#include "engine/core/PakWriter.h"
#include "engine/resources/SprFileWriter.h"
#include "tools/mkdemo/Lint.h"
#include "tools/mkdemo/LintRules.h"
#include "tools/mkdemo/tests/WhiteImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Engine::Graphics::CSprFileWriter;
using Engine::Resources::CBitmapIO;

using MkDemoTests::WhiteImage;

// Every bitmap's size as the writer holds it.
std::vector<std::pair<int, int>> Sizes(CSprFileWriter& writer)
{
    // Packing comes before the sizes are read: in the "packed" case both frames end up in one
    // shared bitmap, whose size differs from either frame's.
    writer.PackSprites();
    std::vector<std::pair<int, int>> sizes;
    for (int i = 0; i < writer.GetDocument().GetBitmapCount(); ++i)
        sizes.emplace_back(writer.GetDocument().GetBitmap(i)->m_width, writer.GetDocument().GetBitmap(i)->m_height);
    return sizes;
}

// True when the text occurs anywhere within at least one line, so an expected text may leave out a
// line's tail.
bool Has(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST(LintTextures, EachRendererAllocatesItsOwnShapeAndOnlySquarePowersOfTwoPass)
{
    struct SCase
    {
        const char* name;
        std::vector<std::pair<int, int>> frames; // one sprite "s", one bitmap per frame
        bool packed;
        // Totals in pixels over the file's bitmaps, as each renderer would allocate them.
        int64_t openGL, direct3D, software;
        std::vector<std::string> problems;
    };
    // For 300x100, OpenGL rounds each side up to a power of two (512x128), Direct3D 8 takes a
    // square of the larger (512x512) and software keeps 30000 pixels. 64x16 is already fine for
    // OpenGL, yet it is reported because Direct3D 8 makes it 64x64. The packed frames of 100x60
    // and 30x30 share one 128x128 bitmap, which needs no resampling.
    const std::vector<SCase> cases = {
        {"packed", {{100, 60}, {30, 30}}, true, 128 * 128, 128 * 128, 128 * 128, {}},
        {"square", {{64, 64}}, false, 64 * 64, 64 * 64, 64 * 64, {}},
        {"odd",
         {{300, 100}},
         false,
         512 * 128,
         512 * 512,
         300 * 100,
         {"f.spr: bitmap 0 (300x100) (sprite \"s\") would be resampled: OpenGL makes 512x128, Direct3D 8 512x512"}},
        {"wide power of two",
         {{64, 16}},
         false,
         64 * 16,
         64 * 64,
         64 * 16,
         {"f.spr: bitmap 0 (64x16) (sprite \"s\") would be resampled: OpenGL makes 64x16, Direct3D 8 64x64"}},
    };
    for (const SCase& c : cases) {
        CSprFileWriter writer;
        std::vector<CBitmapIO::CImage> frames;
        for (const auto& [w, h] : c.frames)
            frames.push_back(WhiteImage(w, h));
        if (c.packed)
            writer.AddPackedSprite("s", frames);
        else
            writer.AddSprite("s", frames);
        // A fresh count for each case, so no totals carry over from the one before.
        Demo::STextureUse use;
        const std::vector<std::string> problems =
            Demo::CheckSpriteTextures("f.spr", writer.GetDocument(), Sizes(writer), Demo::kLintMaxTexture, use);
        EXPECT_EQ(use.openGL, c.openGL) << c.name;
        EXPECT_EQ(use.direct3D, c.direct3D) << c.name;
        EXPECT_EQ(use.software, c.software) << c.name;
        // Holds because the cases expect no problems but resampled bitmaps, one line for each.
        EXPECT_EQ(use.resampled, int(c.problems.size())) << c.name;
        // Stops the test on a differing count, so the loop below only reads problems[0] when there
        // is one.
        ASSERT_EQ(problems.size(), c.problems.size()) << c.name << ": " << (problems.empty() ? "" : problems[0]);
        for (const std::string& problem : c.problems)
            EXPECT_TRUE(Has(problems, problem)) << c.name << ": " << problems[0];
    }
}

TEST(LintTextures, PiecesOutsideTheirBitmapAndTooLargeBitmapsAreRefusedByName)
{
    CSprFileWriter writer;
    writer.AddSprite("fine", {WhiteImage(16, 16)});
    // Bitmaps are numbered across the sprites: "fine" has 0, the two frames here have 1 and 2.
    AnimSDK::CSprAnimation* bad = writer.AddSprite("bad", {WhiteImage(16, 16), WhiteImage(16, 16)});
    CSprFrame& beyond = bad->m_frames[0]->m_pieces[0];
    beyond.m_right = 17; // one past the bitmap
    CSprFrame& missing = bad->m_frames[1]->AddPiece();
    // The box would fit a 16x16 bitmap, so only the number 9 is wrong. The piece is complete
    // before the next AddPiece on this frame, so nothing relies on the reference outliving that
    // call.
    missing.m_bitmap = 9, missing.m_right = 4, missing.m_bottom = 4;
    CSprFrame& wrapped = bad->m_frames[1]->AddPiece(); // right - left overflows 32 bits
    // The width is 4294967295, which wraps to -1 in 32 bits and would pass a plain "width at most
    // 16" test. The lowest int is written as a subtraction because 2147483648 does not fit an int
    // literal.
    wrapped.m_bitmap = 0, wrapped.m_left = -2147483647 - 1, wrapped.m_right = 2147483647, wrapped.m_bottom = 1;
    std::vector<std::pair<int, int>> sizes = Sizes(writer);
    // The check takes the sizes apart from the document, so the large bitmap needs no 64 MiB of
    // real pixels.
    sizes[2] = {4096, 4096}; // as decoded: larger than the largest texture
    Demo::STextureUse use;
    const std::vector<std::string> problems =
        Demo::CheckSpriteTextures("spr/x.spr", writer.GetDocument(), sizes, Demo::kLintMaxTexture, use);
    EXPECT_TRUE(
        Has(problems, "spr/x.spr: sprite \"bad\" frame 0 piece 0 (0,0 to 17,16) does not fit bitmap 1 (16x16)"));
    EXPECT_TRUE(Has(problems, "spr/x.spr: sprite \"bad\" frame 1 piece 1 names bitmap 9 of 3"));
    EXPECT_TRUE(Has(problems,
                    "spr/x.spr: sprite \"bad\" frame 1 piece 2 (-2147483648,0 to 2147483647,1) does not "
                    "fit bitmap 0 (16x16)"));
    EXPECT_TRUE(Has(problems,
                    "spr/x.spr: bitmap 2 (4096x4096) (sprite \"bad\") is larger than the largest texture, "
                    "2048x2048"));
    EXPECT_FALSE(Has(problems, "\"fine\""));
}

// A pack whose sprite file holds a resampled bitmap and a piece beyond its
// bitmap: the whole lint fails and names both, and counts the bitmap.
TEST(LintTextures, TheWholeLintFailsOnABadSpriteFileOfAPack)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "lint_textures";
    std::filesystem::create_directories(folder);
    const std::string pack = (folder / "bad.pak").string();
    CSprFileWriter bad;
    AnimSDK::CSprAnimation* sprite = bad.AddSprite("banner", {WhiteImage(300, 100)});
    // One row past the bitmap's 100.
    sprite->m_frames[0]->m_pieces[0].m_bottom = 101;
    CSprFileWriter good;
    good.AddPackedSprite("icon", {WhiteImage(20, 20)});
    Engine::CPakWriter writer;
    // Stored after the piece is changed, so the pack carries the bad box. Both vectors outlive
    // Save.
    const std::vector<uint8_t> badBytes = bad.Store(), goodBytes = good.Store();
    ASSERT_TRUE(writer.AddFile("spr/bad.spr", badBytes.data(), badBytes.size()));
    ASSERT_TRUE(writer.AddFile("spr/good.spr", goodBytes.data(), goodBytes.size()));
    ASSERT_TRUE(writer.Save(pack.c_str()));

    Demo::SLintOptions options;
    options.pack = pack;
    // The sprite files are still checked with this set, as the expectations below show.
    options.screensOnly = true;
    const Demo::SLintReport report = Demo::RunLint(options);
    EXPECT_TRUE(Has(report.problems, "spr/bad.spr: bitmap 0 (300x100) (sprite \"banner\") would be resampled"));
    EXPECT_TRUE(Has(report.problems,
                    "spr/bad.spr: sprite \"banner\" frame 0 piece 0 (0,0 to 300,101) does not fit "
                    "bitmap 0 (300x100)"));
    EXPECT_FALSE(Has(report.problems, "spr/good.spr: bitmap"));
    // 512x128, 512x512 and 300x100 pixels.
    EXPECT_TRUE(Has(report.details,
                    "spr/bad.spr bitmaps=1 texture pixels OpenGL=65536 Direct3D8=262144 "
                    "software=30000"));
    // One bitmap from each file, only the banner's resampled. The spaces around the text keep a
    // count such as 10 from matching.
    EXPECT_TRUE(Has({report.summary}, " bitmaps=2 resampled=1 ")) << report.summary;
    // With an error code, remove_all reports a failed cleanup there instead of throwing, so it
    // cannot fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace
