// The game's label: an engine static that is never clipped to its parent
// and writes in white.
#pragma once

#include "engine/controls/Static.h"

namespace Game {

class CPuzzleStatic : public Engine::Controls::CStatic
{
public:
    CPuzzleStatic();
};

} // namespace Game
