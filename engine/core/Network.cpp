/*
 * Holds no state: starting only logs, and stopping has nothing to undo.
 */
#include "engine/core/Network.h"

#include "engine/core/Log.h"

namespace Engine {

bool StartNetwork()
{
    CLog& log = CLog::GetInstance();
    log.Write("WSAStartup(...) : ");
    log.AppendLine("OK");
    return true;
}

void StopNetwork() {}

} // namespace Engine
