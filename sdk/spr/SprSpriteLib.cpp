/*
 * Keeps a library of sprite files, each owning its sprites, and reads, stores and loads them. The
 * document's id map points at sprites it does not own, so a sprite that is destroyed takes its ids
 * out of the map and sends a visitor over the document's references. That cleanup goes from sprite
 * to file to library to document, which is why owners empty their lists before the links are cut.
 * Reading merges the stream's files into the library by path, while writing gives ids to sprites
 * that have none. Loading a sprite file binds its animations to sprites by name, then drops
 * sprites that have neither an animation nor a use.
 */
#include "sdk/spr/SprSpriteLib.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/Log.h"
#include "sdk/place/PlaceException.h"

#include <algorithm>
#include <cstring>
#include <set>

using Engine::CArchive;
using Engine::CString;

namespace SprSDK {

namespace {

// Rejects a count before a loop trusts it. itemBytes is the least an item can take in the stream:
// with 100 bytes left and 29 per item, 3 passes (87) and 4 throws (116). Zero passes even at the
// end of the stream.
void CheckCount(CArchive& ar, int32_t count, int64_t itemBytes)
{
    Engine::CAbstractFile* stream = ar.GetFile();
    const int64_t left = std::max<int64_t>(0, int64_t(stream->GetSize()) - stream->Tell());
    if (count < 0 || count > left || count * itemBytes > left)
        throw PlaceSDK::CPlaceException("SprSDK::CSprSpriteLib::Serialize() : FAILED : count %d does not fit the "
                                        "stream",
                                        int(count));
}

} // namespace

// --- document ---------------------------------------------------------------------------

void CSpriteLibDoc::ReportError(const char* text)
{
    Engine::CLog::GetInstance().WriteLine("%s", text ? text : "");
}

// Returns the sprite's lowest id if it is held, otherwise enters it under a new one, so later
// calls give the same answer. The search walks the whole map.
uint32_t CSpriteLibDoc::GetSpriteId(CSprSprite* sprite)
{
    for (const auto& [id, held] : m_spriteIds)
        if (held == sprite)
            return id;
    // The id after the largest held. Ids read from a file may reach the
    // largest there is, after which none follows: then the first free one
    // from 1 (fewer sprites than ids, so there is one).
    uint32_t next = 1;
    // Ids 3 and 7 give 8. With 1, 2 and UINT32_MAX the addition would wrap to 0, so the loop steps
    // over 1 and 2 and gives 3. An empty map gives 1.
    if (!m_spriteIds.empty() && m_spriteIds.rbegin()->first != UINT32_MAX)
        next = std::max<uint32_t>(next, m_spriteIds.rbegin()->first + 1);
    else
        for (auto it = m_spriteIds.lower_bound(next); it != m_spriteIds.end() && it->first == next; ++it)
            ++next;
    m_spriteIds[next] = sprite;
    return next;
}

// --- sprite, texture ----------------------------------------------------------------------

CSprSprite::~CSprSprite()
{
    // Any link of this chain may be null, and then there are no ids or references to clear.
    CSpriteLibDoc* doc = m_file && m_file->m_library ? m_file->m_library->GetDocument() : nullptr;
    if (!doc)
        return;
    // One sprite can be held under several ids, so the walk does not stop at the first match.
    // Erasing invalidates the iterator, hence the step through erase's return value.
    for (auto it = doc->m_spriteIds.begin(); it != doc->m_spriteIds.end();)
        it = it->second == this ? doc->m_spriteIds.erase(it) : std::next(it);
    CSprSpritesRemoveSpriteVisitor visitor(this);
    doc->VisitSprites(visitor);
}

// Keeps only the size and the loaded flag; the pixels are ignored here.
void CSprTexture::Init(const uint32_t*, int32_t width, int32_t height)
{
    m_width = width;
    m_height = height;
    m_loaded = true;
}

// Reads the whole stream from its start, wherever it stood. An empty stream, a short read or a
// failed decode returns false before Init, leaving the texture as it was.
bool CSprTexture::LoadFromFile(Engine::CAbstractFile& stream)
{
    const int32_t size = stream.GetSize();
    if (size <= 0 || stream.Seek(0, Engine::CAbstractFile::kFromStart) < 0)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (stream.Read(bytes.data(), size) != size)
        return false;
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    if (!m_library->DecodeImage(bytes.data(), size, width, height, pixels))
        return false;
    Init(pixels.data(), width, height);
    return true;
}

// --- library ------------------------------------------------------------------------------

CSprSpriteLib::CSprSpriteLib(CSpriteLibDoc* document) : m_document(document)
{
    // A later library on the same document takes this link over, so the destructor clears it only
    // if it still points to itself.
    if (m_document)
        m_document->m_library = this;
}

CSprSpriteLib::~CSprSpriteLib()
{
    // The files go while the document is still linked, since their sprites reach it through this
    // library to remove their ids.
    while (!m_files.empty())
        m_files.pop_back();
    // A document that outlives its library must not reach it any more.
    if (m_document && m_document->m_library == this)
        m_document->m_library = nullptr;
}

void CSprSpriteLib::ReportMessage(const char* text)
{
    Engine::CLog::GetInstance().WriteLine("%s", text ? text : "");
}

// Decodes nothing: with this implementation CSprTexture::LoadFromFile returns false and
// LoadImageFile adds no sprite.
bool CSprSpriteLib::DecodeImage(const uint8_t*, int32_t, int32_t&, int32_t&, std::vector<uint32_t>&)
{
    return false;
}

CSprSpriteFile* CSprSpriteLib::FindFile(const CString& path) const
{
    for (const auto& file : m_files)
        if (file->m_path == path)
            return file.get();
    return nullptr;
}

// Does not look for the path first. FindFile returns the first match, so callers check with it
// before adding.
CSprSpriteFile* CSprSpriteLib::AddFile(const CString& path)
{
    m_files.emplace_back(CreateSpriteFile());
    m_files.back()->m_path = path;
    return m_files.back().get();
}

// A file that throws is reported and the loop goes on with the next. Texts gathered in errors are
// reported once, after the last file.
void CSprSpriteLib::LoadSpriteFiles()
{
    CString errors;
    for (const auto& file : m_files) {
        try {
            file->Reload(errors);
        } catch (const Engine::CException& e) {
            ReportMessage(e.what());
        }
    }
    if (!errors.IsEmpty())
        ReportMessage(errors.c_str());
}

// Above version 0x1002 the library and each sprite are wrapped in chunks; up to it the same fields
// are stored bare.
void CSprSpriteLib::Serialize(CArchive& ar, uint32_t version)
{
    if (ar.IsStoring())
        Write(ar, version);
    else
        Read(ar, version);
}

// Makes the library hold the stream's files while keeping the objects already loaded. If it holds
// A and B and the stream has B and C, the existing B stays, C is appended and A is erased.
void CSprSpriteLib::Read(CArchive& ar, uint32_t version)
{
    // The header is read inside the condition, so an older stream, which has none, is not
    // advanced.
    if (version > 0x1002 && ar.ReadChunkHeader().id != kChunkId)
        throw PlaceSDK::CPlaceException();
    const int32_t count = ar.ReadInt32();
    CheckCount(ar, count, 5);
    std::set<CSprSpriteFile*> before;
    for (const auto& file : m_files)
        before.insert(file.get());
    std::set<CSprSpriteFile*> kept;
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CSprSpriteFile> file(ReadFile(ar, version));
        CSprSpriteFile* existing = FindFile(file->m_path);
        if (!existing) {
            m_files.push_back(std::move(file));
            continue;
        }
        kept.insert(existing);
        // References to the new file's sprites move to the existing file's
        // sprites of the same names before the new file goes.
        for (auto& [id, sprite] : m_document->m_spriteIds)
            if (sprite && sprite->m_file == file.get())
                sprite = existing->FindSprite(sprite->m_name);
    }
    // Only files present before the read can go; those just appended are not in before.
    for (auto it = m_files.begin(); it != m_files.end();)
        it = before.count(it->get()) && !kept.count(it->get()) ? m_files.erase(it) : std::next(it);
}

// The caller owns the result. Until release, the half-read file belongs to the unique_ptr, so an
// exception destroys it together with its sprites.
CSprSpriteFile* CSprSpriteLib::ReadFile(CArchive& ar, uint32_t version)
{
    std::unique_ptr<CSprSpriteFile> file(CreateSpriteFile());
    file->m_path = ar.ReadString();
    const bool chunked = version > 0x1002;
    const int32_t sprites = ar.ReadInt32();
    // Seven 32-bit values take 28 bytes and the name at least one, which makes 29; the chunked
    // form counts 12 more for the header.
    CheckCount(ar, sprites, chunked ? 41 : 29);
    for (int32_t i = 0; i < sprites; ++i) {
        if (chunked && ar.ReadChunkHeader().id != kSpriteChunkId)
            throw PlaceSDK::CPlaceException("CFileChunk:Error");
        const uint32_t id = ar.ReadUInt32();
        CSprSprite* sprite = file->AddSprite(ar.ReadString());
        // Read only to move past them, like the two after m_value2; Write stores zeros in these
        // places.
        ar.ReadInt32();
        ar.ReadInt32();
        sprite->m_value1 = ar.ReadInt32();
        sprite->m_value2 = ar.ReadInt32();
        ar.ReadInt32();
        ar.ReadInt32();
        // 0 stands for no sprite wherever a reference is stored: a sprite
        // stored with it is given an id of its own when written.
        if (id != 0)
            m_document->m_spriteIds[id] = sprite;
    }
    return file.release();
}

// The field order has to match Read and ReadFile.
void CSprSpriteLib::Write(CArchive& ar, uint32_t version)
{
    const bool chunked = version > 0x1002;
    if (chunked)
        ar.BeginChunk(kChunkId, 0x1002);
    ar.WriteInt32(int32_t(m_files.size()));
    for (const auto& file : m_files) {
        ar.WriteString(file->m_path);
        ar.WriteInt32(int32_t(file->m_sprites.size()));
        for (const auto& sprite : file->m_sprites) {
            if (chunked)
                ar.BeginChunk(kSpriteChunkId, 0x101);
            // May add an entry to the document's map, so storing can change the document.
            ar.WriteUInt32(m_document->GetSpriteId(sprite.get()));
            ar.WriteString(sprite->m_name);
            ar.WriteInt32(0);
            ar.WriteInt32(0);
            ar.WriteInt32(sprite->m_value1);
            ar.WriteInt32(sprite->m_value2);
            ar.WriteInt32(0);
            ar.WriteInt32(0);
            if (chunked)
                ar.EndChunk();
        }
    }
    if (chunked)
        ar.EndChunk();
}

// --- sprite file --------------------------------------------------------------------------

CSprSpriteFile::~CSprSpriteFile()
{
    // The visitor for the whole file runs first, while its sprites still exist.
    if (CSpriteLibDoc* doc = m_library ? m_library->GetDocument() : nullptr) {
        CSprSpritesRemoveSpriteFileVisitor visitor(this);
        doc->VisitSprites(visitor);
    }
    // Emptied here rather than by member destruction, so each sprite's destructor can still go
    // through this file to the library.
    while (!m_sprites.empty())
        m_sprites.pop_back();
}

CSprSprite* CSprSpriteFile::FindSprite(const CString& name) const
{
    for (const auto& sprite : m_sprites)
        if (sprite->m_name == name)
            return sprite.get();
    return nullptr;
}

CSprSprite* CSprSpriteFile::AddSprite(const CString& name)
{
    m_sprites.emplace_back(m_library->CreateSprite(this));
    m_sprites.back()->m_name = name;
    return m_sprites.back().get();
}

// Destroys the sprite, which also clears its ids; a sprite of another file is ignored.
void CSprSpriteFile::DeleteSprite(CSprSprite* sprite)
{
    auto it = std::find_if(m_sprites.begin(), m_sprites.end(), [sprite](const auto& s) { return s.get() == sprite; });
    if (it != m_sprites.end())
        m_sprites.erase(it);
}

// Reuses sprites of the same name, so ids and references to them hold across a load, and adds
// those not found. If two animations share a name, the last one is bound.
void CSprSpriteFile::BindSprites(AnimSDK::CSprFile* document)
{
    for (const auto& animation : document->m_sprites) {
        CSprSprite* sprite = FindSprite(animation->m_name);
        if (!sprite)
            sprite = AddSprite(animation->m_name);
        sprite->m_animation = animation.get();
    }
}

AnimSDK::CSprFile* CSprSpriteFile::CreateDocument(const CString& name)
{
    auto* document = new AnimSDK::CSprFile;
    document->m_name = name;
    return document;
}

// The sprite is added only after the texture has loaded, so a failure leaves the file unchanged.
bool CSprSpriteFile::LoadImageFile(Engine::CFile& stream)
{
    std::unique_ptr<CSprTexture> texture(m_library->CreateTexture());
    if (!texture->LoadFromFile(stream))
        return false;
    // "art\star.png" becomes "art/star.png", then "star.png", then "star". The folder is cut
    // first, so a dot in a folder name is not taken for the extension.
    CString name = stream.GetPath();
    name.Replace("\\", "/");
    const int slash = name.ReverseFind('/');
    if (slash >= 0)
        name = name.Mid(slash + 1, name.GetLength() - slash - 1);
    const int dot = name.ReverseFind('.');
    if (dot >= 0)
        name = name.Left(dot);
    AddSprite(name)->m_texture = std::move(texture);
    return true;
}

// Does nothing once a document is held.
void CSprSpriteFile::LoadSpriteFile(const CString& path, CString& errors, bool loadImages)
{
    if (m_document)
        return;
    Engine::CFile file;
    if (!file.Open(path))
        throw PlaceSDK::CPlaceException("CPlaceSpriteFile::LoadSpriteFile() : FAILED : Can't open '%s'", path.c_str());
    LoadFromStream(file, errors, loadImages);
}

void CSprSpriteFile::LoadFromStream(Engine::CAbstractFile& stream, CString& errors, bool loadImages)
{
    stream.Seek(0, Engine::CAbstractFile::kFromStart);
    m_document.reset(CreateDocument(CString()));
    try {
        CArchive ar(stream, false);
        m_document->Serialize(ar);
        if (loadImages)
            for (const auto& bitmap : m_document->m_bitmaps)
                bitmap->LoadImageFromSprFile(stream);
    } catch (const Engine::CException&) {
        // Drops the half-read document; otherwise LoadSpriteFile would take the file as loaded and
        // return early on the next try.
        m_document.reset();
        throw;
    }
    for (const auto& bitmap : m_document->m_bitmaps)
        bitmap->FreePixels();
    BindSprites(m_document.get());
    CSpriteLibDoc* doc = m_library->GetDocument();
    CString fileErrors;
    // The index moves only past sprites that stay. In a, b, c with b erased at 1, c slides to 1
    // and is looked at next.
    for (size_t i = 0; i < m_sprites.size();) {
        CSprSprite* sprite = m_sprites[i].get();
        if (sprite->m_animation) {
            ++i;
            continue;
        }
        CSprSpritesCheckSpriteUseVisitor use(sprite);
        if (doc)
            doc->VisitSprites(use);
        if (use.IsUsed()) {
            // A sprite still in use stays without an animation, so references to it remain valid.
            fileErrors += Engine::FormatString("Can't find sprite '%s', empty assigned: ", sprite->m_name.c_str());
            fileErrors += doc->DescribeSpriteUse(sprite);
            fileErrors += "\r\n";
            ++i;
        } else {
            m_sprites.erase(m_sprites.begin() + long(i));
        }
    }
    if (!fileErrors.IsEmpty()) {
        // errors collects over several files, while the document is told only of this one.
        errors += fileErrors;
        if (doc)
            doc->ReportError(fileErrors.c_str());
    }
}

} // namespace SprSDK
