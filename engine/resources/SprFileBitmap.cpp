// The bitmap entries of an engine sprite file: decoding their packs,
// making their textures and restoring them after a device reset.
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/HardwareTexture.h"
#include "engine/graphics/Texture.h"
#include "engine/resources/BitmapLoader.h"
#include "engine/resources/SprFile.h"

#include <cstring>

namespace Engine::Graphics {

namespace {

// The pack's bytes, refused (false) when they do not lie within the stream.
bool ReadPack(CAbstractFile& stream, int32_t offset, int32_t size, std::vector<uint8_t>& out)
{
    const int32_t total = stream.GetSize();
    // The sum is made in 64 bits: offset 2147483000 with size 1000 would overflow int32_t and
    // could pass the test. Size 0 is refused too, so callers skip absent packs themselves.
    if (offset < 0 || size <= 0 || int64_t(offset) + size > total)
        return false;
    // Streams differ in what Seek returns: the position is asked after.
    if (stream.Seek(offset, CAbstractFile::kFromStart) < 0 || stream.Tell() != offset)
        return false;
    out.resize(size_t(size));
    // After a short read out keeps its full size with incomplete bytes; only the result tells.
    return stream.Read(out.data(), size) == size;
}

// Calls f(piece) for every document piece of the file that names the bitmap.
template <class F> void ForEachPieceOf(const CSprFile& file, int bitmap, F f)
{
    // Walks the whole file and calls f once per matching piece, so a sprite with several such
    // pieces is seen several times. piece.index links an entry to its document piece.
    for (const auto& sprite : file.GetSpriteEntries())
        for (const auto& frame : sprite->frames)
            for (CSprFilePieceEntry& piece : frame->pieces)
                if (frame->frame->m_pieces[size_t(piece.index)].m_bitmap == bitmap)
                    f(*sprite, frame->frame->m_pieces[size_t(piece.index)], piece);
}

} // namespace

AnimSDK::CAnimBitmap* CAnimSDKSprFile::CreateBitmap()
{
    return new CAnimSDKBitmap(this);
}

// Works in two modes. A colour pack sets width, height and pixels; an alpha pack takes all three
// as input from an earlier colour call, and pixels must then hold exactly width x height values,
// as they are copied whole into a bitmap of that size.
bool CAnimSDKSprFile::DecodePack(const uint8_t* data, int32_t size, bool alphaOnly, int32_t& width, int32_t& height,
                                 std::vector<uint32_t>& pixels)
{
    if (!alphaOnly) {
        Resources::CBitmapIO::CImage decoded;
        // Other formats are refused because the copy below takes four bytes per pixel.
        if (!Resources::CBitmapIO::LoadFromMemory(data, size, decoded, false) ||
            !(decoded.m_format == PixelFormatA8B8G8R8))
            return false;
        width = decoded.m_width;
        height = decoded.m_height;
        pixels.resize(size_t(width) * size_t(height));
        std::memcpy(pixels.data(), decoded.m_data.data(), pixels.size() * 4);
        return true;
    }
    CBitmap bitmap;
    if (!bitmap.Create(width, height))
        return false;
    // The colours go in first, so that the alpha is loaded onto them and both come back together.
    std::memcpy(bitmap.GetPixels(), pixels.data(), pixels.size() * 4);
    Resources::CBitmapIO::CMemoryFile file(data, size);
    // A changed format or size is refused: the copy back counts pixels by the caller's width and
    // height. On failure pixels keep their earlier colours.
    if (!Resources::CBitmapLoader::LoadAlpha(bitmap, file) || !(bitmap.GetFormat() == PixelFormatA8B8G8R8) ||
        bitmap.GetWidth() != width || bitmap.GetHeight() != height)
        return false;
    pixels.assign(bitmap.GetPixels(), bitmap.GetPixels() + size_t(width) * size_t(height));
    return true;
}

CSprFileBitmapEntry::CSprFileBitmapEntry(CSprFile* owner, CAnimSDKBitmap* documentBitmap, int bitmapIndex)
    : bitmap(documentBitmap), file(owner), image(new CBitmap), index(bitmapIndex)
{}

// The colour pack comes first because the alpha is loaded into the image it leaves. A pack of size
// 0 is absent and skipped; with both absent the image stays empty and UpdateTexture reports it.
void CSprFileBitmapEntry::LoadImage(CArchive& ar)
{
    CAbstractFile& stream = *ar.GetFile();
    stream.Seek(bitmap->m_imagePackOffset, CAbstractFile::kFromStart);
    image->Clear();
    std::vector<uint8_t> pack;
    if (bitmap->m_ImagePackSize != 0) {
        if (!ReadPack(stream, bitmap->m_imagePackOffset, bitmap->m_ImagePackSize, pack))
            throw CException("Unable to load .anim bitmap");
        Resources::CBitmapIO::CMemoryFile memory(pack.data(), int32_t(pack.size()));
        if (!Resources::CBitmapLoader::Load(*image, memory))
            throw CException("Unable to load .anim bitmap");
        // The document takes the decoded size, but only when there was a colour pack to give one.
        bitmap->m_width = image->GetWidth();
        bitmap->m_height = image->GetHeight();
    }
    if (bitmap->m_alphaPackSize != 0) {
        if (!ReadPack(stream, bitmap->m_alphaPackOffset, bitmap->m_alphaPackSize, pack))
            throw CException("Unable to load .anim alpha bitmap");
        Resources::CBitmapIO::CMemoryFile memory(pack.data(), int32_t(pack.size()));
        if (!Resources::CBitmapLoader::LoadAlpha(*image, memory))
            throw CException("Unable to load .anim alpha bitmap");
    }
}

// Copies plain numbers out of the document, so that ReadPacks can work elsewhere without touching
// the document or this entry.
CSprFileBitmapEntry::SPackPlaces CSprFileBitmapEntry::GetPackPlaces() const
{
    SPackPlaces places;
    places.colourOffset = bitmap->m_imagePackOffset;
    places.colourSize = bitmap->m_ImagePackSize;
    places.alphaOffset = bitmap->m_alphaPackOffset;
    places.alphaSize = bitmap->m_alphaPackSize;
    return places;
}

bool CSprFileBitmapEntry::ReadPacks(CAbstractFile& stream, const SPackPlaces& places, SPacks& packs)
{
    // Cleared so that an absent pack leaves an empty vector, which is how DecodePacks knows to
    // skip it. ReadPack refuses empty packs, so after success the two cases cannot be confused.
    packs.colour.clear();
    packs.alpha.clear();
    if (places.colourSize != 0 && !ReadPack(stream, places.colourOffset, places.colourSize, packs.colour))
        return false;
    return places.alphaSize == 0 || ReadPack(stream, places.alphaOffset, places.alphaSize, packs.alpha);
}

bool CSprFileBitmapEntry::DecodePacks(const SPacks& packs, Resources::CBitmapIO::CImage& decoded)
{
    // The steps of CBitmapLoader::Load and LoadAlpha, with their options.
    using Resources::CBitmapIO;
    // Both packs decode into this one image, colour before alpha. On false it may hold the colours
    // alone, so it is not to be passed to TakeImage.
    decoded.Clear();
    if (!packs.colour.empty()) {
        CBitmapIO::CMemoryFile memory(packs.colour.data(), int32_t(packs.colour.size()));
        if (!CBitmapIO::LoadQuietly(decoded, memory, false, false, false))
            return false;
    }
    if (!packs.alpha.empty()) {
        CBitmapIO::CMemoryFile memory(packs.alpha.data(), int32_t(packs.alpha.size()));
        if (!CBitmapIO::LoadQuietly(decoded, memory, true, true, true))
            return false;
    }
    return true;
}

void CSprFileBitmapEntry::TakeImage(Resources::CBitmapIO::CImage&& decoded)
{
    image->Clear();
    image->Adopt(decoded.m_width, decoded.m_height, decoded.m_format, std::move(decoded.m_data));
    // The same condition as in LoadImage: without a colour pack the document keeps its own size.
    if (bitmap->m_ImagePackSize != 0) {
        bitmap->m_width = image->GetWidth();
        bitmap->m_height = image->GetHeight();
    }
    // The pixels were handed over above, so the caller is left with an empty image instead of a
    // size without its data.
    decoded.Clear();
}

bool CSprFileBitmapEntry::IsDiscardCondition() const
{
    // Starting from true makes an unused bitmap discard its image; a single sprite that keeps its
    // image is enough to prevent it.
    bool all = true;
    ForEachPieceOf(*file, index, [&](const CSprFileSpriteEntry& sprite, const CSprFrame&, CSprFilePieceEntry&) {
        all = all && sprite.sprite->IsDiscardImage();
    });
    return all;
}

bool CSprFileBitmapEntry::IsMipMapCondition() const
{
    bool any = false;
    ForEachPieceOf(*file, index, [&](const CSprFileSpriteEntry& sprite, const CSprFrame&, CSprFilePieceEntry&) {
        any = any || sprite.sprite->IsMipMaps();
    });
    return any;
}

// Makes the texture from the kept image, then fills in the coordinates of the pieces that use it.
// An existing texture returns at once, so repeated calls are cheap and leave the coordinates
// alone.
bool CSprFileBitmapEntry::UpdateTexture()
{
    if (texture.IsValid())
        return true;
    // Reached for example when a file was loaded delayed and TakeImage has not run yet.
    if (image->IsEmpty()) {
        CLog::GetInstance().WriteLine("CSprFile::CBitmapEntry::UpdateTexture() : '%s' bitmap %d has no image",
                                      file->GetName().c_str(), index);
        return false;
    }
    const AnimSDK::CSprProfile* profile = bitmap->m_profile;
    STextureOptions options;
    // One texture serves all sprites that use the bitmap, so both options are settled over all of
    // them.
    options.mipMaps = IsMipMapCondition();
    options.discardPixels = IsDiscardCondition();
    if (profile) {
        options.minAlphaBits = profile->m_alphaBits;
        options.colorDither = profile->m_colorDither;
        options.alphaDither = profile->m_alphaDither;
    }
    // A CException becomes a log line and false, which lets CreateTextures go on with the other
    // bitmaps.
    try {
        texture = file->GetTextureSet().CreateTexture(image.get_raw(), nullptr, options);
    } catch (const CException& e) {
        CLog::GetInstance().WriteLine("CSprFile::CBitmapEntry::UpdateTexture() : '%s' bitmap %d : %s",
                                      file->GetName().c_str(), index, e.what());
        texture = nullptr;
    }
    if (!texture.IsValid())
        return false;
    const int w = texture->GetWidth(), h = texture->GetHeight();
    // A texture size of 0 gives a factor of 0 instead of a division by zero.
    const float iw = w > 0 ? 1.0f / float(w) : 0.0f, ih = h > 0 ? 1.0f / float(h) : 0.0f;
    ForEachPieceOf(*file, index, [&](const CSprFileSpriteEntry&, const CSprFrame& source, CSprFilePieceEntry& piece) {
        piece.width = w, piece.height = h;
        piece.invWidth = iw, piece.invHeight = ih;
        // Document edges are in pixels. On a texture 256 wide, left 32 and right 96 become 0.125
        // and 0.375.
        piece.left = float(source.m_left) * iw;
        piece.top = float(source.m_top) * ih;
        piece.right = float(source.m_right) * iw;
        piece.bottom = float(source.m_bottom) * ih;
    });
    return true;
}

// Expects the image to have been loaded again beforehand, as a discarding bitmap no longer has its
// pixels.
void CSprFileBitmapEntry::Restore()
{
    if (texture.IsValid()) {
        CHardwareTexture* device = texture->GetHardwareTexture();
        // A texture the device kept takes the pixels again (Update); one the
        // reset lost is made again (Restore, which does nothing to a kept
        // one) while the image is at hand: once a discarding bitmap is
        // freed, nothing is left to make it from.
        if (device && device->IsAlive()) {
            device->Update();
            device->Restore();
        }
    }
    // Comes last, since the steps above still need the pixels. This also runs when there is no
    // texture.
    if (IsDiscardCondition())
        image->Clear();
}

} // namespace Engine::Graphics
