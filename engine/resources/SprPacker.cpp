/*
 * Packs frame sizes into square bitmaps and then paints the frames' pixels into them. PackFrames
 * turns each frame into a chunk and makes one bitmap per pass: Fill places chunks by size in the
 * space that CFreeSpace tracks, cuts those that may be cut, and hands back what did not fit for
 * the next pass. Chunks carry their frame index and position through every cut, so pieces of one
 * frame may land in different bitmaps and still be found. PaintPackedBitmaps needs the finished
 * layout and the images in the same frame order.
 */
#include "engine/resources/SprPacker.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <tuple>

namespace Engine::Graphics {

using Resources::CBitmapIO;

namespace {

struct SRect
{
    int x = 0, y = 0, w = 0, h = 0;
    int Right() const { return x + w; }
    int Bottom() const { return y + h; }
    // Equal rectangles contain each other, a case that CFreeSpace::Use has to settle when it drops
    // duplicates.
    bool Contains(const SRect& o) const
    {
        return o.x >= x && o.y >= y && o.Right() <= Right() && o.Bottom() <= Bottom();
    }
    // The comparisons are strict: right and bottom edges lie outside the rectangle, so cells that
    // merely touch do not overlap.
    bool Overlaps(const SRect& o) const { return o.x < Right() && o.Right() > x && o.y < Bottom() && o.Bottom() > y; }
};

// A part of a frame waiting for its place.
struct SChunk
{
    int frame = 0;
    int x = 0, y = 0, w = 0, h = 0; // in the frame
    bool mayCut = false;

    // The cell: the chunk with a border of one pixel all round.
    int CellW() const { return w + 2; }
    int CellH() const { return h + 2; }
    int64_t CellArea() const { return int64_t(CellW()) * CellH(); }
};

// Larger cells first, so that the small ones fill the gaps; ties in frame
// order, which keeps the layout the same from run to run.
bool Earlier(const SChunk& a, const SChunk& b)
{
    // The longer side decides before the area: a 10x4 cell goes ahead of an 8x8 one although it is
    // smaller. The sizes are negated below so that the ascending tuple order puts large ones
    // first.
    const int sa = std::max(a.CellW(), a.CellH()), sb = std::max(b.CellW(), b.CellH());
    return std::make_tuple(-sa, -a.CellArea(), a.frame, a.y, a.x) <
        std::make_tuple(-sb, -b.CellArea(), b.frame, b.y, b.x);
}

// The free space of one bitmap as maximal rectangles.
class CFreeSpace
{
public:
    explicit CFreeSpace(int side) { m_free.push_back({0, 0, side, side}); }

    // The free rectangle that leaves the shortest side over (the least
    // sliver); false when none holds w x h.
    bool Find(int w, int h, SRect& out) const
    {
        // A fitting rectangle leaves zero or more over, so -1 can only mean that none was found
        // yet; out is then left untouched.
        int best = -1, bestLong = -1;
        for (const SRect& f : m_free) {
            if (f.w < w || f.h < h)
                continue;
            // For a 10x10 cell, a 12x30 room leaves 2 and 20 and beats a 15x15 room, which leaves
            // 5 and 5. The longer remainder only breaks ties.
            const int shortSide = std::min(f.w - w, f.h - h), longSide = std::max(f.w - w, f.h - h);
            if (best < 0 || shortSide < best || (shortSide == best && longSide < bestLong)) {
                best = shortSide, bestLong = longSide;
                out = {f.x, f.y, w, h};
            }
        }
        return best >= 0;
    }

    // Each free rectangle that the cell touches is replaced by up to four strips, each as long as
    // the old rectangle allows. The strips may overlap: taking 4x3 from the corner of a 10x10
    // space leaves 6x10 at (4,0) and 10x7 at (0,3). This is why every overlapping entry must be
    // split, not just the one Find chose.
    void Use(const SRect& used)
    {
        std::vector<SRect> next;
        next.reserve(m_free.size() + 4);
        for (const SRect& f : m_free) {
            if (!f.Overlaps(used)) {
                next.push_back(f);
                continue;
            }
            if (used.x > f.x)
                next.push_back({f.x, f.y, used.x - f.x, f.h});
            if (used.Right() < f.Right())
                next.push_back({used.Right(), f.y, f.Right() - used.Right(), f.h});
            if (used.y > f.y)
                next.push_back({f.x, f.y, f.w, used.y - f.y});
            if (used.Bottom() < f.Bottom())
                next.push_back({f.x, used.Bottom(), f.w, f.Bottom() - used.Bottom()});
        }
        // Only rectangles no other one holds.
        m_free.clear();
        for (size_t i = 0; i < next.size(); ++i) {
            bool held = false;
            // Of two equal rectangles the one with the lower index stays. Without the last
            // condition they would drop each other and their space would be lost.
            for (size_t j = 0; j < next.size() && !held; ++j)
                held = i != j && next[j].Contains(next[i]) && (!next[i].Contains(next[j]) || j < i);
            if (!held)
                m_free.push_back(next[i]);
        }
    }

    const std::vector<SRect>& Free() const { return m_free; }

private:
    std::vector<SRect> m_free;
};

struct SPlaced
{
    SChunk chunk;
    SRect cell;
};

struct SBin
{
    int side = 0;
    std::vector<SPlaced> placed;
    std::vector<SChunk> left; // what did not fit
    int64_t used = 0; // cell pixels
};

// How much of a chunk's length fits a room along one axis: all of it, or,
// when it may be cut, a part that leaves no piece shorter than minPiece;
// 0 when neither.
int FitLength(int length, int room, bool mayCut, int minPiece)
{
    if (length + 2 <= room)
        return length;
    if (!mayCut)
        return 0;
    // With length 100, room 90 and minPiece 32, the room takes 88, but that would leave 12; the
    // part shrinks to 68 so that 32 remain. A length of 50 would shrink to 18 and gives 0 instead.
    int part = room - 2;
    if (length - part < minPiece)
        part = length - minPiece;
    return part >= minPiece ? part : 0;
}

// The queue is taken by value because PackFrames may fill several sides from the same pending
// chunks and keep just one result.
SBin Fill(int side, std::vector<SChunk> queue, const SSprPackOptions& options)
{
    SBin bin;
    bin.side = side;
    CFreeSpace space(side);
    std::sort(queue.begin(), queue.end(), Earlier);
    // Cutting appends to the queue, so the loop goes by index and reads the size afresh each time.
    for (size_t i = 0; i < queue.size(); ++i) {
        const SChunk c = queue[i];
        SRect cell;
        if (c.CellW() <= side && c.CellH() <= side && space.Find(c.CellW(), c.CellH(), cell)) {
            space.Use(cell);
            bin.placed.push_back({c, cell});
            bin.used += c.CellArea();
            continue;
        }
        // Cut: the part that the roomiest free rectangle takes.
        int64_t bestArea = 0;
        SChunk best;
        SRect bestRoom;
        for (const SRect& room : space.Free()) {
            const int w = FitLength(c.w, room.w, c.mayCut, options.minPiece);
            const int h = FitLength(c.h, room.h, c.mayCut, options.minPiece);
            // A chunk that must stay whole gets 0 along at least one axis here, since Find has
            // just failed for its full cell; it ends up in left.
            if (w > 0 && h > 0 && (w < c.w || h < c.h) && int64_t(w) * h > bestArea) {
                bestArea = int64_t(w) * h;
                best = c;
                best.w = w, best.h = h;
                bestRoom = room;
            }
        }
        if (bestArea == 0) {
            bin.left.push_back(c);
            continue;
        }
        cell = {bestRoom.x, bestRoom.y, best.CellW(), best.CellH()};
        space.Use(cell);
        bin.placed.push_back({best, cell});
        bin.used += best.CellArea();
        std::vector<SChunk> rest;
        if (best.w < c.w) {
            SChunk right = c;
            // The right part is only as high as the placed one and the lower part takes the full
            // width, so they never overlap. Cutting 60x70 from 100x100 leaves 40x70 at (60,0) and
            // 100x30 at (0,70).
            right.x = c.x + best.w, right.w = c.w - best.w, right.h = best.h;
            rest.push_back(right);
        }
        if (best.h < c.h) {
            SChunk below = c;
            below.y = c.y + best.h, below.h = c.h - best.h;
            rest.push_back(below);
        }
        queue.insert(queue.end(), rest.begin(), rest.end());
        // Only the chunks still waiting are sorted; those up to i are dealt with and must keep
        // their places.
        std::sort(queue.begin() + std::ptrdiff_t(i) + 1, queue.end(), Earlier);
    }
    return bin;
}

int NextPowerOfTwo(int64_t value)
{
    int side = 1;
    // 33 gives 64, and 64 stays 64. The cap at 2^30 keeps the shift from overflowing an int.
    while (side < value && side < (1 << 30))
        side <<= 1;
    return side;
}

// The least bitmap side that can hold the chunk, cut as far as it may be.
int LeastSide(const SChunk& c, const SSprPackOptions& options)
{
    // A length can be cut only if both parts reach minPiece. With minPiece 32, a chunk of 200x40
    // that may be cut needs 34 across but the full 42 down, so the result is 42.
    auto least = [&](int length, int cell) {
        return c.mayCut && length >= 2 * options.minPiece ? options.minPiece + 2 : cell;
    };
    return std::max(least(c.w, c.CellW()), least(c.h, c.CellH()));
}

} // namespace

int64_t SSprPackLayout::TotalPixels() const
{
    // Two bitmaps of side 32768 already make 2^31 pixels, more than a 32-bit int holds.
    int64_t total = 0;
    for (int side : sides)
        total += int64_t(side) * side;
    return total;
}

int64_t SSprPackLayout::UnusedPixels() const
{
    // Piece sizes exclude the border: one 30x30 frame in a bitmap of side 32 leaves 1024 - 900 =
    // 124 unused.
    int64_t used = 0;
    for (const auto& frame : pieces)
        for (const SSprPackedPiece& piece : frame)
            used += int64_t(piece.width) * piece.height;
    return TotalPixels() - used;
}

SSprPackLayout PackFrames(const std::vector<SSprFrameSize>& frames, const SSprPackOptions& options)
{
    if (options.maxSide < 4 || (options.maxSide & (options.maxSide - 1)) != 0 || options.maxSide > (1 << 15))
        throw std::invalid_argument("the largest bitmap side must be a power of two from 4 to 32768");
    SSprPackOptions o = options;
    o.minPiece = std::clamp(o.minPiece, 1, (o.maxSide - 4) / 2);

    SSprPackLayout layout;
    // Every frame gets an entry, so a frame without pixels keeps an empty list and the indices
    // still match the input.
    layout.pieces.resize(frames.size());
    std::vector<SChunk> pending;
    for (size_t i = 0; i < frames.size(); ++i) {
        const SSprFrameSize& f = frames[i];
        if (f.width <= 0 || f.height <= 0)
            continue;
        SChunk c;
        c.frame = int(i);
        c.w = f.width;
        c.h = f.height;
        // The border counts: with maxSide 2048, a frame 2047 wide needs a cell of 2049 and becomes
        // cuttable even if its own mayCut is false.
        c.mayCut =
            (f.mayCut && std::max(f.width, f.height) >= o.cutSide) || c.CellW() > o.maxSide || c.CellH() > o.maxSide;
        pending.push_back(c);
    }

    while (!pending.empty()) {
        int64_t area = 0;
        int least = 4;
        for (const SChunk& c : pending) {
            area += c.CellArea();
            least = std::max(least, LeastSide(c, o));
        }
        least = std::min(NextPowerOfTwo(least), o.maxSide);
        int side = least;
        // The cell area is a lower bound, so smaller sides need no trial: 5000 cell pixels rule
        // out side 64 (4096) and start at 128.
        while (side < o.maxSide && int64_t(side) * side < area)
            side *= 2;
        SBin bin = Fill(side, pending, o);
        // Each larger side is filled again from all pending chunks. At maxSide the remainder is
        // accepted and goes to the next bitmap.
        while (!bin.left.empty() && side < o.maxSide) {
            side *= 2;
            bin = Fill(side, pending, o);
        }
        // Everything fits, but the bitmap would stay too empty: fill one of
        // half the side instead and go on with what is left.
        if (bin.left.empty() && side / 2 >= least && double(bin.used) < o.minFill * double(side) * side) {
            SBin half = Fill(side / 2, pending, o);
            if (!half.placed.empty())
                bin = std::move(half);
        }
        // A pass that places nothing would leave pending as it was, and the loop would never end.
        if (bin.placed.empty())
            throw std::logic_error("a frame found no place in the largest bitmap");
        const int index = int(layout.sides.size());
        layout.sides.push_back(bin.side);
        for (const SPlaced& p : bin.placed) {
            const SChunk& c = p.chunk;
            SSprPackedPiece piece;
            piece.bitmap = index;
            // The position skips the border, so left and top are at least 1 and the painter can
            // write one pixel before them.
            piece.left = p.cell.x + 1;
            piece.top = p.cell.y + 1;
            piece.x = c.x, piece.y = c.y, piece.width = c.w, piece.height = c.h;
            layout.pieces[size_t(c.frame)].push_back(piece);
        }
        pending = std::move(bin.left);
    }
    // Each frame's pieces in reading order of the frame.
    for (auto& frame : layout.pieces)
        std::sort(frame.begin(), frame.end(), [](const SSprPackedPiece& a, const SSprPackedPiece& b) {
            return std::make_pair(a.y, a.x) < std::make_pair(b.y, b.x);
        });
    return layout;
}

std::vector<CBitmapIO::CImage> PaintPackedBitmaps(const SSprPackLayout& layout,
                                                  const std::vector<const CBitmapIO::CImage*>& frames)
{
    if (frames.size() != layout.pieces.size())
        throw std::invalid_argument("one image per frame of the layout");
    std::vector<CBitmapIO::CImage> bitmaps(layout.sides.size());
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        bitmaps[i].m_width = bitmaps[i].m_height = layout.sides[i];
        bitmaps[i].m_data.assign(size_t(layout.sides[i]) * size_t(layout.sides[i]) * 4, 0);
    }
    for (size_t f = 0; f < frames.size(); ++f) {
        // The image pointer of a frame without pieces is not read, so it may be null.
        if (layout.pieces[f].empty())
            continue;
        const CBitmapIO::CImage& image = *frames[f];
        if (image.m_format.m_bitsPerPixel != 32 ||
            image.m_data.size() != size_t(image.m_width) * size_t(image.m_height) * 4)
            throw std::invalid_argument("a frame is not an image of 32-bit pixels");
        for (const SSprPackedPiece& p : layout.pieces[f]) {
            if (p.x < 0 || p.y < 0 || p.x + p.width > image.m_width || p.y + p.height > image.m_height)
                throw std::invalid_argument("a piece lies outside its frame's image");
            // The piece and its border: the frame's neighbouring pixels, or
            // its edge pixels repeated where it ends.
            CBitmapIO::CImage& bitmap = bitmaps[size_t(p.bitmap)];
            for (int y = -1; y <= p.height; ++y) {
                // Rows -1 and p.height are the border. Clamping to the whole frame, not to the
                // piece, is what brings in the neighbouring pixels at a cut.
                const int sy = std::clamp(p.y + y, 0, image.m_height - 1);
                const uint8_t* row = &image.m_data[size_t(sy) * size_t(image.m_width) * 4];
                uint8_t* out = &bitmap.m_data[(size_t(p.top + y) * size_t(bitmap.m_width) + size_t(p.left)) * 4];
                std::memcpy(out, row + size_t(p.x) * 4, size_t(p.width) * 4);
                // A piece starting at column 60 takes its left border from column 59; one starting
                // at column 0 repeats column 0. The right border works the same way at the other
                // end.
                std::memcpy(out - 4, row + size_t(std::max(p.x - 1, 0)) * 4, 4);
                std::memcpy(out + size_t(p.width) * 4, row + size_t(std::min(p.x + p.width, image.m_width - 1)) * 4, 4);
            }
        }
    }
    return bitmaps;
}

} // namespace Engine::Graphics
