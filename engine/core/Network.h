// The application's "Internet" subsystem. Windows needs its socket library
// started before use; Linux sockets need nothing, so start-up only reports
// success in the same log line.
#pragma once

namespace Engine {

// Logs "WSAStartup(...) : OK"; true.
bool StartNetwork();
// Pairs with a successful StartNetwork.
void StopNetwork();

} // namespace Engine
