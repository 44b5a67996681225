// The first screen: two or three full-screen pictures on black, each fading
// in for 1 s, staying 1 s and fading out for 1 s; result 1 when the last has
// faded out. It takes no input and hides the game cursor.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/scene/OneTimeCurveList.h"
#include "engine/scene/OneTimeEasyCurve.h"
#include "game/app/GamePart.h"

#include <vector>

namespace Engine::Graphics {
class CSprFile;
class CSprFileLocalManager;
} // namespace Engine::Graphics

namespace Game {

class CPartSplash : public CGamePart
{
public:
    CPartSplash();
    ~CPartSplash() override;

    EPartKind GetKind() const override { return EPartKind::Splash; }
    // Loads "spr/splash.spr" with its textures at once.
    void Load(CGameApplication& application) override;
    void Draw() override;
    int Update(double time, double step) override;
    void DescribeState(CPartState& state) const override;

    float GetAlpha() const { return m_fAlpha; }
    // The picture shown: the last running timeline, 0 when none runs.
    int GetPictureIndex() const;
    // "splashb", "splash0" or "splash1" for the picture shown.
    const char* GetPictureName() const;
    int GetTimelineCount() const { return int(m_timelines.size()); }

    // Builds the timelines on the first update; the sprite file decides
    // whether "splashb" comes first. Public for the tests without sprites.
    void StartTimelines(double time, double step, bool withBackground);

private:
    using CTimeline = Engine::KeyFramer::COneTimeCurveList<float>;
    using CCurve = Engine::KeyFramer::COneTimeEasyCurve<float>;

    bool HasBackgroundPicture() const;

    Engine::ref_ptr<Engine::Graphics::CSprFile> m_pSprites;
    Engine::ref_ptr<Engine::Graphics::CSprFileLocalManager> m_pSprManager;
    std::vector<Engine::ref_ptr<CTimeline>> m_timelines;
    std::vector<Engine::ref_ptr<CCurve>> m_curves;
    float m_fAlpha = 0.0f;
    CGameApplication* m_pApplication = nullptr;
};

} // namespace Game
