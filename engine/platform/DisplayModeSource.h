// The display modes the system offers, behind an interface that tests feed
// (a headless X server has a single mode, so mode lists are tested with a
// fake source).
#pragma once

#include <memory>
#include <vector>

namespace Engine::Platform {

struct SDisplayMode
{
    int width = 0;
    int height = 0;
    int refreshRate = 0; // Hz, 0 when unknown
    int bitsPerPixel = 0;
    int reserved = 0; // always 0
};

class IDisplayModeSource
{
public:
    virtual ~IDisplayModeSource() = default;
    // False (and mode untouched) when the desktop's mode cannot be read.
    virtual bool GetDesktopMode(SDisplayMode& mode) = 0;
    // The modes of the main display in the system's order, duplicates kept.
    virtual std::vector<SDisplayMode> GetModes() = 0;
};

// The main display's modes as the video system reports them.
std::unique_ptr<IDisplayModeSource> CreateSystemDisplayModeSource();

} // namespace Engine::Platform
