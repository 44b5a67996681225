// Motifs that appear on more than one screen: the seven relics, the amulet,
// the temple facade with its doorway, stone texture, torches.
#pragma once

#include "tools/mkdemo/Canvas.h"

namespace Demo::Motifs {

// Fills the current path like a polished stone: a radial gradient lit from
// the upper left, a darker outline and a specular highlight.
// depth: how far the gradient reaches to white and to black.
void Polished(CCanvas& canvas, const SColor& base, double cx, double cy, double r, double depth = 0.35);
// Relic k (0..6) centred at (cx, cy) within a square of the size.
void Relic(CCanvas& canvas, int k, double cx, double cy, double size);
// The relic's main colour.
SColor RelicColor(int k);
// Relic k set in a medallion of radius R centred at (cx, cy): a disc of
// dark bronze in the relic's hue with a gold rim, the relic on it. With a
// part (0 top left, 1 top right, 2 bottom left, 3 bottom right) only that
// quarter is drawn, as a shard of its own: held back from the medallion's
// middle lines by half the gap, with rounded corners, outline, lit edges
// and a soft shadow, so that it reads as a whole piece alone and the four
// fit together into the medallion with seams between them.
void RelicMedallion(CCanvas& canvas, int k, double cx, double cy, double radius, int part = -1, double gap = 0);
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
