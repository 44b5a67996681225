// The way the GL back ends drive the current context's driver. A software
// rasteriser (Mesa's llvmpipe, as under a virtual X server) gets choices of
// its own, each paying there only: redrawing and showing only what changed
// (the back buffer shown without a swap keeps the rest), the texel program
// for quads drawn one to one (GLTexelProgram.h), and GL_REPLACE where every
// vertex of a textured draw is opaque white. A graphics card gets none of
// them: whole frames, swaps, fixed-function quads that modulate.
//
// ENGINE_GL_AS_HARDWARE set to anything but 0 drives a software rasteriser
// as a graphics card in every respect (its creation under a renderer that
// requires hardware too), so that the path players with a card take is
// played where there is none. ENGINE_GL_PRESENT_BY_SWAP (GLContext.h) turns
// off only the present without a swap, and with it the redraw of what
// changed.
#pragma once

namespace Engine::Platform {
class CGLContext;
}

namespace Engine::Graphics {

struct SGLDriverPath
{
    // The driver rasterises in software and is driven as such.
    bool software = false;
    // Frames are shown without swapping, the back buffer keeping them:
    // a renderer may redraw and show only what changed.
    bool presentWithoutSwap = false;
    // Textured quads that show their texels one to one are drawn through
    // the texel program.
    bool texelProgram = false;
    // Unit 0 replaces with its texel where modulating by the draw's vertex
    // colours, all opaque white, would give the same.
    bool replaceForOpaqueWhite = false;
};

// Whether a GL_RENDERER string names a rasteriser that runs on the CPU.
bool IsSoftwareGLRenderer(const char* renderer);

// Whether ENGINE_GL_AS_HARDWARE asks for a software rasteriser to be driven
// as a graphics card.
bool IsGLDrivenAsHardware();

// The path for the driver of the context, which must be current: its
// GL_RENDERER, what it can present, and ENGINE_GL_AS_HARDWARE. Logs a line
// when the variable turns a software rasteriser's choices off.
SGLDriverPath ChooseGLDriverPath(Platform::CGLContext& context);

} // namespace Engine::Graphics
