// A sprite library document (.spr): compression profiles, bitmaps stored as
// embedded image files (packs), and sprites made of frames of bitmap pieces.
//
// Serialize reads or writes the whole document through one routine per
// record. Reading decodes no image: the bitmaps record where their packs
// lie. Every count, size and offset read is checked against the bytes the
// stream still holds before anything is allocated, so a damaged file fails
// with a CException and never exhausts memory.
#pragma once

#include "engine/core/String.h"
#include "sdk/anim/AnimBitmap.h"
#include "sdk/anim/SprAnimation.h"
#include "sdk/anim/SprProfile.h"

#include <memory>
#include <vector>

namespace Engine {
class CArchive;
}

namespace AnimSDK {

class CSprFile
{
public:
    static constexpr uint32_t kMagic = 0x6D696E61; // "anim"
    static constexpr uint32_t kVersion = 0x1017;
    static constexpr uint32_t kSprChunkId = 0x00727073; // "spr\0"
    static constexpr uint32_t kBodyChunkId = 0x1413;
    static constexpr uint32_t kBodyVersion = 0x1002;
    static constexpr uint32_t kProfilesChunkId = 0xE140;
    static constexpr uint32_t kSpritesChunkId = 0x1100;

    CSprFile();
    virtual ~CSprFile();
    CSprFile(const CSprFile&) = delete;
    CSprFile& operator=(const CSprFile&) = delete;

    // A new sprite of that name, or null when one of that name exists.
    virtual CSprAnimation* AddSprite(const Engine::CString& name);
    virtual CAnimBitmap* CreateBitmap();
    // One log line.
    virtual void ReportMessage(const char* text);
    // Decodes a pack into RGBA pixels (red in the low byte). With alphaOnly
    // the pixels already hold the colour image of width x height and the
    // pack supplies their alpha. The image codecs sit above this library:
    // the base decodes nothing and returns false.
    virtual bool DecodePack(const uint8_t* data, int32_t size, bool alphaOnly, int32_t& width, int32_t& height,
                            std::vector<uint32_t>& pixels);

    // Reads (the stream at the magic) or writes the document.
    void Serialize(Engine::CArchive& ar);

    // A default profile appended, with the id after the largest held.
    // Throws CException when that largest is already INT32_MAX: no id is
    // left for it.
    CSprProfile* AddProfile();
    // The first profile of that id, or null.
    CSprProfile* FindProfile(int32_t id) const;
    CAnimBitmap* AddBitmap();
    // A sprite appended whatever its name (the reader's form of AddSprite).
    CSprAnimation* AppendSprite(const Engine::CString& name);
    CSprAnimation* FindSprite(const Engine::CString& name) const;
    int GetBitmapCount() const { return int(m_bitmaps.size()); }
    CAnimBitmap* GetBitmap(int index) const
    {
        return index >= 0 && index < int(m_bitmaps.size()) ? m_bitmaps[size_t(index)].get() : nullptr;
    }

    // Throws the reader's CException when fewer than count x itemBytes
    // bytes are left in the stream, or when count is negative.
    static void CheckCount(Engine::CArchive& ar, int64_t count, int64_t itemBytes, const char* what);

    std::vector<std::unique_ptr<CSprProfile>> m_profiles;
    std::vector<std::unique_ptr<CSprAnimation>> m_sprites;
    std::vector<std::unique_ptr<CAnimBitmap>> m_bitmaps;
    Engine::CString m_name;
    uint32_t m_version = kVersion; // as read
    uint32_t m_sprVersion = kVersion; // the sprite chunk's version S
    uint32_t m_bodyVersion = kBodyVersion; // B
    // The grid rows the reader has walked: its work, which follows the
    // pieces the file holds, never the rows an empty grid claims.
    uint64_t m_gridRowsRead = 0;

private:
    // The id after the largest held (1001 at least); throws CException
    // when there is none.
    int32_t NextProfileId() const;
    void Read(Engine::CArchive& ar);
    void Write(Engine::CArchive& ar);
    void ReadProfiles(Engine::CArchive& ar);
    void ReadBitmaps(Engine::CArchive& ar);
    void ReadSprites(Engine::CArchive& ar);
    void WriteBitmaps(Engine::CArchive& ar);
};

} // namespace AnimSDK
