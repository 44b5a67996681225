/*
 * Reads the modes of SDL's display 0 and converts them to the engine's own struct. Creating the
 * source tries to start SDL's video subsystem, and each query tries again if that failed. A query
 * that still has no video returns false or an empty list. Once started, video is held until the
 * source is destroyed.
 */
#include "engine/platform/DisplayModeSource.h"

#include "engine/platform/VideoSubsystem.h"

#include <SDL.h>

namespace Engine::Platform {

namespace {

SDisplayMode ToMode(const SDL_DisplayMode& mode)
{
    SDisplayMode out;
    out.width = mode.w;
    out.height = mode.h;
    out.refreshRate = mode.refresh_rate;
    // Counted in storage bits, as Windows counts a 24-bit desktop with
    // padding: SDL's RGB888 is 24 significant bits in 32.
    out.bitsPerPixel = SDL_BYTESPERPIXEL(mode.format) * 8;
    return out;
}

class CSdlDisplayModeSource : public IDisplayModeSource
{
public:
    CSdlDisplayModeSource() { m_started = StartVideoSubsystem(); }
    ~CSdlDisplayModeSource() override
    {
        // SDL counts the starts of a subsystem, so a quit without a successful start here could
        // end video for another user of it.
        if (m_started)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    CSdlDisplayModeSource(const CSdlDisplayModeSource&) = delete;
    CSdlDisplayModeSource& operator=(const CSdlDisplayModeSource&) = delete;

    bool GetDesktopMode(SDisplayMode& mode) override
    {
        SDL_DisplayMode desktop;
        if (!Started() || SDL_GetDesktopDisplayMode(0, &desktop) != 0)
            return false;
        mode = ToMode(desktop);
        return true;
    }

    std::vector<SDisplayMode> GetModes() override
    {
        std::vector<SDisplayMode> modes;
        // SDL gives a negative count on failure; the loop then does not run and the list stays
        // empty.
        const int count = Started() ? SDL_GetNumDisplayModes(0) : 0;
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) == 0)
                modes.push_back(ToMode(mode));
        }
        return modes;
    }

private:
    // A display that could not be reached is tried again when asked.
    bool Started()
    {
        if (!m_started)
            m_started = StartVideoSubsystem();
        return m_started;
    }

    bool m_started = false;
};

} // namespace

std::unique_ptr<IDisplayModeSource> CreateSystemDisplayModeSource()
{
    return std::make_unique<CSdlDisplayModeSource>();
}

} // namespace Engine::Platform
