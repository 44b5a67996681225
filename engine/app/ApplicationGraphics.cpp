// Graphics start-up: Settings.xml, the walk over the driver table with its
// video-memory rule, the renderer's companions, the report when no renderer
// starts, and the later mode changes.
#include "engine/app/Application.h"
#include "engine/app/LumoPlaceEffects.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/StdioFile.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/SpriteQueue.h"
#include "engine/input/MouseState.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/resources/MapFile.h"
#include "engine/resources/ParticleImages.h"
#include "engine/resources/PlaceFile.h"
#include "engine/resources/SprFileManager.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/Window.h"
#include "particles/LumoException.h"
#include "particles/LumoGraphics.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace Engine {

namespace {

// "On" 1, "Off" 0 in any letter case; anything else (or nothing) -1.
int ReadSwitch(const CXMLElement& element, const char* name)
{
    const CString& value = element.GetAttrValue(name);
    if (value.CompareNoCase("On") == 0)
        return 1;
    if (value.CompareNoCase("Off") == 0)
        return 0;
    return -1;
}

struct SFileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};

// Settings.xml is optional and written by hand: one that cannot be read is
// said (in the log and on stderr) and the start goes on without it.
void ReportUnreadableSettings(const std::string& reason)
{
    const CString line = FormatString("Settings.xml : %s : starting on the defaults", reason.c_str());
    CLog::GetInstance().WriteLine("%s", line.c_str());
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace

void CApplication::ReadSettingsXml(CSettings& settings)
{
    if (Platform::IsDirectory("Settings.xml")) {
        ReportUnreadableSettings("is a folder");
        return;
    }
    std::unique_ptr<FILE, SFileCloser> handle(std::fopen("Settings.xml", "rb"));
    if (!handle) {
        if (errno != ENOENT)
            ReportUnreadableSettings(std::strerror(errno));
        return;
    }
    CStdioFile file(handle.get());
    CXMLFile document;
    if (!document.Load(file)) {
        ReportUnreadableSettings(document.GetLastError().IsEmpty() ? std::string("cannot be read")
                                                                   : std::string(document.GetLastError().c_str()));
        return;
    }
    if (!document.GetRoot()) {
        ReportUnreadableSettings("no root element");
        return;
    }
    int fullScreen = -1, bpp32 = -1;
    const SGraphicsDriver* driver = nullptr;
    if (const CXMLElement* root = document.GetRoot()) {
        if (const CXMLElement* graphics = root->FindChild(nullptr, "graphics")) {
            const CString& name = graphics->GetAttrValue("driver");
            for (const SGraphicsDriver& entry : m_graphicsDrivers)
                if (!name.IsEmpty() && !driver && name.CompareNoCase(entry.shortName.c_str()) == 0)
                    driver = &entry;
            fullScreen = ReadSwitch(*graphics, "fullscreen");
            bpp32 = ReadSwitch(*graphics, "bpp32");
        }
        OnReadSettings(settings, root);
    }
    settings.fullScreen = fullScreen;
    settings.bpp32 = bpp32;
    settings.driver = driver;
}

uint32_t CApplication::InitGraphics(const SGraphicsDriver* named, const Graphics::CVideoMode& mode, uint32_t parts,
                                    uint32_t requiredVideoMemory)
{
    std::vector<const SGraphicsDriver*> tried;
    bool started = false;
    if (named) {
        tried.push_back(named);
        started = InitGraphicsDriver(*named, mode, requiredVideoMemory, false);
    } else {
        bool skipHardware = false;
        for (const SGraphicsDriver& driver : m_graphicsDrivers) {
            if (!driver.enabled || (skipHardware && driver.hardware))
                continue;
            tried.push_back(&driver);
            if (InitGraphicsDriver(driver, mode, requiredVideoMemory, driver.hardware)) {
                started = true;
                break;
            }
            if (requiredVideoMemory != 0xFFFFFFFFu && m_videoMemory[1] != 0xFFFFFFFFu &&
                requiredVideoMemory > m_videoMemory[1])
                skipHardware = true;
        }
    }
    if (!started) {
        ReportMissingGraphicsDriver(tried);
        throw CException(""); // the start ends without a second report
    }
    return StartGraphicsParts(parts);
}

bool CApplication::InitGraphicsDriver(const SGraphicsDriver& driver, const Graphics::CVideoMode& mode,
                                      uint32_t requiredVideoMemory, bool hardware)
{
    CLog::GetInstance().WriteLine("CApplication::InitGraphicsDriver(...) : Initializing Graphic Driver '%s'...",
                                  driver.longName.c_str());
    m_videoMemory[0] = m_videoMemory[1] = 0xFFFFFFFFu;
    Graphics::CGraphics* graphics = driver.factory ? driver.factory(m_input.get()) : nullptr;
    if (!graphics)
        return false;
    // The application owns it from here: should Create throw, OnDestroy
    // releases it like any started renderer.
    m_graphics = graphics;
    if (!graphics->InitDriverLibrary()) {
        delete graphics;
        m_graphics = nullptr;
        return false;
    }
    graphics->SetCheckDriver(hardware);
    graphics->SetVideoMemoryRecord(m_videoMemory);
    graphics->SetMinimumFreeVideoMemory(int(requiredVideoMemory));
    graphics->SetLetterboxAllowed(m_letterboxAllowed);
    if (graphics->Create(m_name.c_str(), mode)) {
        m_graphicsDriver = &driver;
        // The renderer's sprite-file manager, with the bitmap reload that
        // runs first after a device restore.
        Graphics::InstallSprFileManager(*graphics);
        Graphics::InstallPlaceFileManager(*graphics);
        Graphics::InstallMapFileManager(*graphics);
        return true;
    }
    graphics->Destroy();
    graphics->DoneDriverLibrary();
    delete graphics;
    m_graphics = nullptr;
    return false;
}

uint32_t CApplication::StartGraphicsParts(uint32_t parts)
{
    uint32_t started = 0;
    if (parts & GraphicsPart_Particles) {
        m_particleSystem = std::make_unique<Particles::CParticleSystem>(m_graphics, &Resources::DecodeParticleImage);
        // A library that cannot bind to the renderer is a missing part.
        try {
            m_particleSystem->InitDevice();
            started |= GraphicsPart_Particles;
            // Scene documents load their effect files through it.
            if (Graphics::CPlaceFileManager* places = m_graphics->GetPlaceFileManager())
                places->SetEffectsMaker(MakeLumoPlaceEffects(m_particleSystem.get()));
        } catch (const LumoGraphics::CLumoGraphicsException& e) {
            CLog::GetInstance().WriteLine("CApplication::InitGraphics(...) : particles : FAILED : %s",
                                          e.GetExceptionMessage() ? e.GetExceptionMessage() : "");
        } catch (const LumoParticles::CLumoException& e) {
            CLog::GetInstance().WriteLine("CApplication::InitGraphics(...) : particles : FAILED : %s",
                                          e.GetExceptionMessage() ? e.GetExceptionMessage() : "");
        }
    }
    if (parts & GraphicsPart_SpriteQueue) {
        Graphics::SetSpriteGraphics(m_graphics);
        if (Graphics::InitSpriteVertexBuffer()) {
            if (Graphics::InitSpriteQueue())
                started |= GraphicsPart_SpriteQueue;
            else
                Graphics::DoneSpriteVertexBuffer();
        }
    }
    // A line batcher without its buffers would draw nothing: its failure is
    // a missing part like the others.
    if ((parts & GraphicsPart_Lines) && m_graphics->GetLineRenderer()->Init())
        started |= GraphicsPart_Lines;
    return started;
}

void CApplication::ReportMissingGraphicsDriver(const std::vector<const SGraphicsDriver*>& tried)
{
    // Only the text: nothing is downloaded or opened from here.
    std::string text = "No graphics driver could be started.";
    for (const SGraphicsDriver* driver : tried)
        text += std::string("\nTried: ") + driver->longName.c_str();
    CLog::GetInstance().WriteLine("%s", text.c_str());
    ShowMessage("Error", text, Platform::EMessageBoxKind::Error);
}

void CApplication::StopGraphicsParts()
{
    if (Graphics::GetSpriteGraphics() == m_graphics && m_graphics)
        Graphics::DoneSpriteQueue();
    if (m_graphics)
        m_graphics->GetLineRenderer()->Done();
}

void CApplication::DestroyGraphics()
{
    if (!m_graphics)
        return;
    m_graphics->Destroy();
    m_graphics->DoneDriverLibrary();
    delete m_graphics;
    m_graphics = nullptr;
}

bool CApplication::IsPointerInWindow() const
{
    const Platform::IWindow* window = m_graphics ? m_graphics->GetWindow() : nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    if (!window || !window->GetCursorPosition(x, y))
        return false;
    window->GetClientSize(width, height);
    return x >= 0 && y >= 0 && x < width && y < height;
}

void CApplication::ChangeVideoMode(bool bpp32, bool fullScreen, bool hideSystemCursor, int width, int height)
{
    if (m_graphics) {
        const Graphics::CVideoMode& current = m_graphics->GetVideoMode();
        if (bpp32 != (current.colorBits > 16) || fullScreen != !m_graphics->IsWindowed()) {
            Graphics::CVideoMode mode = current;
            if (fullScreen)
                mode.colorBits = bpp32 ? 24 : 16; // a window keeps the desktop's depth
            if (width > 0)
                mode.width = width;
            if (height > 0)
                mode.height = height;
            mode.fullScreen = fullScreen;
            // The pointer stays over what it pointed at: the window system
            // keeps it at its old place in the window, which now shows
            // another part of the picture.
            const bool pointerInside = IsPointerInWindow();
            const int x = GetMouse().GetX(), y = GetMouse().GetY();
            m_graphics->ChangeVideoMode(mode);
            if (pointerInside)
                SetCursorPosition(x, y);
        }
    }
    ShowSystemCursor(hideSystemCursor ? 0 : 1);
}

} // namespace Engine
