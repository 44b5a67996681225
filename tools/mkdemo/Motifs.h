// Motifs that appear on more than one screen: the seven relics, the amulet,
// the temple facade with its doorway, stone texture, torches.
#pragma once

#include "tools/mkdemo/Canvas.h"

namespace Demo::Motifs {

// Fills the current path like a polished stone: a radial gradient lit from
// the upper left, a darker outline and a specular highlight.
void Polished(CCanvas& canvas, const SColor& base, double cx, double cy, double r);
// Relic k (0..6) centred at (cx, cy) within a square of the size.
void Relic(CCanvas& canvas, int k, double cx, double cy, double size);
// The relic's main colour.
SColor RelicColor(int k);
// A carved stone surface filling the current path, seeded.
void StoneFill(CCanvas& canvas, uint32_t seed, const SColor& base, double x, double y, double w, double h);
// The temple wall of the main menu in 800x600 coordinates of the current
// cairo transform (also drawn scaled down into the far view).
void TempleWall(CCanvas& canvas);
// A torch with its bowl at (x, y) (the flame is an effect).
void Torch(CCanvas& canvas, double x, double y);
// The amulet: the seven relics on a gold disc.
void Amulet(CCanvas& canvas, double cx, double cy, double radius, int pieces);

} // namespace Demo::Motifs
