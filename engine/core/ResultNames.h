// Names of the COM, DirectInput and DirectSound result codes, for log lines
// such as "DirectSoundCreate(...) : %s".
#pragma once

#include <cstdint>

namespace Engine {

// The code's name, or "Unknown HRESULT". Never null.
const char* GetHResultName(uint32_t code);

} // namespace Engine
