// Frames laid out in square power-of-two bitmaps: the pieces of every
// frame cover it exactly once, every piece keeps a border that filtering
// may read, the bitmaps stay mostly used, and a file written that way
// draws the same pictures through the engine's reader.
#include "engine/resources/SprPacker.h"
#include "engine/resources/tests/SprFileFixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Engine;
using namespace Engine::Graphics;
using namespace Engine::Graphics::Testing;
using Engine::Resources::CBitmapIO;

namespace {

// A picture whose every pixel tells where it is.
CBitmapIO::CImage Numbered(int width, int height, int seed)
{
    CBitmapIO::CImage image;
    image.m_width = width, image.m_height = height;
    image.m_data.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Red and green hold x and y modulo 256, blue the seed, and alpha the higher parts
            // plus 1, so alpha is not zero at the sizes used here. Pixel (799, 599) becomes 31,
            // 87, seed and 3 + 16 * 2 + 1 = 36, which differs from the other pixels of the
            // picture.
            uint8_t* p = &image.m_data[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(seed), p[3] = uint8_t(x / 256 + 16 * (y / 256) + 1);
        }
    return image;
}

uint32_t PixelOf(const CBitmapIO::CImage& image, int x, int y)
{
    // Puts the first byte lowest, the same order as the engine's pixels, so that the results can
    // be compared directly with those of a loaded bitmap.
    const uint8_t* p = &image.m_data[(size_t(y) * size_t(image.m_width) + size_t(x)) * 4];
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The frame sets of the cases: sizes and whether they may be cut.
struct SCase
{
    const char* name;
    std::vector<SSprFrameSize> frames;
    SSprPackOptions options;
};

std::vector<SSprFrameSize> Many(int count, int width, int height, bool mayCut = true)
{
    return std::vector<SSprFrameSize>(size_t(count), SSprFrameSize{width, height, mayCut});
}

std::vector<SSprFrameSize> Join(std::vector<std::vector<SSprFrameSize>> parts)
{
    std::vector<SSprFrameSize> all;
    for (auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Large frames cut where that fills the bitmaps.
SSprPackOptions Cutting(int maxSide = 1024)
{
    // The parameter changes the largest bitmap side and leaves the limit from which frames may be
    // cut at 512. With maxSide 64 or 256 a smaller frame can still be cut, because it does not
    // fit.
    SSprPackOptions options;
    options.maxSide = maxSide;
    options.cutSide = 512;
    return options;
}

std::vector<SCase> Cases()
{
    // Some sets are there for their edges. A frame of 1024 by 768 needs 1026 pixels with its
    // borders, so it must be cut even though it asks not to be. The frames of width 0 have no
    // pixels to cover.
    return {
        {"one tiny frame", Many(1, 1, 1), {}},
        {"screens and icons", Join({Many(8, 800, 600), Many(100, 56, 56), Many(3, 448, 448)}), Cutting()},
        {"screens kept whole", Join({Many(8, 800, 600), Many(100, 56, 56), Many(3, 448, 448)}), {}},
        {"larger than the largest bitmap", Join({Many(1, 1024, 768, false), Many(1, 3000, 20, false)}), Cutting()},
        {"glyph-like strips", Join({Many(300, 17, 33, false), Many(20, 40, 41, false)}), {}},
        {"odd sizes", Join({Many(5, 513, 129), Many(7, 130, 700), Many(1, 2, 900), Many(2, 0, 10)}), Cutting()},
        {"small bitmaps", Join({Many(3, 600, 300), Many(40, 30, 30)}), Cutting(256)},
    };
}

TEST(SprPacker, PiecesCoverEachFrameOnceInSquarePowerOfTwoBitmaps)
{
    for (const SCase& c : Cases()) {
        const SSprPackLayout layout = PackFrames(c.frames, c.options);
        ASSERT_EQ(layout.pieces.size(), c.frames.size()) << c.name;
        // A power of two has a single bit set, so side & (side - 1) is 0: 64 & 63 gives 0, while
        // 96 & 95 gives 64.
        for (int side : layout.sides)
            EXPECT_TRUE(side > 0 && side <= c.options.maxSide && (side & (side - 1)) == 0) << c.name << " " << side;
        // Each piece with its border inside its bitmap, borders never shared.
        std::vector<std::vector<uint8_t>> taken;
        for (int side : layout.sides)
            taken.emplace_back(size_t(side) * size_t(side), 0);
        for (size_t f = 0; f < c.frames.size(); ++f) {
            const SSprFrameSize& frame = c.frames[f];
            // One counter for each pixel of the frame. Sizes below 0 are taken as 0, so the vector
            // is not given a huge length.
            std::vector<uint8_t> covered(size_t(std::max(frame.width, 0)) * size_t(std::max(frame.height, 0)), 0);
            // A piece needs one border pixel on either side, hence the 2. A frame beyond that
            // limit may be cut whatever its flag or the cutting limit says.
            const bool large = frame.width + 2 > c.options.maxSide || frame.height + 2 > c.options.maxSide;
            if ((!frame.mayCut || std::max(frame.width, frame.height) < c.options.cutSide) && !large) {
                EXPECT_LE(layout.pieces[f].size(), 1u) << c.name << " frame " << f << " was cut";
            }
            for (const SSprPackedPiece& p : layout.pieces[f]) {
                ASSERT_LT(size_t(p.bitmap), layout.sides.size());
                const int side = layout.sides[size_t(p.bitmap)];
                // Checked with ASSERT before the loops, since the coordinates are used as indexes
                // into the bitmap's counters.
                ASSERT_TRUE(p.left >= 1 && p.top >= 1 && p.left + p.width + 1 <= side && p.top + p.height + 1 <= side)
                    << c.name;
                // Walks the piece and the border pixel around it. The increment sits inside the
                // assertion: the first cell to claim a pixel finds 0, and a second one finds 1 and
                // fails.
                for (int y = p.top - 1; y <= p.top + p.height; ++y)
                    for (int x = p.left - 1; x <= p.left + p.width; ++x)
                        ASSERT_EQ(taken[size_t(p.bitmap)][size_t(y) * size_t(side) + size_t(x)]++, 0)
                            << c.name << ": two cells share bitmap " << p.bitmap << " pixel " << x << "," << y;
                // A piece outside its frame would write beyond the counters, so this too has to
                // stop the test and not merely report.
                ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.width <= frame.width && p.y + p.height <= frame.height);
                for (int y = p.y; y < p.y + p.height; ++y)
                    for (int x = p.x; x < p.x + p.width; ++x)
                        ++covered[size_t(y) * size_t(frame.width) + size_t(x)];
            }
            // A count of 0 is a hole in the frame and 2 is a pixel drawn twice, which would show
            // in a translucent picture.
            for (uint8_t count : covered)
                ASSERT_EQ(count, 1) << c.name << " frame " << f;
        }
    }
}

TEST(SprPacker, BitmapsStayMostlyUsed)
{
    // What the demo content holds: screens, story pictures, icons, glyphs.
    const std::vector<SSprFrameSize> frames =
        Join({Many(8, 800, 600), Many(15, 680, 340), Many(2, 1024, 768), Many(311, 56, 56), Many(100, 40, 68),
              Many(319, 18, 30, false), Many(16, 160, 250), Many(1, 380, 380)});
    // The limit of a quarter unused has to hold with the default options as well as with large
    // frames cut.
    for (const SSprPackOptions& options : {SSprPackOptions(), Cutting()}) {
        const SSprPackLayout layout = PackFrames(frames, options);
        EXPECT_LT(double(layout.UnusedPixels()) / double(layout.TotalPixels()), 0.25)
            << layout.UnusedPixels() << " of " << layout.TotalPixels() << " cutting from " << options.cutSide;
    }
    const SSprPackLayout layout = PackFrames(frames, Cutting());
    // The same frames always give the same layout (the pack is reproducible).
    const SSprPackLayout again = PackFrames(frames, Cutting());
    EXPECT_EQ(again.sides, layout.sides);
    for (size_t f = 0; f < frames.size(); ++f)
        for (size_t p = 0; p < layout.pieces[f].size(); ++p) {
            EXPECT_EQ(again.pieces[f][p].left, layout.pieces[f][p].left);
            EXPECT_EQ(again.pieces[f][p].top, layout.pieces[f][p].top);
        }
}

TEST(SprPacker, BordersHoldTheNeighboursOfACutAndRepeatTheFramesEdges)
{
    // A side of 64 leaves 62 pixels between the borders, so the frame of 100 by 40 has to be cut,
    // while the one of 20 by 20 fits whole.
    SSprPackOptions options = Cutting(64);
    options.minPiece = 8;
    const CBitmapIO::CImage big = Numbered(100, 40, 1), small = Numbered(20, 20, 2);
    const SSprPackLayout layout = PackFrames({{100, 40, true}, {20, 20, true}}, options);
    ASSERT_GT(layout.pieces[0].size(), 1u) << "wider than a bitmap: cut";
    // The pictures are passed as pointers in the order of the frames given to PackFrames, since
    // the layout refers to them by that index.
    const std::vector<CBitmapIO::CImage> bitmaps = PaintPackedBitmaps(layout, {&big, &small});
    ASSERT_EQ(bitmaps.size(), layout.sides.size());
    for (size_t f = 0; f < 2; ++f) {
        const CBitmapIO::CImage& frame = f == 0 ? big : small;
        for (const SSprPackedPiece& p : layout.pieces[f])
            for (int y = -1; y <= p.height; ++y)
                for (int x = -1; x <= p.width; ++x) {
                    // A border pixel shows the frame's pixel beyond the piece,
                    // or the frame's edge pixel where the frame ends.
                    const int fx = std::clamp(p.x + x, 0, frame.m_width - 1);
                    const int fy = std::clamp(p.y + y, 0, frame.m_height - 1);
                    // For a piece covering columns 0 to 49 of the wide frame, offset -1 is clamped
                    // to column 0 and repeats the edge. Offset 50 reads column 50, the first pixel
                    // of the neighbour, so filtering across the cut sees the same colours on both
                    // sides.
                    ASSERT_EQ(PixelOf(bitmaps[size_t(p.bitmap)], p.left + x, p.top + y), PixelOf(frame, fx, fy))
                        << "frame " << f << " piece at " << p.x << "," << p.y << " offset " << x << "," << y;
                }
    }
}

TEST(SprPacker, OptionsThatLeaveNoRoomAreRefused)
{
    // Sides of 0 and 2 leave no pixel between two borders, and 100 is not a power of two. The last
    // one, 65536, is a power of two and shows that there is an upper limit as well.
    for (int side : {0, 2, 100, 1 << 16}) {
        SSprPackOptions options;
        options.maxSide = side;
        EXPECT_THROW(PackFrames({{4, 4, true}}, options), std::invalid_argument) << side;
    }
    const CBitmapIO::CImage image = Numbered(4, 4, 0);
    const SSprPackLayout layout = PackFrames({{4, 4, true}}, {});
    // Painting refuses a list with fewer pictures than frames, and below it a picture whose size
    // differs from its frame. The last line uses the same layout with the right picture, so the
    // refusals come from the pictures.
    EXPECT_THROW(PaintPackedBitmaps(layout, {}), std::invalid_argument);
    const CBitmapIO::CImage wrong = Numbered(3, 3, 0);
    EXPECT_THROW(PaintPackedBitmaps(layout, {&wrong}), std::invalid_argument);
    EXPECT_EQ(PaintPackedBitmaps(layout, {&image}).size(), 1u);
}

class SprPackerFile : public CSprFileTest
{};

// Written packed and read back by the engine: every frame assembled from
// its pieces is the picture it was made from, on square bitmaps.
TEST_F(SprPackerFile, PackedSpritesReadBackAsTheirPictures)
{
    // The second picture is 1100 wide, beyond the 800 of the first, so the set holds frames of
    // different shapes. The seeds differ, and a piece taken from the wrong picture would be
    // noticed in the blue byte.
    std::vector<CBitmapIO::CImage> screens = {Numbered(800, 600, 1), Numbered(1100, 300, 2)};
    std::vector<CBitmapIO::CImage> icons;
    for (int i = 0; i < 30; ++i)
        icons.push_back(Numbered(56, 40 + i, 10 + i));
    CSprFileWriter writer;
    writer.AddPackedSprite("screens", screens)->m_frameRate = 4;
    // Passing false forbids cutting, which is checked further down by the single piece of every
    // icon frame.
    writer.AddPackedSprite("icons", icons, false);
    writer.AddSprite("plain", {SolidImage(3, 5, 0xFF0000FF)});
    Write("spr/packed.spr", writer);

    ref_ptr<CSprFile> file = manager().LoadSprFile("spr/packed.spr", false);
    ASSERT_TRUE(file);
    const auto& bitmaps = file->GetBitmapEntries();
    SSpritePiece plain;
    // The piece names the bitmap that the plain sprite uses, so the loop can skip it by number. At
    // 3 by 5 it is neither square nor a power of two.
    ASSERT_TRUE(file->FindSprite("plain")->GetPiece(0, 0, plain));
    for (size_t b = 0; b < bitmaps.size(); ++b) {
        if (int(b) == plain.texture)
            continue; // a sprite added as it is keeps its own bitmap
        EXPECT_EQ(bitmaps[b]->image->GetWidth(), bitmaps[b]->image->GetHeight());
        // Rounding up to the next power of two leaves a width unchanged exactly when it is one
        // already.
        EXPECT_EQ(CHardwareTexture::NextPowerOfTwo(bitmaps[b]->image->GetWidth()), bitmaps[b]->image->GetWidth());
    }
    for (const auto& [name, pictures] : {std::make_pair("screens", &screens), std::make_pair("icons", &icons)}) {
        const CSprFile::CSpriteEntry* sprite = file->FindSprite(name);
        ASSERT_TRUE(sprite);
        ASSERT_EQ(sprite->GetFrameCount(), int(pictures->size()));
        for (int f = 0; f < sprite->GetFrameCount(); ++f) {
            const CBitmapIO::CImage& picture = (*pictures)[size_t(f)];
            EXPECT_EQ(sprite->GetFrameWidth(f), picture.m_width);
            EXPECT_EQ(sprite->GetFrameHeight(f), picture.m_height);
            int64_t pixels = 0;
            for (int i = 0; i < sprite->GetPieceCount(f); ++i) {
                SSpritePiece piece;
                ASSERT_TRUE(sprite->GetPiece(f, i, piece));
                const CBitmap& image = *bitmaps[size_t(piece.texture)]->image;
                // The document's piece has its position in whole bitmap pixels, while the engine's
                // piece has it as a fraction of the texture. Both views of the same piece are
                // needed to compare them.
                const CSprFrame& source = sprite->sprite->m_frames[size_t(f)]->m_pieces[size_t(i)];
                // The texture coordinates address the piece's own pixels.
                EXPECT_FLOAT_EQ(piece.u * float(image.GetWidth()), float(source.m_left));
                EXPECT_FLOAT_EQ(piece.du, 1.0f / float(image.GetWidth()));
                // The bitmap is read from the piece's place in it, and the picture from the
                // piece's offset in the frame. This puts a cut frame together again, pixel by
                // pixel.
                for (int y = 0; y < piece.height; ++y)
                    for (int x = 0; x < piece.width; ++x)
                        ASSERT_EQ(image.GetPixels()[size_t(source.m_top + y) * size_t(image.GetWidth()) +
                                                    size_t(source.m_left + x)],
                                  PixelOf(picture, piece.offsetX + x, piece.offsetY + y))
                            << name << " frame " << f << " piece " << i;
                pixels += int64_t(piece.width) * piece.height;
            }
            // The pixel checks above see just the pieces that exist. Comparing the summed areas
            // with the frame's area reveals a piece that is missing.
            EXPECT_EQ(pixels, int64_t(picture.m_width) * picture.m_height) << name << " frame " << f;
            if (std::string(name) == "icons") {
                EXPECT_EQ(sprite->GetPieceCount(f), 1);
            }
        }
    }
    // The rate was set through the pointer returned by AddPackedSprite, so this shows that the
    // pointer refers to the sprite that gets written.
    EXPECT_EQ(file->FindSprite("screens")->sprite->m_frameRate, 4.0f);
}

} // namespace
