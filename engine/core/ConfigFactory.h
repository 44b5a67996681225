// What the application supplies to the config: the config object of its kind
// and the player profiles of its kind. The application frame implements it
// with its CreateConfigFile and CreatePlayerProfile operations, which the
// game overrides.
#pragma once

namespace Engine {

class CStdGameConfigFile;
class CStdGamePlayerProfile;

class IConfigFactory
{
public:
    // New objects, unreferenced: the caller takes the first reference.
    virtual CStdGameConfigFile* CreateConfigFile() = 0;
    virtual CStdGamePlayerProfile* CreatePlayerProfile() = 0;

protected:
    ~IConfigFactory() = default;
};

} // namespace Engine
