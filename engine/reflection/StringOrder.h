// The order of engine strings used by the "Engine::CString" comparator:
// byte-wise on unsigned bytes, a proper prefix first, and the empty string
// (IsEmpty) before every other. It agrees with CString::operator< and also
// orders texts that hold zero bytes.
#pragma once

#include "engine/core/String.h"

namespace Engine {

// True when a sorts before b or equals it.
bool operator<=(const CString& a, const CString& b);

} // namespace Engine
