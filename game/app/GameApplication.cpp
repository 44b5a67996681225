#include "game/app/GameApplication.h"

#include "engine/core/Log.h"
#include "engine/core/StdGameConfigFile.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/Paths.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Game {

CGameApplication::CGameApplication() = default;

void CGameApplication::LoadConfig()
{
    const std::string problem = Engine::Platform::DescribeReadProblem("play.url");
    if (!problem.empty()) {
        // The message box may not show (no display, no dialog helper): the
        // log and stderr always say which file is missing, and why.
        const std::string path = Engine::Platform::GetCurrentFolder() + "/play.url";
        Engine::CLog::GetInstance().WriteLine("CGameApplication::LoadConfig() : Cannot open file '%s' for reading (%s)",
                                              path.c_str(), problem.c_str());
        std::fprintf(stderr, "%s: cannot open '%s' for reading: %s\n", GetName().c_str(), path.c_str(),
                     problem.c_str());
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
