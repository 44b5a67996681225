#include "game/app/GamePart.h"

#include "engine/graphics/Graphics.h"
#include "game/app/GameApplication.h"

namespace Game {

const char* GetPartClassName(EPartKind kind)
{
    switch (kind) {
    case EPartKind::Splash:
        return "CPartSplash";
    case EPartKind::MainMenu:
        return "CPartMainMenu";
    case EPartKind::History:
        return "CPartHistory";
    case EPartKind::Game:
        return "CPartGame";
    case EPartKind::Wheel:
        return "CPartWheel";
    }
    // Each enumerator returns above, so only a value cast from outside the enum gets here.
    return "CGamePart";
}

void CPlaceholderPart::Load(CGameApplication& application)
{
    m_pApplication = &application;
}

void CPlaceholderPart::Draw()
{
    Engine::Graphics::CGraphics* graphics = m_pApplication ? m_pApplication->GetGraphics() : nullptr;
    // Drawing before Load, or while the application has no graphics, does nothing.
    if (!graphics)
        return;
    graphics->SetClearColor(0.0f, 0.0f, 0.0f);
    graphics->gClear(Engine::Graphics::Clear_Color);
}

Engine::ref_ptr<CGamePart> CPlaceholderPartFactory::CreatePart(EPartKind kind, bool /*returning*/, bool /*fromSplash*/)
{
    return Engine::ref_ptr<CGamePart>(new CPlaceholderPart(kind));
}

} // namespace Game
