// How a game control reaches the game: through its controls manager's
// renderer and that renderer's application, as every control of the tree
// does. A tree without the game application behind it (a tool, a test of
// the engine's controls) plays no interface sounds.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/sound/Sample.h"
#include "game/app/GameApplication.h"

namespace Engine::Controls {
class CBaseControl;
}

namespace Game {

// Null when the control's tree does not belong to the game application.
CGameApplication* FindGameApplication(const Engine::Controls::CBaseControl& control);

using InterfaceSound = Engine::ref_ptr<Engine::Sound::CSample> CGameApplication::CSounds::*;

// Plays one of the application's interface sounds once; nothing when the
// application or that sound is missing.
void PlayInterfaceSound(const Engine::Controls::CBaseControl& control, InterfaceSound sound);

} // namespace Game
