// What a sound driver's Init is given. The silent driver takes this plain
// record; a device driver derives its own (e.g. with the window to attach to).
#pragma once

namespace Engine::Sound {

class CDriverParams
{
public:
    virtual ~CDriverParams() = default;
};

} // namespace Engine::Sound
