// The software renderer's rasteriser: axis-aligned rectangles (solid, copied
// one texel per pixel, scaled), affine textured or solid triangles and
// one-pixel lines into a 32-bit frame buffer whose bytes are blue, green,
// red, alpha. Sampling is nearest-texel, one colour per primitive modulates
// the texels, and five blend modes combine the result with the frame buffer
// on all four bytes, alpha included.
//
// Coverage: a span from x0 to x1 covers the columns ceil(x0 - 0.5) up to but
// excluding ceil(x1 - 0.5) (pixel centres at +0.5); rows likewise. Texture
// positions inside the routines are 16.16 texel positions.
//
// Every routine clips to the surface and its clip rectangle and never reads
// outside the texture. The clip leaves out pixels and nothing else: each
// pixel inside it is what the primitive drawn without the clip puts there.
#pragma once

#include <climits>
#include <cstdint>

namespace Engine::Graphics {
class CTextureOpacity;
}

namespace Engine::Graphics::Software {

struct SSurface
{
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0; // bytes
    // Only columns [clipLeft, clipRight) and rows [clipTop, clipBottom) are
    // drawn (the surface's own bounds hold as well).
    int clipLeft = 0, clipTop = 0, clipRight = INT_MAX, clipBottom = INT_MAX;
};

struct STexels
{
    const uint32_t* texels = nullptr; // rows tightly packed: stride width x 4 bytes
    int width = 0, height = 0;
    // Where the texels are all 0 (CTextureOpacity::IsZero), or null: a
    // one-to-one copy of zeros then reads none.
    const CTextureOpacity* opacity = nullptr;
};

enum EBlendMode : int
{
    BlendMode_Copy = 0,
    BlendMode_Add = 1, // one, one
    BlendMode_Premultiplied = 2, // one, inverse source alpha
    BlendMode_Alpha = 3, // source alpha, inverse source alpha
    BlendMode_AddAlpha = 4, // source alpha, one
};

// The colour that modulates nothing.
constexpr uint32_t kNoModulation = 0xFFFFFFFFu;

// The mode for the blend switch and the engine's factor pair; pairs other
// than the four blended ones copy.
int ChooseBlendMode(bool blending, int source, int destination);

// Per byte: (s x (k + 1)) >> 8.
uint32_t ModulatePixel(uint32_t s, uint32_t k);
// One pixel through a blend mode (s already modulated).
uint32_t BlendPixel(int mode, uint32_t d, uint32_t s);

// The colour is the source pixel; it is not modulated.
void FillRect(const SSurface& surface, float x0, float y0, float x1, float y1, int mode, uint32_t color);

// s0, t0: the texel position (16.16) at the rectangle's top-left corner.
void CopyRect(const SSurface& surface, const STexels& texture, float x0, float y0, float x1, float y1, int32_t s0,
              int32_t t0, int mode, uint32_t color);

// s0, t0 at the top-left corner, s1, t1 at the bottom-right one (16.16).
void ScaleRect(const SSurface& surface, const STexels& texture, float x0, float y0, float x1, float y1, int32_t s0,
               int32_t t0, int32_t s1, int32_t t1, int mode, uint32_t color);

struct STriangleVertex
{
    float x = 0, y = 0;
    float s = 0, t = 0; // texels
};

// Textured (texture.texels not null) or filled with the colour.
void DrawTriangle(const SSurface& surface, const STexels& texture, const STriangleVertex vertices[3], uint32_t color,
                  int mode);

// A one-pixel line of the colour: one pixel per column (or row, for lines
// steeper than 45 degrees), the end point excluded.
void DrawLine(const SSurface& surface, float x0, float y0, float x1, float y1, uint32_t color, int mode);

} // namespace Engine::Graphics::Software
