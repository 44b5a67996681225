#include "game/screens/PartFactory.h"

#include "game/screens/PartGame.h"
#include "game/screens/PartSplash.h"

namespace Game {

Engine::ref_ptr<CGamePart> CPartFactory::CreatePart(EPartKind kind, bool /*returning*/, bool /*fromSplash*/)
{
    if (kind == EPartKind::Splash)
        return Engine::ref_ptr<CGamePart>(new CPartSplash);
    if (kind == EPartKind::Game)
        return Engine::ref_ptr<CGamePart>(new CPartGame);
    return Engine::ref_ptr<CGamePart>(new CPlaceholderPart(kind));
}

std::unique_ptr<IPartFactory> CreatePartFactory()
{
    return std::make_unique<CPartFactory>();
}

} // namespace Game
