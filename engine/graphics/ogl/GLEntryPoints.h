// The newer OpenGL entry points the back end uses, looked up by name when
// the context is made; each stays null when the driver lacks it, which
// switches its feature off.
#pragma once

#include "engine/graphics/ogl/GLHeaders.h"

namespace Engine::Graphics {

struct SGLEntryPoints
{
    PFNGLACTIVETEXTUREARBPROC activeTexture = nullptr;
    PFNGLCLIENTACTIVETEXTUREARBPROC clientActiveTexture = nullptr;
    PFNGLSECONDARYCOLORPOINTEREXTPROC secondaryColorPointer = nullptr;
    PFNGLCOMPRESSEDTEXIMAGE2DARBPROC compressedTexImage2D = nullptr;
    PFNGLCOMPRESSEDTEXSUBIMAGE2DARBPROC compressedTexSubImage2D = nullptr;
    PFNGLDRAWRANGEELEMENTSEXTPROC drawRangeElements = nullptr;
    // Loaded but never called: vertex and index data stay in client memory.
    PFNGLGENBUFFERSARBPROC genBuffers = nullptr;
    PFNGLBINDBUFFERARBPROC bindBuffer = nullptr;
    PFNGLBUFFERDATAARBPROC bufferData = nullptr;
    PFNGLBUFFERSUBDATAARBPROC bufferSubData = nullptr;
    PFNGLDELETEBUFFERSARBPROC deleteBuffers = nullptr;
    PFNGLMAPBUFFERARBPROC mapBuffer = nullptr;
    PFNGLUNMAPBUFFERARBPROC unmapBuffer = nullptr;
};

} // namespace Engine::Graphics
