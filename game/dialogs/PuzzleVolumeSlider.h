// A volume slider drawn from the game's sprites: its place object as the
// track and the sprite "slider" as the thumb. It reports a value 0..1 and
// whether that changed since the owner last took it.
#pragma once

#include "engine/controls/Slider.h"
#include "engine/core/RefPtr.h"
#include "engine/resources/SprFile.h"

namespace Game {

class CPuzzleVolumeSlider : public Engine::Controls::CSlider
{
public:
    ~CPuzzleVolumeSlider() override;

    void Draw(Engine::Controls::CDrawContext& context) override;

    // Keeps the file of the thumb sprite "slider" (throws when it has none)
    // and sizes the thumb to it; the slider has no arrow buttons.
    void SetSpriteFile(Engine::Graphics::CSprFile* sprites);
    // v in 0..1; the position is v × 100.01, truncated.
    void SetVolume(float volume);
    float GetValue() const;
    // True when the value differs from the one last set or committed (and
    // always before the first).
    bool HasChanged() const { return GetValue() != m_fStoredValue; }
    void CommitValue() { m_fStoredValue = GetValue(); }

private:
    float m_fStoredValue = -1.0f;
    Engine::ref_ptr<Engine::Graphics::CSprFile> m_pSprites;
};

} // namespace Game
