// Program entry: one application object with the game's screens, run once.
// ENGINE_AUTOTEST=FILE plays the script in FILE (status 3 when it fails);
// with ENGINE_AUTOTEST_WINDOW_INPUT=1 the real pointer and keyboard reach
// the game as well. A game a quit signal ended (Ctrl+C, SIGTERM, SIGHUP)
// ends by that signal, wherever it was, once what a quit writes is written.
// A display or window that goes away ends it with status 4
// (engine/platform/DisplayLoss.h).
#include "engine/platform/DisplayLoss.h"
#include "engine/platform/Environment.h"
#include "engine/platform/QuitSignals.h"
#include "game/app/Autotest.h"
#include "game/app/GameApplication.h"
#include "game/screens/PartFactory.h"

#include <cstdio>
#include <memory>
#include <string>

namespace Platform = Engine::Platform;

int main(int argc, char** argv)
{
    Platform::EndByQuitSignalAtExit();
    std::unique_ptr<Game::CGameApplication> app(Game::CreateApplication());
    app->SetPartFactory(Game::CreatePartFactory());
    if (const std::string script = Platform::GetEnvironment(Platform::Switch::kAutotest); !script.empty()) {
        std::unique_ptr<Game::CAutotest> autotest = Game::CAutotest::FromFile(script.c_str(), stdout);
        if (!autotest)
            return Game::CAutotest::kFailureStatus;
        autotest->Install();
        app->SetAutotest(std::move(autotest));
        app->SetWindowInputDuringAutotest(Platform::IsSwitchOn(Platform::Switch::kAutotestWindowInput));
    }
    app->StoreStartupPath();
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    app->SetCommandLine(commandLine.c_str());
    if (app->IsAnotherInstanceRunning()) {
        std::fprintf(stderr, "%s: another instance is already running\n", app->GetName().c_str());
        return 0;
    }
    const bool ran = app->Run();
    // A window another program destroyed: saved as on a close, but not a
    // normal end (a lost display ends the process with it from within Xlib).
    if (Platform::GetWindowLoss())
        return Platform::kDisplayLostStatus;
    if (app->GetAutotest() && app->GetAutotest()->HasFailed())
        return Game::CAutotest::kFailureStatus;
    return ran ? 0 : 1;
}
