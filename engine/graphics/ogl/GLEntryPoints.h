// The newer OpenGL entry points the back end uses, looked up by name when
// the context is made; each stays null when the driver lacks it, which
// switches its feature off.
#pragma once

#include "engine/graphics/ogl/GLHeaders.h"

namespace Engine::Platform {
class CGLContext;
}

namespace Engine::Graphics {

struct SGLEntryPoints
{
    PFNGLACTIVETEXTUREARBPROC activeTexture = nullptr;
    PFNGLCLIENTACTIVETEXTUREARBPROC clientActiveTexture = nullptr;
    PFNGLSECONDARYCOLORPOINTEREXTPROC secondaryColorPointer = nullptr;
    PFNGLCOMPRESSEDTEXIMAGE2DARBPROC compressedTexImage2D = nullptr;
    PFNGLCOMPRESSEDTEXSUBIMAGE2DARBPROC compressedTexSubImage2D = nullptr;
    PFNGLGETCOMPRESSEDTEXIMAGEARBPROC getCompressedTexImage = nullptr;
    PFNGLDRAWRANGEELEMENTSEXTPROC drawRangeElements = nullptr;
    // A framebuffer object draws into a texture (the Direct3D 8
    // translation's back buffer of its own).
    PFNGLGENFRAMEBUFFERSEXTPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFEREXTPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DEXTPROC framebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC checkFramebufferStatus = nullptr;
    PFNGLDELETEFRAMEBUFFERSEXTPROC deleteFramebuffers = nullptr;
    // Loaded but never called: vertex and index data stay in client memory.
    PFNGLGENBUFFERSARBPROC genBuffers = nullptr;
    PFNGLBINDBUFFERARBPROC bindBuffer = nullptr;
    PFNGLBUFFERDATAARBPROC bufferData = nullptr;
    PFNGLBUFFERSUBDATAARBPROC bufferSubData = nullptr;
    PFNGLDELETEBUFFERSARBPROC deleteBuffers = nullptr;
    PFNGLMAPBUFFERARBPROC mapBuffer = nullptr;
    PFNGLUNMAPBUFFERARBPROC unmapBuffer = nullptr;
};

// glGetString's text for the name, empty where the driver gives none.
const char* GLString(GLenum name);

// Whether the space-separated extension list names the extension.
bool HasGLExtension(const char* extensions, const char* name);

// The entry points of the current context that its extensions offer.
SGLEntryPoints LoadGLEntryPoints(const Platform::CGLContext& context, const char* extensions);

// Draws the texture from texture coordinates (u0, v0) to (u1, v1) (texels
// {u0, v0, u1, v1}) over the rectangle {x, y, width, height} of a window of
// windowWidth x windowHeight pixels (GL window coordinates, texture row 0 at
// the bottom), with nothing but the texture: every state it touches, on
// every texture unit, is put back.
void DrawTextureToWindow(const SGLEntryPoints& gl, int textureUnits, unsigned texture, const float texels[4],
                         int windowWidth, int windowHeight, const int rect[4], int filter);

// Sanitizer builds: the driver's first draw and copy of the process, made
// with leak checks off (what they keep for good is the driver's); nothing
// otherwise. Every state it touches is restored.
void WarmUpGLRasteriser();

} // namespace Engine::Graphics
