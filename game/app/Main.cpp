// Program entry: one application object, run once.
#include "game/app/GameApplication.h"

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    std::unique_ptr<Engine::CStdGameApplication> app(Game::CreateApplication());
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
    return app->Run() ? 0 : 1;
}
