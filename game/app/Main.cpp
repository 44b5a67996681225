// Program entry: one application object, run once.
#include "game/app/GameApplication.h"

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
    if (app->IsAnotherInstanceRunning())
        return 0;
    return app->Run() ? 0 : 1;
}
