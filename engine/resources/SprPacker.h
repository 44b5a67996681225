// Laying sprite frames out in square power-of-two bitmaps, the one texture
// shape that no renderer resamples or pads. A frame becomes one or more
// pieces: most frames stay whole, large ones may be cut so that the bitmaps
// fill up, and a frame larger than the biggest bitmap is always cut.
//
// Every piece has a border of one pixel all round, so that a filtered
// sample at its edge never reads another piece: where the frame was cut,
// the frame's own neighbouring pixels (filtering at the seam between two
// pieces reads what it reads in the uncut picture); where the frame ends,
// its edge pixels repeated (as a texture clamped to its edge).
#pragma once

#include "engine/resources/BitmapIO.h"

#include <vector>

namespace Engine::Graphics {

struct SSprPackOptions
{
    int maxSide = 2048; // the largest bitmap made
    // Frames whose longer side is at least this may be cut into pieces to
    // fill a bitmap; the rest stay whole unless larger than maxSide allows.
    // Pieces meet without a seam when drawn unscaled; a zoomed or turned
    // frame drawn in pieces may pick the neighbouring texel along a seam
    // (nearest sampling rounds each piece's edge on its own), so only
    // content known to be drawn unscaled should lower this.
    int cutSide = 2048;
    // No piece of a cut frame is narrower or lower than this (unless the
    // frame itself is).
    int minPiece = 32;
    // The last bitmap, which takes all that is left, must be at least this
    // full; else one of half the side is filled and the rest goes on into
    // smaller ones. Fewer bitmaps (fewer texture switches) against fewer
    // unused pixels.
    double minFill = 0.75;
};

struct SSprPackedPiece
{
    int bitmap = 0; // index into the bitmaps made
    int left = 0, top = 0; // in the bitmap
    int x = 0, y = 0, width = 0, height = 0; // the part of the frame it shows
};

struct SSprPackLayout
{
    std::vector<int> sides; // each bitmap is sides[i] x sides[i]
    std::vector<std::vector<SSprPackedPiece>> pieces; // per frame, in frame order
    // Pixels of all bitmaps that no piece shows (gaps, borders, free space).
    int64_t UnusedPixels() const;
    int64_t TotalPixels() const;
};

struct SSprFrameSize
{
    int width = 0, height = 0;
    bool mayCut = true; // false: stays whole unless it cannot fit any bitmap
};

// The layout of frames of these sizes. Frames without pixels get no piece.
// Throws std::invalid_argument for options that leave no room (a side
// below 4 or not a power of two).
SSprPackLayout PackFrames(const std::vector<SSprFrameSize>& frames, const SSprPackOptions& options);

// The bitmaps of a layout, painted from the frames' images (one per frame,
// as sized for PackFrames), gaps transparent.
std::vector<Resources::CBitmapIO::CImage>
PaintPackedBitmaps(const SSprPackLayout& layout, const std::vector<const Resources::CBitmapIO::CImage*>& frames);

} // namespace Engine::Graphics
