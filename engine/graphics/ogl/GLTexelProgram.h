// The shader both OpenGL back ends draw with where fixed-function texturing
// would only hand on the texel of unit 0.
//
// On llvmpipe such a draw costs about three times what the picture needs:
// fixed-function texturing samples through a projected coordinate, which
// keeps every quad off the rasteriser's linear path. A program that samples
// a plain two-component coordinate and writes the texel lets an unrotated
// quad of a BGRA texture go that path; for unfiltered texels llvmpipe
// samples and blends there as it does elsewhere, so the picture is the one
// fixed function draws. On other drivers the program is not made: fixed
// function costs them nothing extra.
#pragma once

#include "engine/graphics/ogl/GLHeaders.h"

#include <cstddef>
#include <cstdint>

namespace Engine::Platform {
class CGLContext;
}

namespace Engine::Graphics {

class CGLTexelProgram
{
public:
    CGLTexelProgram() = default;
    CGLTexelProgram(const CGLTexelProgram&) = delete;
    CGLTexelProgram& operator=(const CGLTexelProgram&) = delete;

    // Makes the program in the current context when it offers shaders;
    // false otherwise, and Begin then never uses it.
    bool Create(const Platform::CGLContext& context);
    // Before the context goes.
    void Release();
    bool IsCreated() const { return m_program != 0; }

    // Around one draw: with the program when unit 0 replaces with its 2D
    // texel (the caller's knowledge: no other unit textures) and nothing of
    // the fixed-function state adds to that texel; with fixed function
    // otherwise. End puts fixed function back for every other GL use.
    bool Begin(bool replacesWithTexel);
    void End();

    // Whether each quad of the vertices [first, first + count) maps the
    // texels of unit 0's texture one to one onto pixels through the current
    // transforms: edges as long in pixels as in texels, the same way round.
    // Magnified otherwise, llvmpipe's linear path may pick the neighbour of
    // a texel at its edge where its general path does not. Vertices start
    // with their position (three floats); their first texture coordinates
    // (two floats) are texCoordOffset bytes in. Unit 0 must be the active
    // unit.
    static bool QuadsMapTexelsOneToOne(const uint8_t* vertices, size_t stride, size_t texCoordOffset, int64_t first,
                                       int64_t count);
    // Whether the current fixed-function state hands on unit 0's texel as
    // it is, unfiltered: replace mode, a 2D texture sampled nearest,
    // untransformed coordinates, and no fog, lighting, colour sum, alpha
    // test, point sprite or user clip plane. Unit 0 must be the active unit;
    // coordinates come as two components (both back ends hand them so).
    static bool FixedFunctionPassesTexel();

private:
    PFNGLUSEPROGRAMPROC m_useProgram = nullptr;
    PFNGLDELETEPROGRAMPROC m_deleteProgram = nullptr;
    GLuint m_program = 0;
    bool m_inUse = false;
};

} // namespace Engine::Graphics
