/*
 * Matches the GL_RENDERER string against known software names. No match, or the hardware switch
 * being on, gives back the struct's defaults, all off. The name is tested first, so the switch's
 * line is logged only for a software rasteriser.
 */
#include "engine/graphics/ogl/GLDriverPath.h"

#include "engine/core/Log.h"
#include "engine/graphics/ogl/GLEntryPoints.h"
#include "engine/platform/Environment.h"
#include "engine/platform/GLContext.h"

#include <cstring>

namespace Engine::Graphics {

bool IsSoftwareGLRenderer(const char* renderer)
{
    static const char* const kSoftware[] = {"llvmpipe", "softpipe", "Software Rasterizer", "GDI Generic"};
    // Part of the string is enough, since llvmpipe's name is followed by other details. A null
    // string matches nothing.
    for (const char* name : kSoftware)
        if (renderer && std::strstr(renderer, name))
            return true;
    return false;
}

bool IsGLDrivenAsHardware()
{
    return Platform::IsSwitchOn(Platform::Switch::kGLAsHardware);
}

SGLDriverPath ChooseGLDriverPath(Platform::CGLContext& context)
{
    const char* renderer = GLString(GL_RENDERER);
    SGLDriverPath path;
    if (!IsSoftwareGLRenderer(renderer))
        return path;
    if (IsGLDrivenAsHardware()) {
        CLog::GetInstance().WriteLine("%s : '%s' is driven as a graphics card", Platform::Switch::kGLAsHardware,
                                      renderer);
        return path;
    }
    path.software = true;
    path.presentWithoutSwap = context.CanPresentWithoutSwap();
    path.texelProgram = true;
    path.replaceForOpaqueWhite = true;
    return path;
}

} // namespace Engine::Graphics
