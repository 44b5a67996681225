// Objects reached by many paths, long chains and rings of links: a scene
// evaluates each object once, a controller gives each value once, a
// broadcast tells each object once, and releasing a scene frees rings.
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/scene/EaseCurveList.h"
#include "engine/scene/EvaluationPass.h"
#include "engine/scene/LinearFloatCtrl.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneState.h"
#include "engine/scene/SceneTypes.h"
#include "engine/scene/SubScene.h"
#include "engine/scene/Vector2Controller.h"
#include "engine/scene/tests/SceneChains.h"
#include "engine/scene/tests/SceneProbes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace SceneTest {
namespace {

using Engine::weak_ref_ptr;
using SceneChains::ELink;

void Read(const std::vector<uint8_t>& bytes, CScene& scene)
{
    Engine::CMemoryFile file(bytes.data(), int32_t(bytes.size()));
    Engine::CArchive archive(file, false);
    scene.Serialize(archive);
}

// Every object below root, through sub-anims, each once.
std::vector<ref_ptr<CAnimatable>> Below(CAnimatable& root)
{
    std::vector<ref_ptr<CAnimatable>> found;
    std::unordered_set<CAnimatable*> seen;
    std::vector<ref_ptr<CAnimatable>> pending{ref_ptr<CAnimatable>(&root)};
    while (!pending.empty()) {
        ref_ptr<CAnimatable> object = pending.back();
        pending.pop_back();
        if (!object.IsValid() || !seen.insert(object.Get()).second)
            continue;
        found.push_back(object);
        for (int i = 0; i < object->GetControllerCount(); ++i)
            pending.push_back(object->GetSubAnim(i));
    }
    return found;
}

template <class T> std::vector<T*> BelowOfClass(CAnimatable& root)
{
    std::vector<T*> objects;
    for (const ref_ptr<CAnimatable>& object : Below(root))
        if (auto* typed = dynamic_cast<T*>(object.Get()))
            objects.push_back(typed);
    return objects;
}

// The fewest and the most that count finds on one of the objects.
template <class T, class F> std::pair<int, int> Spread(const std::vector<T>& objects, F count)
{
    std::pair<int, int> spread{0, 0};
    for (size_t i = 0; i < objects.size(); ++i) {
        const int n = count(*objects[i]);
        spread = i == 0 ? std::make_pair(n, n) : std::make_pair(std::min(spread.first, n), std::max(spread.second, n));
    }
    return spread;
}

template <class T> std::vector<ref_ptr<CStdController>> MakeChainOf(int count, ELink link)
{
    return SceneChains::MakeChain(count, link, [] { return ref_ptr<CStdController>(new T); });
}

// count controllers in a ring: each holds the next in its ease list, or as
// its X component (a link). Linked from the last to the first, so that only
// the link that closes the ring tells a message round it.
std::vector<ref_ptr<CController>> Ring(int count, bool easeLinks)
{
    std::vector<ref_ptr<CController>> ring;
    for (int i = 0; i < count; ++i)
        ring.emplace_back(easeLinks ? static_cast<CController*>(new CProbeController) : new CVector2Controller);
    for (int i = count - 1; i >= 0; --i) {
        const ref_ptr<CController>& next = ring[size_t(i + 1) % size_t(count)];
        if (easeLinks)
            Engine::dynamic_ref_cast<CStdController>(ring[size_t(i)])->GetEaseList()->AppendCurve(next);
        else
            ring[size_t(i)]->ReplaceController(0, next);
    }
    return ring;
}

ref_ptr<CSubScene> AddSubScene(CScene& scene)
{
    ref_ptr<CSubScene> sub(new CSubScene);
    scene.AddMember(sub);
    return sub;
}

TEST(SceneCoreSharedGraph, LoadedSceneEvaluatesEachObjectOnce)
{
    struct SCase
    {
        const char* shape;
        int count;
        ELink link;
        bool everyMember;
    };
    // The deepest of 17 controllers lies at the end of 65536 paths from the
    // head; of 300 members, each evaluated down its chain, the last is
    // reached from every one.
    const SCase cases[] = {
        {"each ease list holding the next twice", 17, ELink::EaseTwice, false},
        {"each ease and multiplier list holding the next", 17, ELink::EaseAndMult, false},
        {"every member eased by the next", 300, ELink::EaseOnce, true},
    };
    for (const SCase& c : cases) {
        ResetSceneState();
        std::vector<uint8_t> bytes;
        {
            CSceneHolder written;
            SceneChains::AddChain(*written, MakeChainOf<CCountingController>(c.count, c.link), c.everyMember);
            bytes = SceneChains::StoreScene(*written);
        }
        CSceneHolder loaded;
        Read(bytes, *loaded);
        const std::vector<CCountingController*> chain = BelowOfClass<CCountingController>(*loaded);
        ASSERT_EQ(int(chain.size()), c.count) << c.shape;
        for (CCountingController* controller : chain)
            controller->m_evaluations = 0;
        loaded->ResetToStartTime();
        EXPECT_EQ(Spread(chain, [](const CCountingController& counted) { return counted.m_evaluations; }),
                  std::make_pair(1, 1))
            << c.shape << ": the fewest and the most evaluations of one controller";
    }
}

TEST(SceneCoreSharedGraph, EaseCurveOnEveryPathGivesItsValueOnce)
{
    // A property's controller whose ease list holds the next curve twice,
    // 16 deep. The curves map a time to itself, so every path asks each
    // curve at the same time.
    ResetSceneState();
    CSceneHolder scene;
    ref_ptr<CProbeAnimatable> object(new CProbeAnimatable);
    AddSubScene(*scene)->AddMember(object);
    const auto curves = MakeChainOf<CProbeController>(16, ELink::EaseTwice);
    object->ReplaceController(0, ref_ptr<CController>(curves[0].Get()));

    object->Evaluate(3.0);
    EXPECT_EQ(object->m_a, 3.0f);
    EXPECT_EQ(Spread(curves, [](CStdController& curve) { return static_cast<CProbeController&>(curve).m_reads; }),
              std::make_pair(1, 1));
}

TEST(SceneCoreSharedGraph, CompoundSharedByBothComponentsIsAskedOnce)
{
    // 20 vector controllers, each both components of the one above, over a
    // constant curve: rewinding asks each once whether it changes.
    ResetSceneState();
    CSceneHolder scene;
    ref_ptr<CProbeController> leaf(new CProbeController);
    leaf->m_keys = 1;
    const auto chain = SceneChains::MakeSharedByBothComponents(20, leaf);
    AddSubScene(*scene)->AddMember(chain[0]);
    leaf->m_keyCountsAsked = 0;

    scene->Rewind();
    EXPECT_EQ(leaf->m_keyCountsAsked, 1);
}

TEST(SceneCoreSharedGraph, ChainsOfEveryShapeLoadAndEvaluateOnce)
{
    struct SCase
    {
        const char* shape;
        int count;
        ELink link;
    };
    // Read as a file: the doubled lists nested (the last of 17 lies at the
    // end of 65536 paths), the chain flat (its curves members first). Every
    // curve maps a time to itself: each is asked at one time.
    const SCase cases[] = {
        {"ease lists holding the next twice", 17, ELink::EaseTwice},
        {"ease and multiplier lists holding the next", 17, ELink::EaseAndMult},
        {"a chain, each eased by the next", 2400, ELink::EaseOnce},
    };
    for (const SCase& c : cases) {
        ResetSceneState();
        std::vector<uint8_t> bytes;
        {
            CSceneHolder written;
            const auto chain = MakeChainOf<CProbeController>(c.count, c.link);
            ref_ptr<CSubScene> sub = SceneChains::AddChain(*written, chain, c.link == ELink::EaseOnce);
            ref_ptr<CCountingController> object(new CCountingController);
            object->ReplaceController(object->IndexOfSubAnimName("Seen", true), ref_ptr<CController>(chain[0].Get()));
            sub->AddMember(object);
            bytes = SceneChains::StoreScene(*written);
        }
        CSceneHolder loaded;
        Read(bytes, *loaded);
        auto curves = BelowOfClass<CProbeController>(*loaded);
        curves.erase(std::remove_if(curves.begin(), curves.end(),
                                    [](CProbeController* curve) { return dynamic_cast<CCountingController*>(curve); }),
                     curves.end());
        ASSERT_EQ(int(curves.size()), c.count) << c.shape;
        for (CProbeController* curve : curves)
            curve->m_reads = 0;
        OnAStackOf(128 * 1024, [&] { loaded->ResetToStartTime(); });
        const auto counted = BelowOfClass<CCountingController>(*loaded);
        ASSERT_EQ(counted.size(), 1u) << c.shape;
        EXPECT_EQ(counted[0]->m_evaluations, 1) << c.shape;
        EXPECT_EQ(counted[0]->m_seen, 0.0f) << c.shape;
        EXPECT_EQ(Spread(curves, [](const CProbeController& curve) { return curve.m_reads; }), std::make_pair(1, 1))
            << c.shape << ": the fewest and the most values one curve gave";
    }
}

TEST(SceneCoreSharedGraph, ManyMembersAreReadWithoutSearch)
{
    // Each member read is added to the sub-scene, which refuses one it
    // already holds: looked for in the list, the load searched 2,878,800
    // members.
    ResetSceneState();
    std::vector<uint8_t> bytes;
    {
        CSceneHolder written;
        SceneChains::AddManyMembers(*written, 2400);
        bytes = SceneChains::StoreScene(*written);
    }
    CSceneHolder loaded;
    const uint64_t before = CSubScene::GetMembersSearched();
    Read(bytes, *loaded);
    loaded->ResetToStartTime();
    EXPECT_EQ(CSubScene::GetMembersSearched() - before, 0u);
    ref_ptr<CSubScene> sub = Engine::dynamic_ref_cast<CSubScene>(loaded->GetMember(0));
    ASSERT_TRUE(sub.IsValid());
    EXPECT_EQ(sub->GetMemberCount(), 2400);
    EXPECT_FALSE(sub->AddMember(sub->GetMember(2399)));
    EXPECT_EQ(CSubScene::GetMembersSearched() - before, 0u);
}

// Each curve adds 1 to its eased time, and each ease list holds the next
// curve twice: the second copy is asked at the time the first gave, so the
// times a curve is asked at double with every level. Evaluates the head of
// count such levels at time 1: the error, or "no error" and the value,
// checking that each time was looked up once.
std::string EvaluateDoublingLevels(int count, float& value)
{
    ResetSceneState();
    CSceneHolder scene;
    ref_ptr<CProbeAnimatable> object(new CProbeAnimatable);
    AddSubScene(*scene)->AddMember(object);
    const auto curves = MakeChainOf<CProbeController>(count, ELink::EaseTwice);
    for (const auto& curve : curves)
        static_cast<CProbeController&>(*curve).m_offset = 1.0f;
    object->ReplaceController(0, ref_ptr<CController>(curves[0].Get()));
    for (const auto& curve : curves)
        static_cast<CProbeController&>(*curve).m_reads = 0;
    try {
        object->Evaluate(1.0);
    } catch (const Engine::CException& thrown) {
        return thrown.GetMessage().c_str();
    }
    value = object->m_a;
    // Level k is asked at 2^k times, each once.
    for (int k = 0; k < count; ++k)
        EXPECT_EQ(static_cast<CProbeController&>(*curves[size_t(k)]).m_reads, 1 << k) << "level " << k;
    return "no error";
}

TEST(SceneCoreSharedGraph, CurvesAskedAtManyTimesGiveTheValuesOfEveryPath)
{
    // Each time is looked up once, and the value is that of walking every
    // path; past what a controller may be asked in one evaluation, it is
    // refused. At a floor of 65,536 lookups (cheaper than the real one
    // under the sanitizers), 16 levels ask 2^16 - 1 values, 17 levels
    // 2^17 - 1.
    const CEvaluationPass::CBoundOverride bound({64, 65536});
    struct SCase
    {
        int count;
        float value; // the head's value at time 1: 1 + 2^count - 1
        const char* error;
    };
    const SCase cases[] = {
        {5, 32.0f, nullptr},
        {11, 2048.0f, nullptr},
        {16, 65536.0f, nullptr},
        {17, 0.0f, "Scene evaluation error: controller "},
    };
    for (const SCase& c : cases) {
        float value = 0.0f;
        const std::string error = EvaluateDoublingLevels(c.count, value);
        EXPECT_EQ(error.substr(0, c.error ? std::strlen(c.error) : std::string::npos), c.error ? c.error : "no error")
            << c.count << " levels";
        if (!c.error) {
            EXPECT_EQ(value, c.value) << c.count << " levels";
        }
    }
}

TEST(SceneCoreSharedGraph, TheEvaluationBoundAdmitsEighteenDoublingLevels)
{
    // The real bound: 17 levels, refused by a floor of 65,536, load with
    // the values of every path. n levels ask 2^n - 1 values of n
    // controllers, as the tests above count at a smaller floor: 18 levels
    // are within the bound, 19 past it (evaluated, they would cost seconds
    // more under the sanitizers).
    float value = 0.0f;
    EXPECT_EQ(EvaluateDoublingLevels(17, value), "no error");
    EXPECT_EQ(value, 131072.0f);
    EXPECT_LE((uint64_t(1) << 18) - 1, CEvaluationPass::LookupsAllowed(18));
    EXPECT_GT((uint64_t(1) << 19) - 1, CEvaluationPass::LookupsAllowed(19));
}

// A linear controller through the keys given (time, value).
ref_ptr<CController> Linear(std::initializer_list<std::pair<double, float>> keys)
{
    ref_ptr<CLinearFloatCtrl> controller(new CLinearFloatCtrl);
    for (const auto& key : keys)
        controller->SetValue(key.first, Engine::Reflection::CValue(key.second), 1);
    return ref_ptr<CController>(controller.Get());
}

TEST(SceneCoreSharedGraph, ObjectsSharingACurveAfterDelaysOfTheirOwnLoad)
{
    // Each object's property controller eases its time by a delay of its
    // own and then by one curve all share, as an animator makes a staggered
    // move: the shared curve is asked at as many times as there are objects.
    // Loaded, the scene evaluates every member in one evaluation; each
    // gives what it gives evaluated alone.
    for (const int count : {65, 200, 1000}) {
        ResetSceneState();
        std::vector<uint8_t> bytes;
        {
            CSceneHolder written;
            ref_ptr<CSubScene> sub = AddSubScene(*written);
            const ref_ptr<CController> shared = Linear({{0.0, 0.0f}, {10000.0, 5000.0f}});
            for (int i = 0; i < count; ++i) {
                ref_ptr<CCountingController> object(new CCountingController);
                const float delay = 0.5f * float(i);
                ref_ptr<CController> property = Linear({{0.0, 0.0f}, {10000.0, 10000.0f}});
                auto& ease = *static_cast<CStdController&>(*property).GetEaseList();
                ease.AppendCurve(Linear({{0.0, delay}, {10.0, 10.0f + delay}}));
                ease.AppendCurve(shared);
                object->ReplaceController(object->IndexOfSubAnimName("Seen", true), property);
                sub->AddMember(object);
            }
            bytes = SceneChains::StoreScene(*written);
        }
        CSceneHolder loaded;
        Read(bytes, *loaded);
        ref_ptr<CSubScene> sub = Engine::dynamic_ref_cast<CSubScene>(loaded->GetMember(0));
        ASSERT_TRUE(sub.IsValid());
        ASSERT_EQ(sub->GetMemberCount(), count);
        std::string error = "no error";
        try {
            loaded->ResetToStartTime();
        } catch (const Engine::CException& thrown) {
            error = thrown.GetMessage().c_str();
        }
        EXPECT_EQ(error, "no error") << count << " objects";
        // The values the scene's one evaluation gave, and each member's
        // evaluated alone, in an evaluation of its own.
        std::vector<float> inScene, alone;
        for (int k = 0; k < count; ++k) {
            auto& object = static_cast<CCountingController&>(*sub->GetMember(k));
            inScene.push_back(object.m_seen);
            object.m_seen = -1.0f;
            {
                CForcedEvaluationScope forced;
                object.Evaluate(0.0);
            }
            alone.push_back(object.m_seen);
        }
        EXPECT_EQ(inScene, alone) << count << " objects";
        // Time 0, delayed by the member's own, then halved by the shared
        // curve: a quarter of the member's place in the order written.
        std::sort(inScene.begin(), inScene.end());
        for (int i = 0; i < count; ++i)
            ASSERT_NEAR(inScene[size_t(i)], 0.25f * float(i), 1e-3f) << count << " objects, the " << i << "th value";
    }
}

// A document of members whose A is driven by a line through two keys,
// each asked once, and a member whose A the head of chain drives, in a
// sub-scene of its own before or after theirs.
std::vector<uint8_t> StoreChainBesideMembers(const std::vector<ref_ptr<CStdController>>& chain, int members,
                                             bool chainFirst)
{
    CSceneHolder written;
    const auto addChain = [&] {
        ref_ptr<CProbeAnimatable> object(new CProbeAnimatable);
        object->ReplaceController(0, ref_ptr<CController>(chain[0].Get()));
        AddSubScene(*written)->AddMember(object);
    };
    if (chainFirst)
        addChain();
    ref_ptr<CSubScene> plain = AddSubScene(*written);
    for (int i = 0; i < members; ++i) {
        ref_ptr<CProbeAnimatable> member(new CProbeAnimatable);
        member->ReplaceController(0, ref_ptr<CController>(SceneChains::MakeLinear(0.0f, 90.0f).Get()));
        plain->AddMember(member);
    }
    if (!chainFirst)
        addChain();
    return SceneChains::StoreScene(*written);
}

// Reads a document and evaluates it at its start: "no error" or the error,
// and what the evaluation did in work.
std::string ReadAndEvaluate(const std::vector<uint8_t>& bytes, CEvaluationPass::SWork& work)
{
    ResetSceneState();
    CSceneHolder loaded;
    Read(bytes, *loaded);
    // Held open around the scene's own, so that its work can be read.
    CEvaluationPass pass(0.0);
    std::string error = "no error";
    try {
        loaded->Rewind();
    } catch (const Engine::CException& thrown) {
        error = thrown.GetMessage().c_str();
    }
    work = CEvaluationPass::GetWork();
    return error;
}

TEST(SceneCoreSharedGraph, ADocumentIsBoundedByItsSizeWhateverTheOrderOfItsMembers)
{
    // 10 levels of doubled times ask 2^10 - 1 = 1,023 values; each plainly
    // animated member asks one more. At 8 lookups for each controller of
    // the document and a floor of 100 (the rule is the real one's, the edge
    // cheaper to reach), 121 members make a document of 131 controllers
    // that may look up 1,148 values and needs 1,144; 120 members one that
    // may look up 1,140 and needs 1,143: refused, whether the chain comes
    // first or last. Reckoned from the controllers asked so far, the chain
    // was refused before any number of members.
    const CEvaluationPass::CBoundOverride bound({8, 100});
    struct SCase
    {
        int members;
        bool chainFirst;
        bool loads;
    };
    const SCase cases[] = {
        {121, true, true},
        {121, false, true},
        {120, true, false},
        {120, false, false},
    };
    for (const SCase& c : cases) {
        ResetSceneState();
        const std::vector<uint8_t> bytes =
            StoreChainBesideMembers(SceneChains::MakeDoublingTimesChain(10), c.members, c.chainFirst);
        CEvaluationPass::SWork work;
        const std::string error = ReadAndEvaluate(bytes, work);
        const std::string shape =
            std::to_string(c.members) + " members, the chain " + (c.chainFirst ? "first" : "last");
        if (c.loads) {
            EXPECT_EQ(error, "no error") << shape;
            EXPECT_EQ(work.lookups, 1023u + uint64_t(c.members)) << shape;
        } else {
            EXPECT_NE(error.find(" is asked at more times than the document allows: 1140 lookups in one evaluation of "
                                 "130 controllers, "),
                      std::string::npos)
                << shape << ": " << error;
        }
    }
}

TEST(SceneCoreSharedGraph, TheRealBoundGivesEachControllerOfADocumentItsLookups)
{
    // The real bound: a document of 20 controllers may look up 64 values
    // for each, 1,280, past the floor of 262,144. 18 levels of doubled
    // times ask 2^18 - 1 values, and a member's controller eased by one
    // curve, adding 1, 1,280 times over asks 1,281 more: all 263,424.
    std::vector<uint8_t> bytes;
    {
        ResetSceneState();
        CSceneHolder written;
        const auto chain = SceneChains::MakeDoublingTimesChain(18);
        ref_ptr<CProbeAnimatable> object(new CProbeAnimatable);
        object->ReplaceController(0, ref_ptr<CController>(chain[0].Get()));
        ref_ptr<CLinearFloatCtrl> eased = SceneChains::MakeShift(0.0f);
        const ref_ptr<CController> step(SceneChains::MakeShift(1.0f).Get());
        for (int i = 0; i < 1280; ++i)
            eased->GetEaseList()->AppendCurve(step);
        object->ReplaceController(1, ref_ptr<CController>(eased.Get()));
        AddSubScene(*written)->AddMember(object);
        bytes = SceneChains::StoreScene(*written);
    }
    CEvaluationPass::SWork work;
    EXPECT_EQ(ReadAndEvaluate(bytes, work), "no error");
    EXPECT_EQ(work.lookups, 263424u);
}

TEST(SceneCoreSharedGraph, EvaluationWorkGrowsWithTheDocumentNotItsSquare)
{
    // A member's controller whose ease list holds one curve, adding 1,
    // 2,000 times: that curve is asked at a new time each time it comes,
    // and the list is walked once. Walked again from its start for every
    // curve it asks, the evaluation looked for 2 million values.
    const int copies = 2000;
    std::vector<uint8_t> bytes;
    {
        ResetSceneState();
        CSceneHolder written;
        ref_ptr<CProbeAnimatable> object(new CProbeAnimatable);
        ref_ptr<CLinearFloatCtrl> property = SceneChains::MakeShift(0.0f);
        const ref_ptr<CController> step(SceneChains::MakeShift(1.0f).Get());
        for (int i = 0; i < copies; ++i)
            property->GetEaseList()->AppendCurve(step);
        object->ReplaceController(0, ref_ptr<CController>(property.Get()));
        AddSubScene(*written)->AddMember(object);
        bytes = SceneChains::StoreScene(*written);
    }
    CEvaluationPass::SWork work;
    EXPECT_EQ(ReadAndEvaluate(bytes, work), "no error");
    EXPECT_EQ(work.lookups, uint64_t(copies) + 1);
    // Each value looked up is looked for before (not found) and after its
    // lookup (found): a count below that is a count that missed searches,
    // under which the bound that follows would pass whatever the work.
    EXPECT_GE(work.searches, 2 * work.lookups) << "values looked for in " << work.lookups << " lookups";
    EXPECT_LE(work.searches, 8 * work.lookups) << "values looked for in " << work.lookups << " lookups";
}

TEST(SceneCoreSharedGraph, GraphMadeInCodeIsBoundedByTheControllersItAsks)
{
    // Controllers made in code belong to no document: the controllers the
    // evaluation has asked stand in for its size. A property controller
    // whose ease list holds first distinct curves that change nothing and
    // then one curve, adding 1, many times over: that curve is asked at a
    // new time each time it comes. The lookups are the property
    // controller's, one of each distinct curve and one for each copy; the
    // controllers asked are all but the copies. At 8 lookups for each and
    // a floor of 100 (the rule is the real one's, the edge cheaper to
    // reach), 2 controllers may look up 116 values, 102 controllers 916.
    const CEvaluationPass::CBoundOverride bound({8, 100});
    struct SCase
    {
        int distinct;
        int copies;
        bool loads;
    };
    const SCase cases[] = {
        {0, 115, true},
        {0, 116, false},
        {100, 815, true},
        {100, 816, false},
    };
    for (const SCase& c : cases) {
        ResetSceneState();
        CSceneHolder scene;
        ref_ptr<CProbeAnimatable> object(new CProbeAnimatable);
        AddSubScene(*scene)->AddMember(object);
        ref_ptr<CProbeController> property(new CProbeController), repeated(new CProbeController);
        repeated->m_offset = 1.0f;
        for (int i = 0; i < c.distinct; ++i)
            property->GetEaseList()->AppendCurve(ref_ptr<CController>(new CProbeController));
        const int copies = c.copies;
        for (int i = 0; i < copies; ++i)
            property->GetEaseList()->AppendCurve(ref_ptr<CController>(repeated.Get()));
        object->ReplaceController(0, ref_ptr<CController>(property.Get()));
        std::string error = "no error";
        try {
            scene->ResetToStartTime();
        } catch (const Engine::CException& thrown) {
            error = thrown.GetMessage().c_str();
        }
        // Refused, the message names the curve and the count it passed.
        const int lookups = 1 + c.distinct + copies - 1;
        const std::string refusal = "Scene evaluation error: controller " + std::to_string(repeated->GetObjectId()) +
            " of class \"SceneTest::CProbeController\" is asked at more times than the "
            "document allows: " +
            std::to_string(lookups) + " lookups in one evaluation of " + std::to_string(c.distinct + 2) +
            " controllers, " + std::to_string(copies - 1) + " of them of this one";
        if (c.loads) {
            EXPECT_EQ(error, "no error") << c.distinct << " distinct curves, " << copies << " copies";
            EXPECT_EQ(object->m_a, float(copies)) << c.distinct << " distinct curves";
        } else {
            EXPECT_EQ(error, refusal);
        }
    }
}

// A NaN with the payload given.
double NaNWithPayload(uint64_t payload)
{
    const uint64_t bits = 0x7FF8000000000000ull | payload;
    double time = 0.0;
    std::memcpy(&time, &bits, sizeof(time));
    return time;
}

TEST(SceneCoreSharedGraph, TimesAreTheSameBitForBitSearchedOrIndexed)
{
    // A controller's values are searched in turn while it has a few times
    // and found by the time's key past them: both take two times as the
    // same exactly when their bits are. A time taken for another would
    // give the other's value; one time taken for two, a second lookup.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct SCase
    {
        const char* times;
        double first;
        double second;
        bool same;
    };
    const SCase cases[] = {
        {"0 and -0", 0.0, -0.0, false},
        {"a NaN twice", nan, nan, true},
        {"a NaN and the NaN of the other sign", nan, std::copysign(nan, -1.0), false},
        {"NaNs of two payloads", NaNWithPayload(1), NaNWithPayload(2), false},
        {"1 and the next double", 1.0, std::nextafter(1.0, 2.0), false},
        {"the least subnormal and 0", std::numeric_limits<double>::denorm_min(), 0.0, false},
    };
    for (const SCase& c : cases) {
        for (const bool indexed : {false, true}) {
            const std::string shape = std::string(c.times) + (indexed ? ", indexed" : ", searched");
            CUnlinkAtEnd unlink;
            auto controller = unlink(new CProbeController);
            CEvaluationPass pass(0.0);
            Engine::Reflection::CValue value;
            for (int i = 0; indexed && i < 9; ++i)
                controller->GetValueInPass(100.0 + i, value);
            controller->GetValueInPass(c.first, value);
            const int reads = controller->m_reads;
            EXPECT_EQ(controller->FoundValue(pass.GetId(), c.second) != nullptr, c.same) << shape;
            controller->GetValueInPass(c.second, value);
            EXPECT_EQ(controller->m_reads - reads, c.same ? 0 : 1) << shape;
        }
    }
}

TEST(SceneCoreSharedGraph, ReleasedSceneChangesNothingAnotherSceneHolds)
{
    // Two scenes hold one controller; the first goes. The other finds it as
    // it was, with its ease curve, its components, the ring it is part of;
    // once the other goes too, all of it is freed.
    struct SCase
    {
        const char* shape;
        bool vector; // else a curve eased by another
        bool ring;
    };
    const SCase cases[] = {
        {"a curve eased by another", false, false},
        {"a vector whose X is eased", true, false},
        {"a curve in a ring of ease links", false, true},
    };
    for (const SCase& c : cases) {
        ResetSceneState();
        std::vector<weak_ref_ptr<CController>> watched;
        auto other = std::make_unique<CSceneHolder>();
        {
            CSceneHolder first;
            ref_ptr<CProbeController> eased(new CProbeController), ease(new CProbeController);
            ease->m_offset = 2.0f;
            eased->GetEaseList()->AppendCurve(ref_ptr<CController>(ease.Get()));
            if (c.ring)
                ease->GetEaseList()->AppendCurve(ref_ptr<CController>(eased.Get()));
            ref_ptr<CController> held(eased.Get());
            if (c.vector) {
                held = new CVector2Controller;
                held->ReplaceController(0, ref_ptr<CController>(eased.Get()));
            }
            AddSubScene(*first)->AddMember(held);
            AddSubScene(**other)->AddMember(held);
            watched = {held, ref_ptr<CController>(eased.Get()), ref_ptr<CController>(ease.Get())};
            Engine::Reflection::CValue value;
            eased->GetValueInPass(1.0, value);
            EXPECT_EQ(Engine::Reflection::CastValue<float>(value), 3.0f) << c.shape;
        }
        ASSERT_TRUE(watched[0].IsValid() && watched[1].IsValid()) << c.shape;
        ref_ptr<CController> held = watched[0].Lock();
        ref_ptr<CController> eased = watched[1].Lock();
        Engine::Reflection::CValue value;
        eased->GetValueInPass(1.0, value);
        EXPECT_EQ(Engine::Reflection::CastValue<float>(value), 3.0f) << c.shape << ": eased after the first scene went";
        if (c.vector) {
            EXPECT_EQ(held->GetController(0).get_raw(), eased.get_raw()) << c.shape;
        }
        held = nullptr;
        eased = nullptr;
        other.reset();
        const auto alive = std::count_if(watched.begin(), watched.end(),
                                         [](const weak_ref_ptr<CController>& object) { return object.IsValid(); });
        EXPECT_EQ(alive, 0) << c.shape << ": left after both scenes went";
    }
}

TEST(SceneCoreSharedGraph, LongChainEvaluatesWithoutStack)
{
    // The head of 2000 curves, each easing the next, each first reached from
    // the one above it: walked as a recursion, the evaluation ran out of
    // this stack (128 KiB, a main thread's has 8 MiB) within a few hundred.
    ResetSceneState();
    CSceneHolder scene;
    auto chain = MakeChainOf<CProbeController>(2000, ELink::EaseOnce);
    ref_ptr<CCountingController> last(new CCountingController);
    chain.back()->GetEaseList()->AppendCurve(ref_ptr<CController>(last.Get()));
    SceneChains::AddChain(*scene, chain, false);
    OnAStackOf(128 * 1024, [&] { scene->ResetToStartTime(); });
    EXPECT_EQ(last->m_evaluations, 1);
}

TEST(SceneCoreSharedGraph, LongChainOfComponentsIsAskedWithoutStack)
{
    // 2000 vector controllers, each both components of the one above, over
    // a curve: the head asks whether each changes, and then each value down
    // the whole chain, before the first vector is refused as a component.
    ResetSceneState();
    CSceneHolder scene;
    ref_ptr<CProbeController> leaf(new CProbeController);
    leaf->m_keys = 1;
    const auto chain = SceneChains::MakeSharedByBothComponents(2000, leaf);
    AddSubScene(*scene)->AddMember(chain[0]);
    leaf->m_keyCountsAsked = 0;
    OnAStackOf(128 * 1024, [&] { scene->Rewind(); });
    EXPECT_EQ(leaf->m_keyCountsAsked, 1);
    EXPECT_EQ(leaf->m_reads, 0);

    leaf->m_keys = 2;
    bool refused = false;
    OnAStackOf(128 * 1024, [&] {
        try {
            scene->Rewind();
        } catch (const Engine::CException&) {
            refused = true;
        }
    });
    EXPECT_TRUE(refused);
    EXPECT_EQ(leaf->m_reads, 1);
}

TEST(SceneCoreSharedGraph, FailedReadReleasesEachObjectOnce)
{
    // One controller whose ease list holds 200 curves, each easing the next
    // in the list, read flat; the file ends inside the controller's record,
    // so that every curve is an object nothing links to.
    ResetSceneState();
    std::vector<uint8_t> bytes;
    {
        CSceneHolder written;
        const auto chain = MakeChainOf<CCountingController>(200, ELink::EaseOnce);
        ref_ptr<CProbeController> holder(new CProbeController);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            holder->GetEaseList()->AppendCurve(ref_ptr<CController>(it->Get()));
        AddSubScene(*written)->AddMember(holder);
        bytes = SceneChains::StoreScene(*written);
    }
    bytes.pop_back();
    CCountingController::s_releases = 0;
    {
        CSceneHolder loaded;
        EXPECT_THROW(Read(bytes, *loaded), Engine::CException);
        ClearObjectMap();
    }
    EXPECT_EQ(CCountingController::s_releases, 200);
}

TEST(SceneCoreSharedGraph, PassEvaluatesOnceAtItsTimeUnderItsFlag)
{
    ResetSceneState();
    CUnlinkAtEnd unlink;
    auto object = unlink(new CProbeAnimatable);
    auto controller = unlink(new CProbeController);
    object->ReplaceController(0, controller);
    {
        CEvaluationPass pass(1.0);
        object->Evaluate(1.0);
        object->m_a = -1.0f;
        object->Evaluate(1.0);
        EXPECT_EQ(object->m_a, -1.0f); // once in the pass
        {
            CForcedEvaluationScope forced;
            object->Evaluate(1.0);
        }
        EXPECT_EQ(object->m_a, 1.0f); // another flag: a pass of its own
        object->Evaluate(2.0);
        EXPECT_EQ(object->m_a, 2.0f); // another time: a pass of its own
        object->Evaluate(1.0);
        EXPECT_EQ(object->m_a, 1.0f); // evaluated at 2 since: evaluated again
    }
    controller->m_offset = 5.0f;
    object->Evaluate(1.0);
    EXPECT_EQ(object->m_a, 6.0f); // a new pass reads the controller anew
}

TEST(SceneCoreSharedGraph, BroadcastTellsEachObjectOnce)
{
    struct SCase
    {
        const char* shape;
        int count;
        bool ring; // else each vector both components of the one above
    };
    const SCase cases[] = {
        {"ring of 2 X-component links", 2, true},
        {"ring of 1000 X-component links", 1000, true},
        {"20 deep, each shared by both components", 20, false},
    };
    for (const SCase& c : cases) {
        ResetSceneState();
        CSceneHolder scene;
        ref_ptr<CListener> listener(new CListener);
        ref_ptr<CProbeController> leaf;
        std::vector<ref_ptr<CController>> objects;
        if (c.ring) {
            objects = Ring(c.count, false);
        } else {
            leaf = new CProbeController;
            for (const auto& vector : SceneChains::MakeSharedByBothComponents(c.count, leaf))
                objects.emplace_back(vector.Get());
        }
        listener->AddReference(objects[0], 0);
        if (c.ring)
            AddSubScene(*scene)->AddMember(objects[0]); // tells its dependents
        else
            leaf->NotifyDependents(kMessageMemberAdded, true);
        EXPECT_EQ(listener->m_messages, std::vector<int>{kMessageMemberAdded}) << c.shape;
        listener->DropAllReferences();
        if (!c.ring)
            ReleaseSceneGraph(objects[0].Get());
    }
}

TEST(SceneCoreSharedGraph, ReleasedSceneFreesRings)
{
    struct SCase
    {
        const char* shape;
        int count;
        bool easeLinks;
    };
    const SCase cases[] = {
        {"ring of 2 ease links", 2, true},
        {"ring of 1000 ease links", 1000, true},
        {"ring of 2 X-component links", 2, false},
        {"ring of 1000 X-component links", 1000, false},
    };
    for (const SCase& c : cases) {
        ResetSceneState();
        std::vector<weak_ref_ptr<CController>> watched;
        {
            CSceneHolder scene;
            const std::vector<ref_ptr<CController>> ring = Ring(c.count, c.easeLinks);
            AddSubScene(*scene)->AddMember(ring[0]);
            watched.assign(ring.begin(), ring.end());
        }
        const auto alive = std::count_if(watched.begin(), watched.end(),
                                         [](const weak_ref_ptr<CController>& object) { return object.IsValid(); });
        EXPECT_EQ(alive, 0) << c.shape << " of " << c.count;
    }
}

} // namespace
} // namespace SceneTest
