// The game's static, edit and volume slider.
#include "game/dialogs/PuzzleEdit.h"
#include "game/dialogs/PuzzleStatic.h"
#include "game/dialogs/PuzzleVolumeSlider.h"

#include "engine/controls/ControlMessage.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/DrawContext.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/GraphicsTypes.h"
#include "engine/resources/SprFile.h"
#include "game/dialogs/InterfaceSounds.h"

namespace Game {

CPuzzleStatic::CPuzzleStatic()
{
    SetNoClip(true);
    SetTextColor(0xFFFFFFFFu);
}

char16_t LatinCapital(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return char16_t(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) // not the division sign
        return char16_t(c - 0x20);
    if (c == 0xFF)
        return 0x178;
    if (c == 0x131) // dotless i
        return u'I';
    if (c == 0x17F) // long s
        return u'S';
    // Latin Extended-A pairs each capital with the small letter after it:
    // at even code points, but at odd ones from 0x139 to 0x148 and from
    // 0x179 to 0x17E (0x138 and 0x149 have no capital).
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c & 1) ? char16_t(c - 1) : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : char16_t(c - 1);
    return c;
}

char16_t CPuzzleEdit::FilterChar(char16_t character)
{
    // A font with only the small form of a letter still takes it.
    const char16_t capital = LatinCapital(character);
    if (capital != character)
        if (const char16_t passed = CEdit::FilterChar(capital))
            return passed;
    const char16_t passed = CEdit::FilterChar(character);
    if (passed == 0 && TakesCharacter(character) && GetParent())
        Engine::Controls::SendNotifyMessage(GetParent().get_raw(), this, kRefusedCharacterNotification);
    return passed;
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
