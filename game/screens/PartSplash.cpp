/*
 * Plays full-screen pictures one after another, each on its own three-second timeline. The first
 * Update builds the timelines, so the show starts with that update and not with loading; every
 * Update then moves them to the current time. The opacity comes from the running timeline, and
 * Draw uses it for the picture whose index the same running test gives. The part ends itself once
 * the last timeline has finished.
 */
#include "game/screens/PartSplash.h"

#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Graphics.h"
#include "engine/reflection/Color.h"
#include "engine/resources/SprFile.h"
#include "engine/resources/SprFileLocalManager.h"
#include "game/app/GameApplication.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Game {

namespace {

constexpr double kPictureSeconds = 3.0;

} // namespace

CPartSplash::CPartSplash() = default;

CPartSplash::~CPartSplash()
{
    // The curves go first, as they were built on the timelines released next.
    m_curves.clear();
    m_timelines.clear();
    m_pSprManager = nullptr;
    m_pSprites = nullptr;
}

void CPartSplash::Load(CGameApplication& application)
{
    m_pApplication = &application;
    m_fAlpha = 0.0f;
    m_pSprManager = new Engine::Graphics::CSprFileLocalManager(application.GetGraphics());
    m_pSprites = m_pSprManager->LoadSprFile("spr/splash.spr");
}

bool CPartSplash::HasBackgroundPicture() const
{
    return m_pSprites && m_pSprites->FindSprite("splashb") != nullptr;
}

void CPartSplash::StartTimelines(double time, double step, bool withBackground)
{
    SetCursorVisible(false);
    const int count = withBackground ? 3 : 2;
    for (int i = 0; i < count; ++i) {
        const double start = kPictureSeconds * i;
        Engine::ref_ptr<CTimeline> timeline(new CTimeline(nullptr, time + start));
        m_timelines.push_back(timeline);
        // Must run before the curves are made, since they start relative to the timeline's own
        // time. For the second picture start is 3, so its curves begin at 3, 4 and 5 s and it ends
        // at 6 s, when a third would begin.
        timeline->SetTime(time, step);
        // Children start at their offset plus the timeline's time, which is
        // `time`: fade in, hold, fade out.
        m_curves.emplace_back(new CCurve(timeline, start + 0.0, 1.0, 0.0f, 1.0f, 1.0, 1.0));
        m_curves.emplace_back(new CCurve(timeline, start + 1.0, 1.0, 1.0f, 1.0f, 1.0, 1.0));
        m_curves.emplace_back(new CCurve(timeline, start + 2.0, 1.0, 1.0f, 0.0f, 1.0, 1.0));
    }
}

int CPartSplash::Update(double time, double step)
{
    if (m_timelines.empty())
        StartTimelines(time, step, HasBackgroundPicture());
    for (const auto& timeline : m_timelines)
        timeline->SetTime(time, step);
    // If no timeline is running at this moment, the opacity keeps its last value.
    for (const auto& timeline : m_timelines)
        if (timeline->IsRunning())
            m_fAlpha = timeline->GetValue();
    // back() has an element here, as StartTimelines adds at least two timelines.
    if (m_timelines.back()->IsFinished()) {
        m_nResult = 1;
        return 1;
    }
    return 0;
}

int CPartSplash::GetPictureIndex() const
{
    int index = 0;
    for (size_t i = 0; i < m_timelines.size(); ++i)
        if (m_timelines[i]->IsRunning())
            index = int(i);
    return index;
}

const char* CPartSplash::GetPictureName() const
{
    static const char* const withBackground[] = {"splashb", "splash0", "splash1"};
    static const char* const plain[] = {"splash0", "splash1"};
    const int index = GetPictureIndex();
    if (m_timelines.size() == 3)
        return withBackground[index];
    // Before the first update there are no timelines, so the index is 0 and the name is "splash0".
    return plain[std::min(index, 1)];
}

void CPartSplash::Draw()
{
    Engine::Graphics::CGraphics* graphics = m_pApplication ? m_pApplication->GetGraphics() : nullptr;
    if (!graphics)
        return;
    // With black behind it, the picture's opacity acts as a fade from and to black.
    graphics->SetClearColor(0.0f, 0.0f, 0.0f);
    graphics->gClear(Engine::Graphics::Clear_Color);
    graphics->Enable(Engine::Graphics::Switch_AlphaBlend);
    graphics->SetBlendFunc(Engine::Graphics::Blend_SrcAlpha, Engine::Graphics::Blend_InvSrcAlpha);
    const uint32_t color = Engine::WhiteWithAlpha(m_fAlpha);
    m_pSprites->GetAnimSprite(GetPictureName())->Draw(0.0f, 0.0f, color);
}

void CPartSplash::DescribeState(CPartState& state) const
{
    char alpha[32];
    std::snprintf(alpha, sizeof(alpha), "%.3f", double(m_fAlpha));
    state.emplace_back("splash", std::to_string(GetPictureIndex()));
    state.emplace_back("alpha", alpha);
}

} // namespace Game
