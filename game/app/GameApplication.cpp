#include "game/app/GameApplication.h"

#include "engine/core/Log.h"
#include "engine/core/StdGameConfigFile.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/MessageBox.h"

#include <cstdlib>

namespace Game {

CGameApplication::CGameApplication() = default;

void CGameApplication::LoadConfig()
{
    if (!Engine::Platform::FileExists("play.url")) {
        Engine::Platform::ShowMessageBox("Error",
                                         "Some files are corrupt. The game may not run. Please reinstall the game.",
                                         Engine::Platform::EMessageBoxKind::Warning);
        // A broken installation is a failure: nothing is saved, status 1.
        std::exit(1);
    }
    CStdGameApplication::LoadConfig();
}

Engine::CStdGameConfigFile* CGameApplication::CreateConfigFile()
{
    return new Engine::CStdGameConfigFile(0xFDFDFDFD, 0x11000);
}

Engine::CStdGameApplication* CreateApplication()
{
    auto* app = new CGameApplication;
    app->SetName("Tamberwickson");
    app->SetUseCommonDataFolder(true);
    app->SetWindowWidth(800);
    app->SetWindowHeight(600);
    app->SetCompanyName("Harwelkin");
    return app;
}

} // namespace Game
