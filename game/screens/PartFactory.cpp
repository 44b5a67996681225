/*
 * Turns the kind of a screen into a new screen object. Each call makes a fresh part, and only the
 * main menu receives the two flags.
 */
#include "game/screens/PartFactory.h"

#include "game/screens/PartGame.h"
#include "game/screens/PartHistory.h"
#include "game/screens/PartMainMenu.h"
#include "game/screens/PartSplash.h"
#include "game/screens/PartWheel.h"

namespace Game {

Engine::ref_ptr<CGamePart> CPartFactory::CreatePart(EPartKind kind, bool returning, bool fromSplash)
{
    switch (kind) {
    case EPartKind::Splash:
        return Engine::ref_ptr<CGamePart>(new CPartSplash);
    case EPartKind::MainMenu:
        return Engine::ref_ptr<CGamePart>(new CPartMainMenu(returning, fromSplash));
    case EPartKind::History:
        return Engine::ref_ptr<CGamePart>(new CPartHistory);
    case EPartKind::Wheel:
        return Engine::ref_ptr<CGamePart>(new CPartWheel);
    case EPartKind::Game:
        return Engine::ref_ptr<CGamePart>(new CPartGame);
    default:
        break;
    }
    // A kind without a case above still yields a part, which is told its kind, so this function
    // never returns null.
    return Engine::ref_ptr<CGamePart>(new CPlaceholderPart(kind));
}

std::unique_ptr<IPartFactory> CreatePartFactory()
{
    return std::make_unique<CPartFactory>();
}

} // namespace Game
