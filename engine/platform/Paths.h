// The names and folders the application frame derives at start-up: the
// executable's name, the current folder, and the per-user folders for data
// (log, config) and settings (the registry file).
#pragma once

#include <string>

namespace Engine::Platform {

// File name of the running executable without folder and extension
// ("/opt/game/Tamberwickson.bin" gives "Tamberwickson"); "Application" when
// it cannot be found.
std::string GetExecutableName();

// The current folder, without a trailing '/' (except for "/"); empty when it
// cannot be read (e.g. it was removed).
std::string GetCurrentFolder();
bool SetCurrentFolder(const std::string& path);

// "$XDG_DATA_HOME/<company>/<application>/" (XDG_DATA_HOME defaulting to
// "~/.local/share"), created with mode 0700 at every level this call makes.
// Always ends with '/'. Empty when no home is known, a name is empty, "." or
// "..", or the folders cannot be created; the caller then has no folder to
// write into (never the current folder in its place).
// A '/' inside a name becomes '_', so a name never adds a level.
std::string GetUserDataFolder(const std::string& company, const std::string& application);
// The data folder as GetUserDataFolder makes it, checked for use. path is
// the folder (ending with '/') when it exists, else empty; problem is empty
// when files can be created in it, else one line naming the folder and the
// reason (it could not be made, or it may not be written).
struct SUserFolder
{
    std::string path;
    std::string problem;
};
SUserFolder CheckUserDataFolder(const std::string& company, const std::string& application);
// The same under "$XDG_CONFIG_HOME" (default "~/.config").
std::string GetUserConfigFolder(const std::string& company, const std::string& application);

} // namespace Engine::Platform
