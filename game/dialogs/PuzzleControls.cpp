// The game's static, edit and volume slider.
#include "game/dialogs/PuzzleEdit.h"
#include "game/dialogs/PuzzleStatic.h"
#include "game/dialogs/PuzzleVolumeSlider.h"

#include "engine/controls/ControlsManager.h"
#include "engine/controls/DrawContext.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/resources/SprFile.h"
#include "game/dialogs/InterfaceSounds.h"

#include <cctype>

namespace Game {

CPuzzleStatic::CPuzzleStatic()
{
    SetNoClip(true);
    SetTextColor(0xFFFFFFFFu);
}

char16_t CPuzzleEdit::FilterChar(char16_t character)
{
    const char16_t passed = CEdit::FilterChar(character);
    // The C library's upper-casing takes only byte values: others stay.
    if (passed == 0 || passed > 0xFF)
        return passed;
    return char16_t(std::toupper(int(passed)));
}

bool CPuzzleEdit::OnTypedChar(int32_t character, int32_t flags)
{
    if (!(GetStyle() & Engine::Controls::CS_VISIBLE))
        return false;
    PlayInterfaceSound(*this, &CGameApplication::CSounds::m_pEditChar);
    return CBaseControl::OnChar(character, flags);
}

CPuzzleVolumeSlider::~CPuzzleVolumeSlider()
{
    m_pSprites = nullptr;
}

void CPuzzleVolumeSlider::SetSpriteFile(Engine::Graphics::CSprFile* sprites)
{
    m_pSprites = sprites;
    const Engine::Graphics::CAnimSprite* thumb = sprites->GetAnimSprite("slider");
    if (Engine::Controls::CControlsManager* manager = GetManager()) {
        manager->SetMetric(Engine::Controls::METRIC_SLIDER_THUMB, thumb->GetFrameWidth());
        manager->SetMetric(Engine::Controls::METRIC_SLIDER_ARROW, 0);
    }
}

void CPuzzleVolumeSlider::SetVolume(float volume)
{
    m_fStoredValue = volume;
    SetPos(int32_t(volume * 100.01));
}

float CPuzzleVolumeSlider::GetValue() const
{
    return float(GetPos() * 0.01);
}

void CPuzzleVolumeSlider::Draw(Engine::Controls::CDrawContext& context)
{
    context.EnableFeature(Engine::Graphics::Switch_AlphaBlend);
    Engine::Controls::DrawPlaceObjectAt(GetPlaceObject(), context, 0.0f, 0.0f, true, 1.0f);
    context.FlushSprites();
    if (!m_pSprites)
        return;
    const Engine::Geometry::CRect client = GetClientRect();
    Engine::Controls::DrawSpriteAt(context, *m_pSprites->GetAnimSprite("slider"),
                                   Engine::Geometry::CPoint(client.left + GetThumbOffset(), client.top));
    context.FlushSprites();
}

} // namespace Game
