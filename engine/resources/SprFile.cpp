/*
 * Builds drawing entries over a loaded sprite document and answers the drawing side from them:
 * which frame a time falls on, how large it is, and what rectangle and texture a piece takes. Load
 * fills the bitmap entries first and the sprite entries after them; CreateTextures then makes the
 * textures and, through them, the pieces' texture coordinates, which are zero until that point.
 * Entries keep raw pointers into the document, so it has to outlive them. Sprite instances belong
 * to the file, whether shared by name or private.
 */
#include "engine/resources/SprFile.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/ObjectManager.h"

#include <algorithm>
#include <cmath>

namespace Engine::Graphics {

// --- sprite entry -------------------------------------------------------------------------

CSprFileSpriteEntry::CSprFileSpriteEntry(CSprFile* owner, AnimSDK::CSprAnimation* documentSprite)
    : sprite(documentSprite), file(owner)
{}

CSprFileSpriteEntry::~CSprFileSpriteEntry() = default;

int CSprFileSpriteEntry::GetFrameWidth(int frame) const
{
    const CSprFileFrameEntry* f = Frame(frame);
    return f ? f->frame->m_width : 0;
}

int CSprFileSpriteEntry::GetFrameHeight(int frame) const
{
    const CSprFileFrameEntry* f = Frame(frame);
    return f ? f->frame->m_height : 0;
}

int CSprFileSpriteEntry::GetPieceCount(int frame) const
{
    const CSprFileFrameEntry* f = Frame(frame);
    return f ? int(f->pieces.size()) : 0;
}

// Size and offset come from the document's piece, the texture rectangle from the entry that
// UpdateTexture filled. On false, out is left as it was.
bool CSprFileSpriteEntry::GetPiece(int frame, int piece, SSpritePiece& out) const
{
    const CSprFileFrameEntry* f = Frame(frame);
    if (!f || piece < 0 || piece >= int(f->pieces.size()))
        return false;
    const CSprFilePieceEntry& entry = f->pieces[size_t(piece)];
    const CSprFrame& source = f->frame->m_pieces[size_t(entry.index)];
    out.width = source.Width();
    out.height = source.Height();
    out.offsetX = source.m_destLeft;
    out.offsetY = source.m_destTop;
    out.u = entry.left;
    out.v = entry.top;
    out.du = entry.invWidth;
    out.dv = entry.invHeight;
    // A bitmap index outside the entries becomes -1, yet the piece still counts as found and can
    // be drawn untextured.
    out.texture = source.m_bitmap >= 0 && source.m_bitmap < int(file->GetBitmapEntries().size()) ? source.m_bitmap : -1;
    return true;
}

// Example: 4 frames at rate 10 and time 0.65 give p = 6, pass 1, frame 2; with ping-pong the odd
// pass runs backwards, so frame 1.
int CSprFileSpriteEntry::GetFrameAtTime(float time) const
{
    const int64_t n = int64_t(frames.size());
    if (n == 0)
        return -1;
    // Truncated toward zero; a rate or time out of range counts as the start.
    const double scaled = double(sprite->m_frameRate) * double(time);
    // The bound lies just under 2^63, beyond which converting a double to int64_t is undefined.
    const int64_t p = std::isfinite(scaled) && std::fabs(scaled) < 9.0e18 ? int64_t(scaled) : 0;
    const int64_t passes = p / n;
    // A ping-pong cycle is one pass forward and one back. With 4 frames and a loop count of 2 the
    // animation ends at p = 8, or at p = 16 with ping-pong; a count of 0 has no end.
    const int64_t cycles = sprite->m_pingPong ? passes / 2 : passes;
    if (sprite->m_loopCount != 0 && cycles >= sprite->m_loopCount)
        return -1;
    int64_t f = p % n;
    if (sprite->m_pingPong && (passes % 2) != 0)
        f = n - 1 - f;
    // Applied after the ping-pong flip, so a sprite with both starts at its last frame and runs
    // back first.
    if (sprite->m_reverse)
        f = n - 1 - f;
    return int(f);
}

// Private instances leave the shared pointer alone. Once it is cleared, the next
// FindOrCreateAnimSprite makes a new shared instance.
void CSprFileSpriteEntry::ClearSharedInstance(const CAnimSprite* instance)
{
    if (shared == instance)
        shared = nullptr;
}

// --- file ----------------------------------------------------------------------------------

CSprFile::CSprFile(CGraphics* graphics, const CString& path)
    : m_name(NormalizeFileName(path)), m_document(new CAnimSDKSprFile), m_graphics(graphics), m_textures(graphics)
{}

CSprFile::~CSprFile()
{
    m_textures.ReleaseAll();
    m_bitmaps.clear();
    // Instances are let go of before their records go, so none calls back.
    std::vector<CAnimSprite*> instances;
    // The list is emptied first, so a RemoveAnimSprite during the deletions finds nothing to erase
    // and cannot upset the loop.
    instances.swap(m_instances);
    for (CAnimSprite* instance : instances) {
        instance->Detach();
        delete instance;
    }
    m_sprites.clear();
    // Last, because the entries cleared above point into the document.
    m_document.reset();
}

void CSprFile::Load(CArchive& ar, bool delayed)
{
    if (!ar.IsLoading())
        return;
    m_document->Serialize(ar);
    for (int i = 0; i < m_document->GetBitmapCount(); ++i) {
        // The cast relies on the document's bitmaps having been made by
        // CAnimSDKSprFile::CreateBitmap.
        auto* bitmap = static_cast<CAnimSDKBitmap*>(m_document->GetBitmap(i));
        m_bitmaps.push_back(std::make_unique<CBitmapEntry>(this, bitmap, i));
        // The pointer stays good while m_bitmaps grows, since the vector moves only the
        // unique_ptrs.
        bitmap->m_entry = m_bitmaps.back().get();
        if (!delayed)
            m_bitmaps.back()->LoadImage(ar);
    }
    MakeSpriteEntries();
}

void CSprFile::MakeSpriteEntries()
{
    const int bitmapCount = int(m_bitmaps.size());
    for (const auto& sprite : m_document->m_sprites) {
        auto entry = std::make_unique<CSpriteEntry>(this, sprite.get());
        for (const auto& frame : sprite->m_frames) {
            auto frameEntry = std::make_unique<CFrameEntry>();
            frameEntry->frame = frame.get();
            for (size_t i = 0; i < frame->m_pieces.size(); ++i) {
                CPieceEntry piece;
                piece.index = int(i);
                piece.frame = frameEntry.get();
                frameEntry->pieces.push_back(piece);
                const int bitmap = frame->m_pieces[i].m_bitmap;
                // Only -1 is a legal way to say "no bitmap"; other bad indices are logged here and
                // the piece is kept.
                if (bitmap >= bitmapCount || bitmap < -1)
                    CLog::GetInstance().WriteLine("CSprFile::Load(...) : '%s' sprite '%s': piece %d names no bitmap "
                                                  "%d, it draws untextured",
                                                  m_name.c_str(), sprite->m_name.c_str(), int(i), bitmap);
            }
            entry->frames.push_back(std::move(frameEntry));
        }
        // emplace leaves an existing name alone, so the first sprite of a name wins. The index is
        // taken before push_back and is thus the new entry's own.
        m_spriteIndex.emplace(sprite->m_name, int(m_sprites.size()));
        m_sprites.push_back(std::move(entry));
    }
}

bool CSprFile::CreateTextures()
{
    CLogSection section("CSprFile::CreateTextures(...)");
    CLog::GetInstance().WriteLine("File : %s", m_name.c_str());
    bool all = true;
    // The call stands left of && so that one failure does not keep the remaining bitmaps from
    // getting their textures.
    for (const auto& bitmap : m_bitmaps)
        all = bitmap->UpdateTexture() && all;
    return all;
}

CSprFile::CSpriteEntry* CSprFile::FindSprite(const CString& name) const
{
    auto it = m_spriteIndex.find(name);
    return it == m_spriteIndex.end() ? nullptr : m_sprites[size_t(it->second)].get();
}

CAnimSprite* CSprFile::FindOrCreateAnimSprite(const CString& name)
{
    CSpriteEntry* sprite = FindSprite(name);
    if (!sprite)
        throw CException(FormatString("Can't find anim sprite '%s'", name.c_str()));
    if (!sprite->shared)
        sprite->shared = CreateAnimSprite(sprite);
    return sprite->shared;
}

CAnimSprite* CSprFile::CreateAnimSprite(CSpriteEntry* sprite)
{
    m_instances.push_back(new CAnimSprite(this, sprite));
    return m_instances.back();
}

// Takes the instance off the list without deleting it, so the file no longer owns it. An unknown
// pointer is ignored.
void CSprFile::RemoveAnimSprite(CAnimSprite* instance)
{
    auto it = std::find(m_instances.begin(), m_instances.end(), instance);
    if (it != m_instances.end())
        m_instances.erase(it);
}

CTexture* CSprFile::GetSpriteTexture(int index) const
{
    if (index < 0 || index >= int(m_bitmaps.size()))
        return nullptr;
    return m_bitmaps[size_t(index)]->texture.Get();
}

} // namespace Engine::Graphics
