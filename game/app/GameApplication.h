// The game's application class: its names, files and frame. The screens and
// their flow join it as the game grows.
#pragma once

#include "engine/app/StdGameApplication.h"

namespace Game {

class CGameApplication : public Engine::CStdGameApplication
{
public:
    CGameApplication();

    Engine::CString GetPackFileName() override { return "Tamberwickson.pak"; }
    Engine::CString GetConfigFileName() override { return "Tamberwickson.cfg"; }
    // The installation must hold "play.url" in the current folder; without it
    // the game refuses to start.
    void LoadConfig() override;
    Engine::CStdGameConfigFile* CreateConfigFile() override;
};

// Creates the game's application object with its name, company and window.
Engine::CStdGameApplication* CreateApplication();

} // namespace Game
