#include "engine/app/GraphicsDriver.h"

#include "engine/core/Log.h"
#include "engine/graphics/Graphics_Null.h"
#include "engine/graphics/ogl/OpenGLDriver.h"
#include "engine/graphics/sftw/SoftwareDriver.h"

#include <utility>

namespace Engine {

namespace {

// The place of a back end this build does not have: it fails where a
// missing driver library would, so the walk goes on to the next entry.
class CGraphics_Unavailable : public Graphics::CGraphics_Null
{
public:
    CGraphics_Unavailable(Input::CInputState* windowRecord, CString className)
        : CGraphics_Null(windowRecord), m_className(std::move(className))
    {}

    bool InitDriverLibrary() override
    {
        CLog::GetInstance().WriteLine("Engine::Graphics::%s::InitDriverLibrary() : FAILED : not in this build",
                                      m_className.c_str());
        return false;
    }

private:
    CString m_className;
};

SGraphicsDriver::Factory Unavailable(const char* className)
{
    return [className](Input::CInputState* input) -> Graphics::CGraphics* {
        return new CGraphics_Unavailable(input, className);
    };
}

} // namespace

GraphicsDriverTable CreateDefaultGraphicsDrivers()
{
    GraphicsDriverTable table(3);
    table[0] = {3, "D3D8", "Direct3D 8", Unavailable("CGraphics_D3D8"), true, true};
    table[1] = {Graphics::kOpenGLDriverId,
                Graphics::kOpenGLDriverShortName,
                Graphics::kOpenGLDriverLongName,
                Graphics::CreateGraphics_OGL,
                true,
                true};
    table[2] = {Graphics::kSoftwareDriverId,
                Graphics::kSoftwareDriverShortName,
                Graphics::kSoftwareDriverLongName,
                Graphics::CreateGraphics_SFTW,
                false,
                true};
    return table;
}

} // namespace Engine
