// Loading scene documents whose controllers are reached by many paths or
// down long chains, through the document library's reader (document part,
// scene part, reset to the start time), each released with its scene holder,
// against documents of as many controllers that share nothing, in the same
// run:
// - a head whose ease lists hold the next controller twice (or once in each
//   list), 20 and 30 deep: each level doubles the paths, and the load is
//   that of as many lone members (minimum of five repetitions);
// - chains of members each eased by the next, sub-scenes of points,
//   members each eased by a delay of its own and then by one curve they
//   all share (the shared curve asked at as many times), and one layer of
//   points without a scene: the load grows linearly (the complexity fit
//   reports O(N), as for the lone members); 9,600 of any load in a
//   fraction of a second.
#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/placeobjects/AniPlaceObjects.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRegistration.h"
#include "engine/scene/tests/SceneChains.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlainFactory.h"
#include "sdk/place/tests/PlaceWithScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

using namespace Engine::Scene;
using SceneChains::ELink;

namespace {

double Minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void Repeat(benchmark::internal::Benchmark* bench)
{
    bench->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", Minimum)->Unit(benchmark::kMicrosecond);
}

void Scaling(benchmark::internal::Benchmark* bench)
{
    bench->RangeMultiplier(2)->Range(2400, 9600)->Complexity()->Unit(benchmark::kMillisecond);
}

std::vector<uint8_t> Document(const std::function<void(CScene&)>& fill)
{
    RegisterSceneTypes();
    RegisterAnimatedPlaceObjects();
    CSceneHolder scene;
    fill(*scene);
    return PlaceTest::StorePlaceWithScene(*scene);
}

void Load(const std::vector<uint8_t>& bytes)
{
    PlaceSDK::CPlainPlaceDocument bundle;
    CSceneHolder scene;
    Engine::CMemoryFile file(bytes.data(), int32_t(bytes.size()));
    Engine::CArchive archive(file, false);
    PlaceSDK::ReadPlaceFile(archive, bundle.doc, *scene, "bench.place");
    benchmark::DoNotOptimize(scene->GetMemberCount());
}

void LoadEach(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    for (auto _ : state)
        Load(bytes);
    state.SetComplexityN(state.range(0));
}

void LoneMembers(benchmark::State& state)
{
    const int count = int(state.range(0));
    LoadEach(state, Document([count](CScene& scene) { SceneChains::AddManyMembers(scene, count); }));
}
BENCHMARK(LoneMembers)->Arg(31)->Apply(Repeat);
BENCHMARK(LoneMembers)->Apply(Scaling);

// Arguments: levels, and 0 for the next twice in the ease list or 1 for
// once in each list.
void DoublingChain(benchmark::State& state)
{
    const int levels = int(state.range(0));
    const ELink link = state.range(1) == 0 ? ELink::EaseTwice : ELink::EaseAndMult;
    LoadEach(state, Document([&](CScene& scene) {
                 SceneChains::AddChain(scene, SceneChains::MakeLinearChain(levels + 1, link), false);
             }));
}
BENCHMARK(DoublingChain)->Args({20, 0})->Args({30, 0})->Args({30, 1})->Apply(Repeat);

void MemberChain(benchmark::State& state)
{
    const int count = int(state.range(0));
    LoadEach(state, Document([count](CScene& scene) {
                 SceneChains::AddChain(scene, SceneChains::MakeLinearChain(count, ELink::EaseOnce), true);
             }));
}
BENCHMARK(MemberChain)->Apply(Scaling);

void MembersSharingACurve(benchmark::State& state)
{
    const int count = int(state.range(0));
    LoadEach(state, Document([count](CScene& scene) { SceneChains::AddMembersSharingACurve(scene, count); }));
}
BENCHMARK(MembersSharingACurve)->Apply(Scaling);

void LayerOfPoints(benchmark::State& state)
{
    PlaceSDK::CPlainPlaceDocument bundle;
    PlaceTest::AddPoints(bundle, int(state.range(0)));
    CSceneHolder empty;
    LoadEach(state, PlaceTest::StoreDocument(bundle.doc, *empty));
}
BENCHMARK(LayerOfPoints)->Apply(Scaling);

void PointsInOneSubScene(benchmark::State& state)
{
    RegisterSceneTypes();
    RegisterAnimatedPlaceObjects();
    LoadEach(state, PlaceTest::StorePointsInOneSubScene(int(state.range(0))));
}
BENCHMARK(PointsInOneSubScene)->Apply(Scaling);

} // namespace
