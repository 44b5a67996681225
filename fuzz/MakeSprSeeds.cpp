// Writes the seeds of the spr_file target (run by hand: make_spr_seeds
// fuzz/corpus/spr_file): files of the engine's sprite writer with every pack
// it makes, a colour and an alpha pack of each alpha kind, atlas and
// one-bitmap-per-frame layouts, the older grid form of frames (and a grid
// of two billion rows without a column), and a piece rectangle whose size
// does not fit 32 bits.
#include "engine/resources/SprFileWriter.h"

#include <climits>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using AnimSDK::CSprProfile;
using Engine::Graphics::CSprFileWriter;
using Engine::Resources::CBitmapIO;

namespace {

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A small image with a gradient and a varying alpha.
CBitmapIO::CImage Image(int32_t width, int32_t height, uint8_t tint)
{
    CBitmapIO::CImage image;
    image.m_width = width;
    image.m_height = height;
    image.m_data.resize(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = &image.m_data[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = uint8_t(x * 16 + tint);
            p[1] = uint8_t(y * 16);
            p[2] = tint;
            p[3] = uint8_t(255 - x * 8);
        }
    return image;
}

// Older files: sprite version 0x1015, frames as grids of pieces.
struct SBytes
{
    SBytes& I32(int32_t v) { return Raw(&v, 4); }
    SBytes& U32(uint32_t v) { return Raw(&v, 4); }
    SBytes& Byte(uint8_t v) { return Raw(&v, 1); }
    SBytes& Chunk(uint32_t id, uint32_t version, uint32_t size = 0) { return U32(id).U32(version).U32(size); }
    SBytes& Raw(const void* p, size_t n)
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// columns x rows cells, each 5 high and 10, 11, ... wide.
std::vector<uint8_t> GridForm(int32_t columns, int32_t rows)
{
    SBytes f;
    f.U32(AnimSDK::CSprFile::kMagic).U32(0x1010).Chunk(1, 1, 1).Byte(0);
    f.Chunk(AnimSDK::CSprFile::kSprChunkId, 0x1015).Chunk(AnimSDK::CSprFile::kBodyChunkId, 0x1002);
    f.Chunk(AnimSDK::CSprFile::kProfilesChunkId, 0x1001).I32(0).I32(0);
    f.Chunk(AnimSDK::CSprFile::kSpritesChunkId, 0x1001).I32(1);
    f.Byte(4).Raw("grid", 4).U32(0x41200000).I32(0).Byte(0).Byte(1).I32(0).I32(1);
    f.I32(30).I32(10).I32(columns).I32(rows).I32(0);
    for (int64_t cell = 0; cell < int64_t(columns) * rows; ++cell)
        f.I32(-1).I32(0).I32(0).I32(5).I32(int32_t(10 + cell));
    return f.bytes;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string dir = argc > 1 ? argv[1] : ".";
    struct
    {
        const char* name;
        int32_t color, alpha;
        bool atlas;
    } packs[] = {
        {"png_alpha", CSprProfile::PackPngAlpha, CSprProfile::AlphaNone, false},
        {"png_pngalpha", CSprProfile::PackPng, CSprProfile::AlphaPng, true},
        {"jpeg_jpegalpha", CSprProfile::PackJpegQuality, CSprProfile::AlphaJpeg, false},
        {"jpeg_j2kalpha", CSprProfile::PackJpeg, CSprProfile::AlphaJpeg2000, true},
        {"j2k", CSprProfile::PackJpeg2000, CSprProfile::AlphaNone, false},
        {"tga", CSprProfile::PackTga, CSprProfile::AlphaNone, true},
        {"dds", CSprProfile::PackDds, CSprProfile::AlphaNone, false},
        {"fimg", CSprProfile::PackFimg, CSprProfile::AlphaNone, true},
    };
    for (const auto& p : packs) {
        CSprFileWriter writer(p.color, p.alpha);
        AnimSDK::CSprAnimation* walk = writer.AddSprite("walk", {Image(8, 8, 0), Image(8, 8, 80)}, p.atlas);
        walk->m_loopCount = 2;
        walk->m_pingPong = true;
        writer.AddSprite("still", {Image(4, 4, 160)});
        Write(dir + "/" + p.name + ".spr", writer.Store());
    }
    Write(dir + "/grid.spr", GridForm(2, 2));
    Write(dir + "/grid_no_columns.spr", GridForm(0, INT32_MAX));

    // A crafted piece whose right - left passes 32 bits: refused, never
    // computed.
    CSprFileWriter wide;
    AnimSDK::CSprAnimation* sprite = wide.AddSprite("wide", {Image(4, 4, 0)});
    CSprFrame& piece = sprite->m_frames[0]->m_pieces[0];
    piece.m_left = -2;
    piece.m_right = INT32_MAX;
    Write(dir + "/wide_piece.spr", wide.Store());
    return 0;
}
