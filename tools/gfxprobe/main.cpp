// gfxprobe: opens the engine's main window through the renderer base and the
// application's main loop, and prints the input edges the frame ticks see:
//   key <DirectInput code>       a key's pressed edge
//   button <0|1|2> <x> <y>       a button's pressed edge, at the logical position
//   wheel <delta>                a tick's wheel total
//   move <x> <y>                 the logical position changed
//   delta <dx> <dy>              a tick's mouse movement, unclamped (--input polled)
// --input polled asks the start-up mask for the polled keyboard and mouse
// drivers instead of the window-message ones (the default, --input messages).
// Closing the window ends the loop with status 0. Runs on the renderer
// without a device, so it needs a display but no graphics driver. Without a
// display (every command) it fails at once with status 1: SDL would open an
// invisible off-screen window that never gets the focus and never ends.
#include "engine/app/StdApplication.h"
#include "engine/graphics/Graphics_Null.h"
#include "engine/input/InputState.h"
#include "tools/common/ToolSupport.h"
#include "tools/gfxprobe/AppCommand.h"
#include "tools/gfxprobe/PlaceCommand.h"
#include "tools/gfxprobe/RenderCommand.h"
#include "tools/gfxprobe/SpriteCommand.h"
#include "tools/gfxprobe/TextCommand.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using namespace Engine;

class CProbeApplication : public CStdApplication
{
public:
    CProbeApplication(int frameMilliseconds, bool polled) : m_frameMilliseconds(frameMilliseconds), m_polled(polled)
    {
        SetName("gfxprobe");
        SetWindowWidth(800);
        SetWindowHeight(600);
        // The renderer without a device: a real window, nothing drawn.
        SGraphicsDriver null;
        null.shortName = null.longName = "Null";
        null.factory = [](Input::CInputState* input) { return new Graphics::CGraphics_Null(input); };
        SetGraphicsDrivers({null});
    }

    void ApplyConfigVideoMode(Graphics::CVideoMode& mode) override
    {
        CStdApplication::ApplyConfigVideoMode(mode);
        mode.fullScreen = false; // the test reads the 800 x 600 client area
    }

    uint32_t GetRequestedSubsystems() const override
    {
        const uint32_t mask = CStdApplication::GetRequestedSubsystems();
        // Polled: the mouse's movement unclamped, so that "delta" shows what
        // the device read.
        return m_polled
            ? (mask | Subsystem_SystemCursorPositions) & ~uint32_t(Subsystem_WindowKeyboard | Subsystem_WindowMouse)
            : mask;
    }

    void UpdateInput() override
    {
        CStdApplication::UpdateInput();
        if (!m_announced) {
            m_announced = true;
            std::fprintf(stderr, "gfxprobe: ticking\n"); // tests wait for this before sending input
        }
        ReportEdges();
    }

    void OnAfterDraw() override
    {
        // No device paces the frames: keep the loop from spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(m_frameMilliseconds));
    }

private:
    void ReportEdges()
    {
        const Input::CMouseState& mouse = GetMouse();
        if (mouse.GetX() != m_lastX || mouse.GetY() != m_lastY) {
            m_lastX = mouse.GetX();
            m_lastY = mouse.GetY();
            std::printf("move %d %d\n", m_lastX, m_lastY);
        }
        for (int code = 0; code < 256; ++code)
            if (GetKeyboard().IsKeyPressed(code))
                std::printf("key %d\n", code);
        for (int button = 0; button < 3; ++button)
            if (mouse.IsButtonPressed(button))
                std::printf("button %d %d %d\n", button, mouse.GetX(), mouse.GetY());
        if (mouse.GetWheelDelta() != 0)
            std::printf("wheel %d\n", mouse.GetWheelDelta());
        if (m_polled && (mouse.GetDeltaX() != 0 || mouse.GetDeltaY() != 0))
            std::printf("delta %d %d\n", mouse.GetDeltaX(), mouse.GetDeltaY());
        std::fflush(stdout);
    }

    int m_frameMilliseconds;
    bool m_polled;
    bool m_announced = false;
    int m_lastX = 0, m_lastY = 0;
};

using Tools::Usage;

// Every command's usage, printed whole for any command line gfxprobe does
// not take.
const char kUsage[] =
    "usage: gfxprobe window [--frame-ms N] [--input messages|polled]\n"
    "       gfxprobe app\n"
    "       gfxprobe render --driver D3D8|OpenGL|SFTW --scene ref|sprites|dirty --out FILE.png\n"
    "                       [--compare OTHER.png] [--log FILE] [--fullscreen on|off] [--repaint on|off]\n"
    "                       [--hold MS]\n"
    "       gfxprobe sprite --spr F --sprite NAME --time T --at X,Y [--delayed] [--mode-change]\n"
    "                       [--log FILE] [--expect X,Y,RRGGBB]... --out P.png\n"
    "       gfxprobe text --locale F.xml --font ID --spr F.spr --box X,Y,W,H\n"
    "                     [--align left|center|right|justify] [--valign top|center|bottom] [--wrap]\n"
    "                     [--driver OpenGL|D3D8|SFTW] TEXT --out t.png [--compare OTHER.png]\n"
    "       gfxprobe place F.place --layer NAME [--at X,Y] [--expect X,Y,RRGGBB]... [--log FILE] --out P.png\n";

int RunProbe(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "render") == 0)
        return RunRenderCommand(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "app") == 0)
        return RunAppCommand(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "sprite") == 0)
        return RunSpriteCommand(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "text") == 0)
        return RunTextCommand(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "place") == 0)
        return RunPlaceCommand(argc - 1, argv + 1);
    if (argc < 2 || std::strcmp(argv[1], "window") != 0)
        return Usage();
    int frameMilliseconds = 16;
    bool polled = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frame-ms") == 0 && i + 1 < argc) {
            if (!Tools::ParseInt(argv[++i], frameMilliseconds, 0, 1000))
                return Usage();
        } else if (std::strcmp(argv[i], "--input") == 0 && i + 1 < argc &&
                   (std::strcmp(argv[i + 1], "polled") == 0 || std::strcmp(argv[i + 1], "messages") == 0))
            polled = std::strcmp(argv[++i], "polled") == 0;
        else
            return Usage();
    }
    if (!RequireDisplay())
        return 1;
    CProbeApplication application(frameMilliseconds, polled);
    return application.Run() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Tools::SetTool("gfxprobe", kUsage);
    return Tools::RunGuarded([&] { return RunProbe(argc, argv); });
}
