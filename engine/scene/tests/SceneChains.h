// Scenes whose controllers reach one another by many paths or down long
// chains, as the writer makes them: for the scene tests, the load benchmark
// and the fuzz seeds (make_scene_seeds, make_place_seeds).
//
// A chain is a list of controllers in which each one holds the next in its
// curve lists (or, for vector controllers, as its components). With the
// next one held twice, the paths from the head double with every level;
// records still nest one level per controller, so such a chain fits the
// reader's nesting limit only when it is short. A long chain is written
// deepest first as members of one sub-scene: each record then names the
// next by its ID, and the records stay flat.
#pragma once

#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/scene/Controller.h"
#include "engine/scene/EaseCurveList.h"
#include "engine/scene/LinearFloatCtrl.h"
#include "engine/scene/MultCurveList.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SubScene.h"
#include "engine/scene/Vector2Controller.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace SceneChains {

using Engine::ref_ptr;
using namespace Engine::Scene;

// How each controller of a chain holds the next one.
enum class ELink
{
    EaseOnce,
    EaseTwice, // twice in its ease list
    EaseAndMult // once in its ease list, once in its multiplier list
};

// The longest doubling chain whose records the reader still takes: the
// sub-scene and each controller with its ease list are a level of nesting.
constexpr int kLongestNestedChain = (kMaxRecordDepth - 2) / 2;

// count controllers made by make, each holding the next one as link says.
inline std::vector<ref_ptr<CStdController>> MakeChain(int count, ELink link,
                                                      const std::function<ref_ptr<CStdController>()>& make)
{
    std::vector<ref_ptr<CStdController>> chain;
    for (int i = 0; i < count; ++i)
        chain.push_back(make());
    for (int i = 0; i + 1 < count; ++i) {
        const ref_ptr<CController> next(chain[size_t(i) + 1].Get());
        chain[size_t(i)]->GetEaseList()->AppendCurve(next);
        if (link == ELink::EaseTwice)
            chain[size_t(i)]->GetEaseList()->AppendCurve(next);
        else if (link == ELink::EaseAndMult)
            chain[size_t(i)]->GetMultList()->AppendCurve(next);
    }
    return chain;
}

// Linear controllers, each with a key at 0 and one at 10.
inline std::vector<ref_ptr<CStdController>> MakeLinearChain(int count, ELink link)
{
    return MakeChain(count, link, [] {
        ref_ptr<CLinearFloatCtrl> controller(new CLinearFloatCtrl);
        controller->SetValue(10.0, Engine::Reflection::CValue(5.0f), 1);
        return ref_ptr<CStdController>(controller.Get());
    });
}

// Vector controllers, each with the next one as both its X and its Y: the
// paths to the last double with every level. The last one has leaf as both
// components, or its own defaults when leaf is null. Linked from the bottom
// up, as the reader links what it reads.
inline std::vector<ref_ptr<CVector2Controller>> MakeSharedByBothComponents(int count, const ref_ptr<CController>& leaf)
{
    std::vector<ref_ptr<CVector2Controller>> chain;
    for (int i = 0; i < count; ++i)
        chain.emplace_back(new CVector2Controller);
    for (int i = count - 1; i >= 0; --i) {
        const ref_ptr<CController> next = i + 1 < count ? ref_ptr<CController>(chain[size_t(i) + 1].Get()) : leaf;
        if (!next.IsValid())
            continue;
        chain[size_t(i)]->ReplaceController(0, next);
        chain[size_t(i)]->ReplaceController(1, next);
    }
    return chain;
}

// One sub-scene in scene with the chain's head as its only member, or with
// every controller of the chain, deepest first.
inline ref_ptr<CSubScene> AddChain(CScene& scene, const std::vector<ref_ptr<CStdController>>& chain, bool everyMember)
{
    ref_ptr<CSubScene> sub(new CSubScene);
    if (everyMember) {
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            sub->AddMember(ref_ptr<CAnimatable>(it->Get()));
    } else if (!chain.empty()) {
        sub->AddMember(ref_ptr<CAnimatable>(chain.front().Get()));
    }
    scene.AddMember(sub);
    return sub;
}

// One sub-scene in scene with count fresh linear controllers as members.
inline ref_ptr<CSubScene> AddManyMembers(CScene& scene, int count)
{
    ref_ptr<CSubScene> sub(new CSubScene);
    for (int i = 0; i < count; ++i)
        sub->AddMember(ref_ptr<CAnimatable>(new CLinearFloatCtrl));
    scene.AddMember(sub);
    return sub;
}

// A linear controller through (0, from) and (10, to).
inline ref_ptr<CLinearFloatCtrl> MakeLinear(float from, float to)
{
    ref_ptr<CLinearFloatCtrl> controller(new CLinearFloatCtrl);
    controller->SetValue(0.0, Engine::Reflection::CValue(from), 1);
    controller->SetValue(10.0, Engine::Reflection::CValue(to), 1);
    return controller;
}

// Eases controller's time by a delay of its own (a quarter for each place
// in the order) and then by shared, as an animator staggers one move.
inline void DelayThenShare(CStdController& controller, int place, const ref_ptr<CController>& shared)
{
    const float delay = 0.25f * float(place);
    controller.GetEaseList()->AppendCurve(ref_ptr<CController>(MakeLinear(delay, 10.0f + delay).Get()));
    controller.GetEaseList()->AppendCurve(shared);
}

// A linear controller that adds shift to any time from 0 on: its keys lie
// at -1 and 0, and past them its line goes on (out-of-range type 6), so
// that whole-number times stay whole and exact.
inline ref_ptr<CLinearFloatCtrl> MakeShift(float shift)
{
    ref_ptr<CLinearFloatCtrl> controller(new CLinearFloatCtrl);
    controller->SetValue(-1.0, Engine::Reflection::CValue(shift - 1.0f), 1);
    controller->SetValue(0.0, Engine::Reflection::CValue(shift), 1);
    controller->SetOutOfRangeType(6, CController::kBefore);
    controller->SetOutOfRangeType(6, CController::kAfter);
    return controller;
}

// count shifting controllers, each holding the next twice in its ease
// list: a time's two copies differ by what the next one adds, which
// doubles with every level up, so every time a controller is asked at is
// new. Asked at 0, the head is looked up once and the controller k levels
// below it at 2^k times, 2^count - 1 lookups in all.
inline std::vector<ref_ptr<CStdController>> MakeDoublingTimesChain(int count)
{
    // Below the head, controller k adds 2^(k-1) with its ease list: its
    // own shift and twice what the next one adds.
    int k = 0;
    return MakeChain(count, ELink::EaseTwice, [&k, count] {
        const float adds = k == 0 ? 0.0f : float(1 << (k - 1));
        const float nextAdds = k + 1 < count ? float(1 << k) : 0.0f;
        ++k;
        return ref_ptr<CStdController>(MakeShift(adds - 2.0f * nextAdds).Get());
    });
}

// One sub-scene in scene with count linear controllers as members, each
// eased by a delay of its own and then by one curve they all share: the
// shared curve is asked at count times in one evaluation.
inline ref_ptr<CSubScene> AddMembersSharingACurve(CScene& scene, int count)
{
    ref_ptr<CSubScene> sub(new CSubScene);
    const ref_ptr<CController> shared(MakeLinear(0.0f, 5.0f).Get());
    for (int i = 0; i < count; ++i) {
        ref_ptr<CLinearFloatCtrl> member = MakeLinear(0.0f, 90.0f);
        DelayThenShare(*member, i, shared);
        sub->AddMember(ref_ptr<CAnimatable>(member.Get()));
    }
    scene.AddMember(sub);
    return sub;
}

// Eases controller's time by one curve that adds half a second, held
// times times in its ease list: asked at a new time each time it comes.
inline void EaseByOneCurve(CStdController& controller, int times)
{
    const ref_ptr<CController> step(MakeLinear(0.5f, 10.5f).Get());
    for (int i = 0; i < times; ++i)
        controller.GetEaseList()->AppendCurve(step);
}

// One sub-scene in scene with one linear controller as its member, eased
// by one curve times times.
inline ref_ptr<CSubScene> AddOneCurveManyTimes(CScene& scene, int times)
{
    ref_ptr<CSubScene> sub(new CSubScene);
    ref_ptr<CLinearFloatCtrl> member = MakeLinear(0.0f, 90.0f);
    EaseByOneCurve(*member, times);
    sub->AddMember(ref_ptr<CAnimatable>(member.Get()));
    scene.AddMember(sub);
    return sub;
}

// The scene part as the writer stores it.
inline std::vector<uint8_t> StoreScene(CScene& scene)
{
    Engine::CMemoryFile file;
    {
        Engine::CArchive archive(file, true);
        scene.Serialize(archive);
    }
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

} // namespace SceneChains
