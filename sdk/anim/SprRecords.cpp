// The record routines of the sprite library: each reads or writes its record
// by the archive's mode.
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "sdk/anim/SprFile.h"

#include <cstdint>
#include <cstring>

using Engine::CArchive;
using Engine::CException;

namespace AnimSDK {

// --- profile ----------------------------------------------------------------------------

bool CSprProfile::Serialize(CArchive& ar)
{
    // Writing keeps the newest version, so each version test below passes and the whole record
    // goes out. Reading replaces it with the version in the record's own header.
    uint32_t version = kVersion;
    if (ar.IsStoring()) {
        ar.BeginChunk(kChunkId, kVersion);
    } else {
        const CArchive::SChunkHeader header = ar.ReadChunkHeader();
        // The oldest form has a chunk id and layout of its own. Returning true tells the caller
        // that m_id came from the file; after false the record has left m_id as it was.
        if (header.id == kOldChunkId) {
            SerializeOld(ar);
            return true;
        }
        if (header.id != kChunkId)
            throw CException("File Format not Supported");
        version = header.version;
    }
    // A record of version 0x1016 or below holds no name, so m_name keeps what it had before the
    // read.
    if (version > 0x1016)
        ar.Serialize(m_name);
    ar.Serialize(m_size1).Serialize(m_size2);
    ar.Serialize(m_colorPackType).Serialize(m_alphaPackType);
    ar.Serialize(m_colorQuality).Serialize(m_alphaQuality).Serialize(m_blockVariant);
    if (m_colorPackType >= 11 && m_colorPackType <= 14)
        m_colorPackType = PackDds;
    if (version > 0x1018)
        ar.Serialize(m_reserved);
    ar.Serialize(m_alphaBits);
    // Stored one above the threshold, so that 0 can mean "the default".
    uint16_t threshold = uint16_t(m_alphaThreshold + 1);
    // A threshold of 200 travels as 201 and one of 0 as 1. A stored 0 reads as 128.
    ar.Serialize(threshold);
    if (ar.IsLoading())
        m_alphaThreshold = threshold == 0 ? 128 : uint16_t(threshold - 1);
    ar.Serialize(m_optionFlag);
    if (version > 0x1017)
        ar.Serialize(m_colorDither).Serialize(m_alphaDither).Serialize(m_convertedFormat);
    if (version >= 0x1016) {
        // Bit 2 holds m_flag2 inverted, so a word of 0 gives the defaults: false, true, false. A
        // word of 6 gives m_flag2 false and m_flag3 true. Unpacking after a write yields the same
        // three values.
        int32_t flags = (m_flag1 ? 1 : 0) | (m_flag2 ? 0 : 2) | (m_flag3 ? 4 : 0);
        ar.Serialize(flags);
        m_flag1 = (flags & 1) != 0;
        m_flag2 = (flags & 2) == 0;
        m_flag3 = (flags & 4) != 0;
    }
    if (ar.IsStoring())
        ar.EndChunk();
    return false;
}

// Reads only, with the chunk header already taken by Serialize. Fields the old record lacks, such
// as the qualities and the name, keep their values.
void CSprProfile::SerializeOld(CArchive& ar)
{
    m_id = ar.ReadInt32();
    // The second size comes before the first here, the reverse of the order in Serialize.
    m_size2 = ar.ReadInt32();
    m_size1 = ar.ReadInt32();
    m_alphaBits = uint16_t(ar.ReadInt32());
    m_colorPackType = ar.ReadInt32();
    m_alphaPackType = ar.ReadInt32();
    if (m_colorPackType >= 11 && m_colorPackType <= 14)
        m_colorPackType = PackDds;
}

// --- sprite -----------------------------------------------------------------------------

CSprAnimation::CSprAnimation(CSprFile* owner) : m_owner(owner) {}

// The sprite owns the frame through a unique_ptr, so the returned pointer, and the back pointers
// of its pieces, stay good while m_frames grows.
CSprAnimFrame* CSprAnimation::AddFrame()
{
    m_frames.push_back(std::make_unique<CSprAnimFrame>(m_owner, this));
    return m_frames.back().get();
}

// The version is that of the enclosing sprite chunk and matters only when reading: up to 0x1015
// neither sprites nor frames have chunk headers.
void CSprAnimation::Serialize(CArchive& ar, uint32_t version)
{
    const bool chunked = ar.IsStoring() || version > 0x1015;
    if (ar.IsStoring())
        ar.BeginChunk(kChunkId, kVersion);
    else if (chunked && ar.ReadChunkHeader().id != kChunkId)
        throw CException("Sprite Loading ERROR!");
    ar.Serialize(m_name);
    uint32_t rateBits = 0;
    // The rate passes through the archive as its 32-bit pattern, so no rounding occurs: 0x41200000
    // is 10.0.
    std::memcpy(&rateBits, &m_frameRate, 4);
    ar.Serialize(rateBits);
    std::memcpy(&m_frameRate, &rateBits, 4);
    ar.Serialize(m_loopCount).Serialize(m_reverse).Serialize(m_pingPong).Serialize(m_flags);
    int32_t count = int32_t(m_frames.size());
    ar.Serialize(count);
    if (ar.IsStoring()) {
        for (const auto& frame : m_frames)
            frame->Serialize(ar, version);
        ar.EndChunk();
        return;
    }
    // The sizes are lower bounds for one frame: width and height take 8 bytes, and a chunk header
    // adds 12. The check must come before the loop, which allocates a frame per count.
    CSprFile::CheckCount(ar, count, chunked ? 20 : 8, "frame count");
    for (int32_t i = 0; i < count; ++i)
        AddFrame()->Serialize(ar, version);
}

// --- frame ------------------------------------------------------------------------------

CSprFrame& CSprAnimFrame::AddPiece()
{
    // Pieces are held by value, so a returned reference may dangle after the next AddPiece unless
    // room was reserved.
    m_pieces.emplace_back();
    m_pieces.back().m_frame = this;
    return m_pieces.back();
}

void CSprAnimFrame::Serialize(CArchive& ar, uint32_t version)
{
    if (ar.IsStoring()) {
        ar.BeginChunk(kChunkId, kVersion);
        ar.WriteInt32(m_width);
        ar.WriteInt32(m_height);
        ar.WriteInt32(int32_t(m_pieces.size()));
        for (CSprFrame& piece : m_pieces) {
            piece.Serialize(ar);
            // Only the top left corner in the frame is written; the reader derives the far corner
            // from the source rectangle.
            ar.WriteInt32(piece.m_destLeft);
            ar.WriteInt32(piece.m_destTop);
        }
        ar.EndChunk();
        return;
    }
    // A frame without a chunk counts as version 1, the grid form. Versions above 1 hold a piece
    // list.
    uint32_t frameVersion = 1;
    if (version > 0x1015)
        frameVersion = ar.ReadChunkHeader().version;
    m_width = ar.ReadInt32();
    m_height = ar.ReadInt32();
    if (frameVersion > 1)
        ReadPieceList(ar);
    else
        ReadGrid(ar);
}

namespace {

bool FitsInt32(int64_t value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

// A piece's rectangle and its place in the frame come from the file: their
// sizes and far edges must be numbers the engine can hold, or the frame's
// arithmetic would wrap.
void CheckPiece(const CSprFrame& piece, int64_t x, int64_t y)
{
    // The subtraction is done in 64 bits: left -2 and right 2147483647 give 2147483649, which is
    // then refused instead of wrapping.
    const int64_t width = int64_t(piece.m_right) - piece.m_left;
    const int64_t height = int64_t(piece.m_bottom) - piece.m_top;
    if (!FitsInt32(width) || !FitsInt32(height) || !FitsInt32(x) || !FitsInt32(y) || !FitsInt32(x + width) ||
        !FitsInt32(y + height))
        throw CException(Engine::FormatString("AnimSDK::CSprFile::Serialize() : FAILED : piece rectangle (%d, %d, %d, "
                                              "%d) at (%lld, %lld) is out of range",
                                              int(piece.m_left), int(piece.m_top), int(piece.m_right),
                                              int(piece.m_bottom), static_cast<long long>(x),
                                              static_cast<long long>(y)));
}

} // namespace

void CSprAnimFrame::ReadPieceList(CArchive& ar)
{
    const int32_t count = ar.ReadInt32();
    // A listed piece takes 28 bytes: bitmap index 4, rectangle 16, position 8. Only a count that
    // passes may reach reserve.
    CSprFile::CheckCount(ar, count, 28, "piece count");
    m_pieces.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        CSprFrame& piece = AddPiece();
        piece.Serialize(ar);
        piece.m_destLeft = ar.ReadInt32();
        piece.m_destTop = ar.ReadInt32();
        // This must come before Width() and Height(), which subtract in 32 bits.
        CheckPiece(piece, piece.m_destLeft, piece.m_destTop);
        piece.m_destRight = int32_t(int64_t(piece.m_destLeft) + piece.Width());
        piece.m_destBottom = int32_t(int64_t(piece.m_destTop) + piece.Height());
    }
}

void CSprAnimFrame::ReadGrid(CArchive& ar)
{
    const int32_t columns = ar.ReadInt32();
    const int32_t rows = ar.ReadInt32();
    // The third word is unused but must be consumed, or the next record would start 4 bytes early.
    ar.ReadInt32();
    // Negative sizes are caught apart, because the product of two of them is positive: -1 x -1
    // would pass as one cell. The count of -1 makes CheckCount throw.
    if (columns < 0 || rows < 0)
        CSprFile::CheckCount(ar, -1, 20, "grid size");
    // Rows without columns hold no piece, and older files have such frames:
    // an empty frame, left at once, as the cell count would not bound a walk
    // through up to two billion empty rows.
    if (columns == 0)
        return;
    CSprFile::CheckCount(ar, int64_t(columns) * rows, 20, "grid cell count");
    m_pieces.reserve(size_t(int64_t(columns) * rows));
    int64_t y = 0;
    for (int32_t row = 0; row < rows; ++row) {
        // The counter is kept in the document, if the frame has one, so it adds up over all its
        // grids.
        if (CSprFile* owner = GetOwner())
            ++owner->m_gridRowsRead;
        int64_t x = 0, lastHeight = 0;
        for (int32_t column = 0; column < columns; ++column) {
            CSprFrame& piece = AddPiece();
            piece.Serialize(ar);
            CheckPiece(piece, x, y);
            piece.m_destLeft = int32_t(x);
            piece.m_destTop = int32_t(y);
            piece.m_destRight = int32_t(x + piece.Width());
            piece.m_destBottom = int32_t(y + piece.Height());
            x += piece.Width();
            lastHeight = piece.Height();
        }
        // The last cell alone sets the row's height. With cells 10 x 5 and 20 x 5, the second row
        // starts at y = 5. CheckPiece has already shown that this sum fits.
        y += lastHeight;
    }
}

} // namespace AnimSDK

// --- piece ------------------------------------------------------------------------------

void CSprFrame::Serialize(CArchive& ar)
{
    // Top comes before left and bottom before right. The position in the frame is left to the
    // caller: a list stores it after this header, a grid computes it.
    ar.Serialize(m_bitmap).Serialize(m_top).Serialize(m_left).Serialize(m_bottom).Serialize(m_right);
}

void CSprFrame::GetTextureCoords(float out[4]) const
{
    out[0] = out[1] = out[2] = out[3] = 0;
    const AnimSDK::CAnimBitmap* bitmap = nullptr;
    // The bitmap is reached through frame, sprite and document, and any of these links may be
    // null. GetBitmap answers null for an index outside the list, such as -1.
    if (m_frame && m_frame->GetSprite() && m_frame->GetSprite()->GetOwner())
        bitmap = m_frame->GetSprite()->GetOwner()->GetBitmap(m_bitmap);
    if (!bitmap)
        return;
    if (bitmap->m_width != 0) {
        out[0] = float(m_left) / float(bitmap->m_width);
        out[2] = float(m_right) / float(bitmap->m_width);
    }
    if (bitmap->m_height != 0) {
        out[1] = float(m_top) / float(bitmap->m_height);
        out[3] = float(m_bottom) / float(bitmap->m_height);
    }
}
