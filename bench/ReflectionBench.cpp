// Boxing and typed reads of reflection values, pointer conversions through
// the registry, and property reads and method calls by name, against the
// plain operations they stand for; BM_ConvertDowncast against
// BM_PeerDynamicCast is the headline pair. Repetitions come from the command
// line; each case adds their minimum.
#include "engine/reflection/BaseConverters.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/Conversion.h"
#include "engine/reflection/MethodInfo.h"
#include "engine/reflection/PropertyInfo.h"
#include "engine/reflection/Reflector.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <typeinfo>
#include <vector>

using namespace Engine::Reflection;

namespace {

double Minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void Repeat(benchmark::internal::Benchmark* bench)
{
    bench->ComputeStatistics("min", Minimum)->UseRealTime();
}

struct CBaseClass
{
    virtual ~CBaseClass() = default;
    float value = 1.5f;
};
struct CMiddleClass : CBaseClass
{};
struct CLeafClass : CMiddleClass
{};

template <class T> void RegisterClass(const char* name)
{
    CTypeRegistry& registry = GetTypeRegistry();
    CTypeInfo* type = registry.RegisterType(typeid(T), true);
    type->ApplyRegistrationName(name);
    registry.RegisterPointerForms(type, typeid(T*), typeid(const T*));
    registry.RegisterTypeName(type);
}

const bool s_registered = [] {
    RegisterClass<CBaseClass>("Bench::CBaseClass");
    RegisterClass<CMiddleClass>("Bench::CMiddleClass");
    RegisterClass<CLeafClass>("Bench::CLeafClass");
    AddBaseWithConverters<CMiddleClass, CBaseClass>();
    AddBaseWithConverters<CLeafClass, CMiddleClass>();
    return true;
}();

// A scene-controller-like class: a float property and a one-argument method.
class CMover
{
public:
    virtual ~CMover() = default;
    float GetX() const { return m_x; }
    void SetX(float x) { m_x = x; }
    float Scale(float factor) { return m_x *= factor; }

private:
    float m_x = 1.0f;
};

const bool s_moverRegistered = [] {
    Reflect<CMover>("Bench::CMover")
        .Ctor<>()
        .Property("X", &CMover::GetX, &CMover::SetX)
        .Method("Scale", &CMover::Scale);
    return true;
}();

void BM_DirectFloatCopy(benchmark::State& state)
{
    float value = 2.5f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        float copy = value;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_DirectFloatCopy)->Apply(Repeat);

void BM_BoxFloat(benchmark::State& state)
{
    float value = 2.5f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        CValue boxed(value);
        benchmark::DoNotOptimize(boxed);
    }
}
BENCHMARK(BM_BoxFloat)->Apply(Repeat);

void BM_CastValueFloat(benchmark::State& state)
{
    const CValue boxed(2.5f);
    for (auto _ : state)
        benchmark::DoNotOptimize(CastValue<float>(boxed));
}
BENCHMARK(BM_CastValueFloat)->Apply(Repeat);

void BM_CastValueConstRef(benchmark::State& state)
{
    const CValue boxed(2.5f);
    for (auto _ : state)
        benchmark::DoNotOptimize(&CastValue<const float&>(boxed));
}
BENCHMARK(BM_CastValueConstRef)->Apply(Repeat);

void BM_CopyValue(benchmark::State& state)
{
    const CValue boxed(2.5f);
    for (auto _ : state) {
        CValue copy(boxed);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyValue)->Apply(Repeat);

void BM_DirectUpcast(benchmark::State& state)
{
    CLeafClass leaf;
    CLeafClass* pointer = &leaf;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pointer);
        CBaseClass* base = pointer;
        benchmark::DoNotOptimize(base);
    }
}
BENCHMARK(BM_DirectUpcast)->Apply(Repeat);

// Two hops through the conversion table: the search runs every time.
void BM_ConvertToGrandBase(benchmark::State& state)
{
    CLeafClass leaf;
    const CValue boxed(&leaf);
    for (auto _ : state)
        benchmark::DoNotOptimize(CastValue<CBaseClass*>(boxed));
}
BENCHMARK(BM_ConvertToGrandBase)->Apply(Repeat);

void BM_ConvertDowncast(benchmark::State& state)
{
    CLeafClass leaf;
    const CValue boxed(static_cast<CBaseClass*>(&leaf));
    CTypeInfo* target = GetType<CLeafClass*>();
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertValue(target, boxed));
}
BENCHMARK(BM_ConvertDowncast)->Apply(Repeat);

// The same downcast in plain C++, through a pointer the optimiser cannot see.
void BM_PeerDynamicCast(benchmark::State& state)
{
    CLeafClass leaf;
    CBaseClass* base = &leaf;
    for (auto _ : state) {
        benchmark::DoNotOptimize(base);
        benchmark::DoNotOptimize(dynamic_cast<CLeafClass*>(base));
    }
}
BENCHMARK(BM_PeerDynamicCast)->Apply(Repeat);

// The direct calls go through a pointer the optimiser cannot see through,
// as a call on an object found at run time would.
void BM_DirectPropertyGet(benchmark::State& state)
{
    CMover mover;
    CMover* pointer = &mover;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pointer);
        benchmark::DoNotOptimize(pointer->GetX());
    }
}
BENCHMARK(BM_DirectPropertyGet)->Apply(Repeat);

// Look-up by name, the getter through InvokeConst, the boxed result read.
void BM_PropertyGetByName(benchmark::State& state)
{
    CMover mover;
    const CValue object(&mover);
    CTypeInfo* type = GetType<CMover>();
    const std::string name = "X";
    CValue out;
    for (auto _ : state) {
        const CPropertyInfo* property = type->FindProperty(name);
        benchmark::DoNotOptimize(CastValue<float>(property->GetValue(out, object)));
    }
}
BENCHMARK(BM_PropertyGetByName)->Apply(Repeat);

void BM_DirectMethodCall(benchmark::State& state)
{
    CMover mover;
    CMover* pointer = &mover;
    float factor = 1.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pointer);
        benchmark::DoNotOptimize(factor);
        benchmark::DoNotOptimize(pointer->Scale(factor));
    }
}
BENCHMARK(BM_DirectMethodCall)->Apply(Repeat);

// Look-up by name, the argument read from its value, the result boxed.
void BM_MethodCallByName(benchmark::State& state)
{
    CMover mover;
    const CValue object(&mover);
    const std::vector<CValue> arguments{CValue(1.0f)};
    CTypeInfo* type = GetType<CMover>();
    const std::string name = "Scale";
    CValue out;
    for (auto _ : state) {
        const CMethodInfo* method = type->FindMethod(name);
        benchmark::DoNotOptimize(CastValue<float>(method->Invoke(out, object, arguments)));
    }
}
BENCHMARK(BM_MethodCallByName)->Apply(Repeat);

} // namespace
