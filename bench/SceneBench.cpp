// Key-frame evaluation: 1000 linear controllers of 8 keys, each read at 64
// times inside and beyond its range, against the same interpolation over
// plain arrays; and animatables writing their controllers' values through
// reflected setters. Every case reports the minimum of five repetitions.
#include "engine/reflection/CastValue.h"
#include "engine/reflection/Reflector.h"
#include "engine/scene/Animatable.h"
#include "engine/scene/LinearFloatCtrl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace Engine::Scene;
using Engine::ref_ptr;
using Engine::Reflection::CValue;

namespace {

// With keys at 0 to 7 s, this count also sets the stride of the flat arrays in PlainLerp, where
// controller c owns entries c * 8 to c * 8 + 7.
constexpr int kKeys = 8;
constexpr int kTimes = 64;

double Minimum(const std::vector<double>& values)
{
    // Dereferencing end() of an empty vector is undefined, so no values gives 0.
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void Repeat(benchmark::internal::Benchmark* bench)
{
    // The argument 1000 reaches each benchmark as state.range(0), the number of controllers.
    bench->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", Minimum)->Arg(1000);
}

float KeyValue(int controller, int key)
{
    // Results are whole numbers from 0 to 28, which a float holds exactly; controller 1, key 2
    // gives (7 + 26) % 29 = 4.
    return float((controller * 7 + key * 13) % 29);
}

// Times from 2 s before the first key to 3 s after the last (keys at 0..7 s).
std::vector<double> SampleTimes()
{
    // Dividing by kTimes - 1 makes both ends land exactly: i = 0 gives -2 s and i = 63 gives 10 s.
    std::vector<double> times;
    for (int i = 0; i < kTimes; ++i)
        times.push_back(-2.0 + 12.0 * i / (kTimes - 1));
    return times;
}

std::vector<ref_ptr<CLinearFloatCtrl>> MakeControllers(int count)
{
    std::vector<ref_ptr<CLinearFloatCtrl>> controllers;
    for (int c = 0; c < count; ++c) {
        ref_ptr<CLinearFloatCtrl> controller(new CLinearFloatCtrl);
        controller->DeleteKeys(0);
        // The cast is unchecked, so NewKey must hand back a linear float key; its time is set on
        // creation and its value here.
        for (int k = 0; k < kKeys; ++k)
            static_cast<ILinFloatKey*>(controller->NewKey(double(k), 0))->value = KeyValue(c, k);
        controllers.push_back(controller);
    }
    return controllers;
}

void ReleaseAll(std::vector<ref_ptr<CLinearFloatCtrl>>& controllers)
{
    for (auto& controller : controllers)
        controller->ReleaseControllers();
}

// One iteration makes 1000 * 64 reads. The sum uses every result, so the compiler can't drop a
// read, and the one CValue is reused to keep its construction out of the loop.
void ControllerEval(benchmark::State& state)
{
    auto controllers = MakeControllers(int(state.range(0)));
    const std::vector<double> times = SampleTimes();
    CValue value;
    for (auto _ : state) {
        float sum = 0.0f;
        for (auto& controller : controllers) {
            for (double t : times) {
                controller->GetValue(t, value);
                sum += Engine::Reflection::CastValue<float>(value);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    ReleaseAll(controllers);
}
BENCHMARK(ControllerEval)->Apply(Repeat);

// The same keys and times: hold outside the range, straight lines inside.
void PlainLerp(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<double> keyTimes(size_t(count) * kKeys);
    std::vector<float> keyValues(keyTimes.size());
    for (int c = 0; c < count; ++c) {
        for (int k = 0; k < kKeys; ++k) {
            keyTimes[size_t(c * kKeys + k)] = double(k);
            keyValues[size_t(c * kKeys + k)] = KeyValue(c, k);
        }
    }
    const std::vector<double> times = SampleTimes();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int c = 0; c < count; ++c) {
            const double* kt = &keyTimes[size_t(c * kKeys)];
            const float* kv = &keyValues[size_t(c * kKeys)];
            for (double t : times) {
                // Times up to the first key take its value, which also lets the search below start
                // at k = 1 and read kt[k - 1].
                if (t <= kt[0]) {
                    sum += kv[0];
                    continue;
                }
                // With times at or past the last key gone, the search needs no bound check: it
                // stops at key 7 at the latest.
                if (t >= kt[kKeys - 1]) {
                    sum += kv[kKeys - 1];
                    continue;
                }
                int k = 1;
                while (kt[k] < t)
                    ++k;
                // f is 1 at the earlier key and 0 at the later one. For controller 0 at t = 2.25,
                // k is 3, f is 0.75, and the values 26 and 10 give 10 + 0.75 * 16 = 22.
                const double f = (t - kt[k]) / (kt[k - 1] - kt[k]);
                sum += float(double(kv[k]) + f * double(kv[k - 1] - kv[k]));
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(PlainLerp)->Apply(Repeat);

class CBenchAnimatable : public CAnimatable
{
public:
    CBenchAnimatable()
    {
        // The object is its own target, set before the properties are rebuilt, so evaluation
        // writes back into this same object.
        SetTargetValue(CValue(this));
        RebuildProperties();
    }
    float GetValue() const { return m_value; }
    void SetValue(float value) { m_value = value; }

    float m_value = 0.0f;
};

// Registration runs during static initialisation, ahead of any benchmark body that creates an
// object; the returned true only gives the constant a value.
const bool s_registered = [] {
    Engine::Reflection::Reflect<CBenchAnimatable>("SceneBench::CBenchAnimatable")
        .Base<CAnimatable>()
        .Property("Value", &CBenchAnimatable::GetValue, &CBenchAnimatable::SetValue);
    return true;
}();

// Each animatable's one controller written into its property through the
// reflected setter, at the same 64 times.
void AnimatableEvaluate(benchmark::State& state)
{
    auto controllers = MakeControllers(int(state.range(0)));
    std::vector<ref_ptr<CBenchAnimatable>> objects;
    for (auto& controller : controllers) {
        ref_ptr<CBenchAnimatable> object(new CBenchAnimatable);
        object->ReplaceController(0, controller);
        objects.push_back(object);
    }
    const std::vector<double> times = SampleTimes();
    for (auto _ : state) {
        for (auto& object : objects) {
            for (double t : times)
                object->Evaluate(t);
        }
        // Reads the first object's field directly; front() needs at least one object, which the
        // argument of 1000 provides.
        benchmark::DoNotOptimize(objects.front()->m_value);
    }
    // The objects let go of their controllers first; the local vector still holds references, so
    // ReleaseAll can reach each one afterwards.
    for (auto& object : objects)
        object->ReleaseControllers();
    ReleaseAll(controllers);
}
BENCHMARK(AnimatableEvaluate)->Apply(Repeat);

} // namespace
