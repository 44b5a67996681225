// The screens the game has: the program entry hands this factory to the
// application. Screens not built yet are placeholders of their class name.
#pragma once

#include "game/app/GamePart.h"

#include <memory>

namespace Game {

class CPartFactory : public IPartFactory
{
public:
    Engine::ref_ptr<CGamePart> CreatePart(EPartKind kind, bool returning, bool fromSplash) override;
};

std::unique_ptr<IPartFactory> CreatePartFactory();

} // namespace Game
