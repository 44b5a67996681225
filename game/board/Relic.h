// A relic piece picked up at the bottom of the board: it flies to its tile's
// place in the level's relic picture (growing on the way and shrinking back
// as it lands) and then stays there for the rest of the level.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"
#include "engine/particles/LumoFileManager.h"
#include "engine/scene/OneTimeCurveList.h"
#include "engine/scene/OneTimeEasyCurve.h"
#include "game/board/FieldItem.h"
#include "game/board/GameSettings.h"

#include <vector>

namespace Game {

class CGameField;

class CCollectedRelic : public Engine::CReferenced
{
public:
    using Curve = Engine::KeyFramer::COneTimeEasyCurve<float>;
    using CurveList = Engine::KeyFramer::COneTimeCurveList<float>;
    using TimeParent = Engine::KeyFramer::CBaseTimeObject::Ptr;

    CCollectedRelic(CGameField* field, CFieldItem* item, const CGameSettings& settings,
                    Engine::Particles::CLumoFile* effects);
    ~CCollectedRelic() override;

    CFieldItem* GetItem() const { return m_item.get_raw(); }
    // On its way to the picture.
    bool IsFlying() const { return m_collecting; }
    // In the picture.
    bool IsCollected() const { return m_collected; }
    float GetScale() const { return m_flightScale ? m_flightScale->GetValue() : 1.0f; }

    // One step: the first starts the flight.
    void Update(const TimeParent& timeParent, double time, double dt);
    // Into the picture at once: no flight.
    void PlaceInSlot();
    // Centred on the item's place moved by xOffset, faded out while the
    // finished relic's picture covers the pieces.
    void Draw(IFieldCanvas& canvas, float xOffset, float relicDoneAlpha) const;

private:
    Engine::ref_ptr<CurveList> MakeList(const TimeParent& timeParent, float from, float to, float flight, double easeIn,
                                        double easeOut, float landing);
    void StopEffect();

    Engine::ref_ptr<CFieldItem> m_item;
    Engine::ref_ptr<CurveList> m_flightX;
    Engine::ref_ptr<CurveList> m_flightY;
    Engine::ref_ptr<CurveList> m_flightScale;
    // A list holds no reference to its curves: these keep them.
    std::vector<Engine::ref_ptr<Curve>> m_curves;
    bool m_collecting = true;
    bool m_collected = false;
    CGameSettings m_settings;
    Engine::ref_ptr<Engine::Particles::CLumoFile> m_effects;
    Engine::ref_ptr<Engine::Particles::CLumoParticleEmitter> m_flightEffect;
    CGameField* m_field;
};

} // namespace Game
