// The game's list and scroll bar: the engine's, under names the game's
// place documents use. The list is not registered itself; the players'
// list derives from it.
#pragma once

#include "engine/controls/List.h"
#include "engine/controls/Slider.h"

namespace Game {

class CPuzzleList : public Engine::Controls::CList
{};

class CPuzzleScroll : public Engine::Controls::CSlider
{};

} // namespace Game
