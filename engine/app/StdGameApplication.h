// The standard game application: stores the start-up path for the installer
// and the launcher to find.
#pragma once

#include "engine/app/StdApplication.h"

namespace Engine {

class CStdGameApplication : public CStdApplication
{
public:
    void StoreStartupPath() override;
};

} // namespace Engine
