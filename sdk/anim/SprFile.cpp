/*
 * Reads and writes a sprite library: profiles, then bitmaps, then sprites, inside nested chunks.
 * The order matters, since bitmaps name their profile by id and sprites start with the first
 * profile. Counts and sizes from the file are checked against the bytes left before they are used.
 * Image packs are not decoded on reading; their offsets are recorded for
 * CAnimBitmap::LoadImageFromSprFile to use later, with the same stream contents.
 */
#include "sdk/anim/SprFile.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"

#include <algorithm>

using Engine::CArchive;
using Engine::CException;
using Engine::CString;

namespace AnimSDK {

namespace {

// A position past the end counts as nothing left rather than a negative amount.
int64_t BytesLeft(CArchive& ar)
{
    Engine::CAbstractFile* stream = ar.GetFile();
    return std::max<int64_t>(0, int64_t(stream->GetSize()) - stream->Tell());
}

} // namespace

CSprFile::CSprFile()
{
    // Gives the document a first profile, with id 1001, so that m_profiles.front() is valid when
    // bitmaps are read.
    AddProfile()->m_name = "default profile";
}

CSprFile::~CSprFile() = default;

// Returns null when the name is taken. Reading goes through AppendSprite instead, which accepts
// duplicates because records are appended with an empty name before their contents are read.
CSprAnimation* CSprFile::AddSprite(const CString& name)
{
    return FindSprite(name) ? nullptr : AppendSprite(name);
}

CAnimBitmap* CSprFile::CreateBitmap()
{
    // The caller takes ownership; AddBitmap puts the pointer straight into m_bitmaps.
    return new CAnimBitmap(this);
}

void CSprFile::ReportMessage(const char* text)
{
    Engine::CLog::GetInstance().WriteLine("%s", text ? text : "");
}

bool CSprFile::DecodePack(const uint8_t*, int32_t, bool, int32_t&, int32_t&, std::vector<uint32_t>&)
{
    // Refuses any pack, so with this decoder LoadImageFromSprFile ends in its exception.
    return false;
}

int32_t CSprFile::NextProfileId() const
{
    // The oldest profile records carry their ids, any number a file holds:
    // one of INT32_MAX leaves no id after it.
    int64_t id = 1001;
    // One more than the largest id, but at least 1001: ids 1001 and 1005 give 1006, a lone id 7
    // gives 1001. The 64-bit sum lets INT32_MAX + 1 be seen instead of overflowing.
    for (const auto& profile : m_profiles)
        id = std::max(id, int64_t(profile->m_id) + 1);
    if (id > INT32_MAX)
        throw CException(Engine::FormatString("AnimSDK::CSprFile::AddProfile() : FAILED : profile %d needs an id "
                                              "after %d, the largest a profile can have",
                                              int(m_profiles.size()) + 1, int(INT32_MAX)));
    return int32_t(id);
}

CSprProfile* CSprFile::AddProfile()
{
    // Taken before the push, so the new profile's own id is not counted and a throw leaves the
    // list unchanged.
    const int32_t id = NextProfileId();
    m_profiles.push_back(std::make_unique<CSprProfile>());
    m_profiles.back()->m_id = id;
    return m_profiles.back().get();
}

// When two profiles share an id, the earlier one is returned.
CSprProfile* CSprFile::FindProfile(int32_t id) const
{
    for (const auto& profile : m_profiles)
        if (profile->m_id == id)
            return profile.get();
    return nullptr;
}

CAnimBitmap* CSprFile::AddBitmap()
{
    m_bitmaps.emplace_back(CreateBitmap());
    return m_bitmaps.back().get();
}

CSprAnimation* CSprFile::AppendSprite(const CString& name)
{
    m_sprites.push_back(std::make_unique<CSprAnimation>(this));
    m_sprites.back()->m_name = name;
    m_sprites.back()->m_profile = m_profiles.empty() ? nullptr : m_profiles.front().get();
    return m_sprites.back().get();
}

CSprAnimation* CSprFile::FindSprite(const CString& name) const
{
    for (const auto& sprite : m_sprites)
        if (sprite->m_name == name)
            return sprite.get();
    return nullptr;
}

void CSprFile::CheckCount(CArchive& ar, int64_t count, int64_t itemBytes, const char* what)
{
    const int64_t left = BytesLeft(ar);
    // itemBytes is the least a record can take: with 100 bytes left and 12 per item, 8 pass and 9
    // throw. Testing count > left first keeps the product small enough for 64 bits.
    if (count < 0 || count > left || count * itemBytes > left)
        throw CException(Engine::FormatString("AnimSDK::CSprFile::Serialize() : FAILED : %s %lld does not fit the file",
                                              what, static_cast<long long>(count)));
}

void CSprFile::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        Write(ar);
    else
        Read(ar);
}

void CSprFile::Read(CArchive& ar)
{
    if (ar.ReadUInt32() != kMagic)
        throw CException(".spr File ID is Wrong");
    m_version = ar.ReadUInt32();
    if (m_version > kVersion)
        throw CException(".spr File Version does not Supported");
    const CArchive::SChunkHeader skipped = ar.ReadChunkHeader();
    // Checked before the seek, so the size fits the int32 cast and the position stays within the
    // file.
    CheckCount(ar, skipped.size, 1, "first chunk size");
    ar.GetFile()->Seek(int32_t(skipped.size), Engine::CAbstractFile::kFromCurrent);
    const CArchive::SChunkHeader spr = ar.ReadChunkHeader();
    if (spr.id != kSprChunkId)
        throw CException(".spr SPR Part of File ID is Wrong");
    // Kept because the sprite records are read by this version, while the body version below
    // decides the form of profiles and bitmaps.
    m_sprVersion = spr.version;
    const CArchive::SChunkHeader body = ar.ReadChunkHeader();
    if (body.id != kBodyChunkId)
        throw CException("SPR File ID is Wrong");
    m_bodyVersion = body.version;
    ReadProfiles(ar);
    ReadBitmaps(ar);
    ReadSprites(ar);
}

void CSprFile::ReadProfiles(CArchive& ar)
{
    if (m_bodyVersion < kBodyVersion) {
        // Older bodies hold no profile chunk, so nothing is read here and an unnamed profile is
        // added.
        AddProfile()->m_name.Empty();
        return;
    }
    ar.ReadChunkHeader();
    const int32_t count = ar.ReadInt32();
    CheckCount(ar, count, 12, "profile count");
    for (int32_t i = 0; i < count; ++i) {
        // The first record overwrites the profile made by the constructor, so the default does not
        // stay in front of the stored ones.
        if (size_t(i) < m_profiles.size()) {
            m_profiles[size_t(i)]->Serialize(ar);
            continue;
        }
        // A record of the oldest form brings its own id; only the others
        // take the next one, which may not exist.
        auto profile = std::make_unique<CSprProfile>();
        if (!profile->Serialize(ar))
            profile->m_id = NextProfileId();
        m_profiles.push_back(std::move(profile));
    }
}

void CSprFile::ReadBitmaps(CArchive& ar)
{
    const bool withProfiles = m_bodyVersion >= kBodyVersion;
    const int32_t count = ar.ReadInt32();
    // The smallest record is four 32-bit values with empty packs: profile id, two pack sizes and
    // alpha bits. Older bodies lack the id.
    CheckCount(ar, count, withProfiles ? 16 : 12, "bitmap count");
    Engine::CAbstractFile* stream = ar.GetFile();
    for (int32_t i = 0; i < count; ++i) {
        CAnimBitmap* bitmap = AddBitmap();
        bitmap->m_profile = m_profiles.front().get();
        if (withProfiles) {
            const int32_t id = ar.ReadInt32();
            if (CSprProfile* profile = FindProfile(id))
                bitmap->m_profile = profile;
            else
                ReportMessage(Engine::FormatString("AnimSDK::CSprFile::Serialize() : bitmap %d names no profile %d, "
                                                   "the first profile is taken",
                                                   int(i), int(id)));
        }
        bitmap->m_ImagePackSize = ar.ReadInt32();
        CheckCount(ar, bitmap->m_ImagePackSize, 1, "colour pack size");
        // Remembers where the pack starts and then steps over it, so opening a library costs no
        // image memory.
        bitmap->m_imagePackOffset = stream->Tell();
        stream->Seek(bitmap->m_ImagePackSize, Engine::CAbstractFile::kFromCurrent);
        bitmap->m_alphaPackSize = ar.ReadInt32();
        CheckCount(ar, bitmap->m_alphaPackSize, 1, "alpha pack size");
        bitmap->m_alphaPackOffset = stream->Tell();
        stream->Seek(bitmap->m_alphaPackSize, Engine::CAbstractFile::kFromCurrent);
        // The file stores alpha bits per bitmap but they are kept in the profile; among bitmaps
        // sharing one, the last read decides.
        bitmap->m_profile->m_alphaBits = uint16_t(ar.ReadInt32());
    }
}

void CSprFile::ReadSprites(CArchive& ar)
{
    ar.ReadChunkHeader();
    const int32_t count = ar.ReadInt32();
    CheckCount(ar, count, m_sprVersion > 0x1015 ? 12 : 22, "sprite count");
    for (int32_t i = 0; i < count; ++i)
        AppendSprite(CString())->Serialize(ar, m_sprVersion);
}

void CSprFile::Write(CArchive& ar)
{
    // Storing uses the current format, whatever version was read, and the members are updated to
    // match.
    m_version = m_sprVersion = kVersion;
    m_bodyVersion = kBodyVersion;
    ar.WriteUInt32(kMagic);
    ar.WriteUInt32(kVersion);
    ar.BeginChunk(0x6F666E69, 0x1000); // "info": skipped by readers
    ar.WriteString(m_name);
    ar.EndChunk();
    ar.BeginChunk(kSprChunkId, kVersion);
    ar.BeginChunk(kBodyChunkId, kBodyVersion);
    ar.BeginChunk(kProfilesChunkId, 0x1001);
    ar.WriteInt32(int32_t(m_profiles.size()));
    for (const auto& profile : m_profiles)
        profile->Serialize(ar);
    ar.EndChunk();
    // Bitmaps have no chunk of their own: their count follows the profile chunk directly, where
    // ReadBitmaps expects it.
    WriteBitmaps(ar);
    ar.BeginChunk(kSpritesChunkId, 0x1001);
    ar.WriteInt32(int32_t(m_sprites.size()));
    for (const auto& sprite : m_sprites)
        sprite->Serialize(ar, kVersion);
    ar.EndChunk();
    ar.EndChunk();
    ar.EndChunk();
}

void CSprFile::WriteBitmaps(CArchive& ar)
{
    Engine::CAbstractFile* stream = ar.GetFile();
    ar.WriteInt32(int32_t(m_bitmaps.size()));
    for (const auto& bitmap : m_bitmaps) {
        // A bitmap without a profile is stored under the first one, as reading needs an id that
        // can be found.
        const CSprProfile* profile = bitmap->m_profile ? bitmap->m_profile : m_profiles.front().get();
        ar.WriteInt32(profile->m_id);
        bitmap->m_ImagePackSize = int32_t(bitmap->m_colorPack.size());
        ar.WriteInt32(bitmap->m_ImagePackSize);
        // Sizes and offsets now describe the file being written, so later image loads must use
        // that file and not the one read before.
        bitmap->m_imagePackOffset = stream->Tell();
        if (!bitmap->m_colorPack.empty())
            ar.Write(bitmap->m_colorPack.data(), bitmap->m_ImagePackSize);
        bitmap->m_alphaPackSize = int32_t(bitmap->m_alphaPack.size());
        ar.WriteInt32(bitmap->m_alphaPackSize);
        bitmap->m_alphaPackOffset = stream->Tell();
        if (!bitmap->m_alphaPack.empty())
            ar.Write(bitmap->m_alphaPack.data(), bitmap->m_alphaPackSize);
        ar.WriteInt32(profile->m_alphaBits);
    }
}

} // namespace AnimSDK
