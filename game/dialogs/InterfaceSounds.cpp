/*
 * Gets from a control to the game application by a checked cast, and from there to a sound picked
 * by member pointer.
 */
#include "game/dialogs/InterfaceSounds.h"

#include "engine/controls/BaseControl.h"
#include "engine/graphics/GraphicsHost.h"

namespace Game {

CGameApplication* FindGameApplication(const Engine::Controls::CBaseControl& control)
{
    return dynamic_cast<CGameApplication*>(control.GetApplication());
}

void PlayInterfaceSound(const Engine::Controls::CBaseControl& control, InterfaceSound sound)
{
    CGameApplication* application = FindGameApplication(control);
    CGameApplication::CSounds* sounds = application ? application->GetSounds() : nullptr;
    // The sound set is tested first, since applying the member pointer to null is undefined.
    if (sounds && (sounds->*sound))
        (sounds->*sound)->PlayOnce();
}

} // namespace Game
