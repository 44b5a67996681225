/*
 * Builds a sprite document in memory and turns it into the bytes of a .spr file. AddBitmap and
 * AddSprite only collect pixels and lay out frames; the codecs run in Store, through EncodePacks,
 * and Save writes the result to disk. Bitmaps added here share the first profile, so a change to
 * it before Store affects all of them.
 */
#include "engine/resources/SprFileWriter.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using AnimSDK::CSprProfile;
using Engine::Resources::CBitmapIO;

namespace Engine::Graphics {

namespace {

// The alpha channel cut to the profile's bits, each value rounded by the
// highest dropped bit.
CBitmapIO::CImage ReduceAlpha(const CBitmapIO::CImage& image, int bits)
{
    CBitmapIO::CImage out = CBitmapIO::CopyImage(image);
    // Outside 0 to 7 bits there is nothing to cut and the copy goes back as it is.
    if (bits >= 8 || bits < 0)
        return out;
    // With 4 bits, 4 are dropped and the mask is 0xF0: alpha 120 becomes 128. With 0 bits the mask
    // is 0 and every alpha becomes 0.
    const int dropped = 8 - bits;
    const int mask = 0xFF & ~((1 << dropped) - 1);
    // Alpha is the fourth byte of each pixel. The cap at 255 comes before the mask: 250 + 8 = 258
    // would otherwise mask to 0 and turn a nearly opaque pixel transparent, where now it gives
    // 240.
    for (size_t i = 3; i < out.m_data.size(); i += 4)
        out.m_data[i] = uint8_t(std::min(int(out.m_data[i]) + (1 << (dropped - 1)), 255) & mask);
    return out;
}

bool EncodeColor(const CBitmapIO::CImage& image, const CSprProfile& p, std::vector<uint8_t>& out)
{
    switch (p.m_colorPackType) {
    case 1:
    case 4:
        return CBitmapIO::WriteTGA(image, out);
    case 2:
    case 5:
        return CBitmapIO::WriteJPEG(image, out, p.m_colorQuality, -1);
    case 3:
        return CBitmapIO::WritePNG(image, out, false, -1);
    case 6:
        return CBitmapIO::WritePNG(image, out, true, -1);
    case 10:
        // A variant out of range takes the nearest end, so 7 is written as 4.
        return CBitmapIO::WriteDDS(image, out, std::clamp(p.m_blockVariant, 0, 4));
    case 15:
        return CBitmapIO::WriteJPEG2000(image, out, -1, 0.0f);
    case 17:
        return CBitmapIO::WriteFIMG(image, out);
    default:
        CLog::GetInstance().WriteLine("CSprFileWriter : FAILED : colour pack type %d cannot be written",
                                      int(p.m_colorPackType));
        return false;
    }
}

bool EncodeAlpha(const CBitmapIO::CImage& image, const CSprProfile& p, std::vector<uint8_t>& out)
{
    // Cleared first because type 0 succeeds with an empty pack. The other types encode channel 3,
    // the alpha byte.
    out.clear();
    switch (p.m_alphaPackType) {
    case 0:
        return true;
    case 7:
    case 9:
        return CBitmapIO::WritePNG(image, out, false, 3);
    case 8:
        return CBitmapIO::WriteJPEG(image, out, p.m_alphaQuality, 3);
    case 16:
        return CBitmapIO::WriteJPEG2000(image, out, 3, 0.0f);
    default:
        CLog::GetInstance().WriteLine("CSprFileWriter : FAILED : alpha pack type %d cannot be written",
                                      int(p.m_alphaPackType));
        return false;
    }
}

} // namespace

CSprFileWriter::CSprFileWriter(int32_t colorPackType, int32_t alphaPackType)
{
    GetProfile().m_colorPackType = colorPackType;
    GetProfile().m_alphaPackType = alphaPackType;
}

int CSprFileWriter::AddBitmap(const CBitmapIO::CImage& image)
{
    AnimSDK::CAnimBitmap* bitmap = m_document.AddBitmap();
    bitmap->m_profile = &GetProfile();
    bitmap->m_width = image.m_width;
    bitmap->m_height = image.m_height;
    // m_images must grow in step with the document's bitmaps, since Store pairs them by index. The
    // copy lets the caller drop its image before Store.
    m_images.push_back(CBitmapIO::CopyImage(image));
    return m_document.GetBitmapCount() - 1;
}

AnimSDK::CSprAnimation* CSprFileWriter::AddSprite(const char* name, const std::vector<CBitmapIO::CImage>& frames,
                                                  bool atlas)
{
    AnimSDK::CSprAnimation* sprite = m_document.AppendSprite(name);
    int atlasIndex = -1;
    if (atlas && !frames.empty()) {
        int width = 0, height = 0;
        // Frames of 10x20 and 30x5 give a sheet of 40x20. The zero fill leaves the area below the
        // shorter frame transparent.
        for (const auto& f : frames)
            width += f.m_width, height = std::max(height, f.m_height);
        CBitmapIO::CImage sheet;
        sheet.m_width = width, sheet.m_height = height;
        sheet.m_data.assign(size_t(width) * size_t(height) * 4, 0);
        int x = 0;
        for (const auto& f : frames) {
            // Copied row by row, as a sheet row is longer than a frame's; offsets are counted in
            // pixels, then times 4 bytes.
            for (int y = 0; y < f.m_height; ++y)
                std::memcpy(&sheet.m_data[(size_t(y) * size_t(width) + size_t(x)) * 4],
                            &f.m_data[size_t(y) * size_t(f.m_width) * 4], size_t(f.m_width) * 4);
            x += f.m_width;
        }
        atlasIndex = AddBitmap(sheet);
    }
    // Walks the frames in the same order as the sheet was filled, so x finds each one again. In
    // the example the second piece spans 10 to 40 in the bitmap and is drawn to 0 to 30.
    int x = 0;
    for (const auto& f : frames) {
        AnimSDK::CSprAnimFrame* frame = sprite->AddFrame();
        frame->m_width = f.m_width;
        frame->m_height = f.m_height;
        CSprFrame& piece = frame->AddPiece();
        piece.m_bitmap = atlas ? atlasIndex : AddBitmap(f);
        piece.m_left = atlas ? x : 0;
        piece.m_right = piece.m_left + f.m_width;
        piece.m_bottom = f.m_height;
        piece.m_destRight = f.m_width;
        piece.m_destBottom = f.m_height;
        x += f.m_width;
    }
    return sprite;
}

bool CSprFileWriter::EncodePacks(AnimSDK::CAnimBitmap& bitmap, const CBitmapIO::CImage& image)
{
    const CSprProfile& profile = *bitmap.m_profile;
    // Emptied so that storing the same document again starts from fresh packs.
    bitmap.m_colorPack.clear();
    bitmap.m_alphaPack.clear();
    // Both packs come from the same reduced image, so alpha kept with the colours agrees with a
    // separate alpha pack.
    const CBitmapIO::CImage reduced = ReduceAlpha(image, profile.m_alphaBits);
    return EncodeColor(reduced, profile, bitmap.m_colorPack) && EncodeAlpha(reduced, profile, bitmap.m_alphaPack);
}

std::vector<uint8_t> CSprFileWriter::Store()
{
    for (int i = 0; i < m_document.GetBitmapCount(); ++i)
        if (!EncodePacks(*m_document.GetBitmap(i), m_images[size_t(i)]))
            return {};
    CMemoryFile file;
    {
        // The inner block ends the archive before the buffer is read.
        CArchive ar(file, true);
        m_document.Serialize(ar);
    }
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

bool CSprFileWriter::Save(const char* path)
{
    const std::vector<uint8_t> bytes = Store();
    // Checked before opening, because "wb" empties an existing file: a failed encode leaves the
    // old one alone.
    if (bytes.empty())
        return false;
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose comes first so the file is closed even after a short write, and its result counts
    // because buffered bytes may fail only then.
    return std::fclose(out) == 0 && ok;
}

} // namespace Engine::Graphics
