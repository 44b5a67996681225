// The hotel flag rebuilding a 32 x 32 grid (1089 vertices) through the mesh
// modifier, against the same arithmetic over plain arrays (grid, indices,
// phase, amplitude, sine and shape matrix per vertex). Every case reports
// the minimum of five repetitions. Goal: the modifier within 1.5 x plain.
#include "engine/reflection/Matrix.h"
#include "sdk/place/MeshModifiers.h"
#include "sdk/place/PlainFactory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace PlaceSDK;
using Engine::Geometry::CMatrix;

namespace {

double Minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void Repeat(benchmark::internal::Benchmark* bench)
{
    bench->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", Minimum)->Arg(32);
}

void HotelFlagApply(benchmark::State& state)
{
    CPlainPlaceDocument bundle;
    CPlaceLayer* layer = bundle.factory.CreateLayer(&bundle.doc);
    bundle.factory.AddLayer(&bundle.doc, layer);
    CPlaceMeshObject* mesh = bundle.factory.CreateMeshObject(&bundle.doc);
    bundle.factory.AddToLayer(layer, mesh);
    mesh->GetRect()->size = {128.0f, 64.0f, 0.0f};
    auto* flag = new CPlaceMeshHotelFlagModifier(mesh);
    bundle.factory.AddMeshModifier(mesh, flag);
    const int n = int(state.range(0));
    flag->m_segments = Engine::Geometry::CPoint(n, n);
    flag->m_fixLeft = true;
    double time = 0.0;
    for (auto _ : state) {
        mesh->Apply(time);
        time += 0.016;
        benchmark::DoNotOptimize(mesh->m_vertices.data());
    }
}
BENCHMARK(HotelFlagApply)->Apply(Repeat);

struct SPlainVertex
{
    float x, y, z, w;
    uint32_t color;
    float u, v;
};

// What the modifier computes, written directly over arrays.
void HotelFlagPlain(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<SPlainVertex> vertices(size_t((n + 1) * (n + 1)));
    std::vector<uint16_t> indices(size_t(n * n * 6));
    CMatrix iso;
    const float isoRows[3][4] = {{1.0f, -1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, -1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
    std::copy(&isoRows[0][0], &isoRows[0][0] + 12, &iso.m[0][0]);
    CMatrix local;
    local.m[0][0] = 128.0f;
    local.m[1][1] = 64.0f;
    local.m[0][3] = -64.0f;
    local.m[1][3] = -32.0f;
    const float step = 1.0f / float(n);
    double time = 0.0;
    for (auto _ : state) {
        const CMatrix shape =
            CMatrix::Multiply(iso, CMatrix::Multiply(CMatrix::RotationX(-1.5707964f), CMatrix::RotationY(0.0f)));
        const CMatrix phase = CMatrix::Multiply(local, iso);
        SPlainVertex* p = vertices.data();
        float y = 0.0f;
        for (int r = 0; r <= n; ++r, y += step) {
            float x = 0.0f;
            for (int c = 0; c <= n; ++c, x += step, ++p)
                *p = SPlainVertex{x, y, 0.0f, 1.0f, 0xFFFFFFFFu, x, y};
        }
        uint16_t* index = indices.data();
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) {
                const uint16_t a = uint16_t(r * (n + 1) + c), b = uint16_t(a + n + 1);
                const uint16_t t[6] = {a, uint16_t(b + 1), b, a, uint16_t(a + 1), uint16_t(b + 1)};
                index = std::copy(t, t + 6, index);
            }
        }
        const float timePhase = float(time);
        for (SPlainVertex& v : vertices) {
            const float px = v.x, py = v.y;
            const float sx = phase.m[0][0] * px + phase.m[0][1] * py + phase.m[0][3];
            const float sy = phase.m[1][0] * px + phase.m[1][1] * py + phase.m[1][3];
            const float d = 0.03f * py * px * std::sin(sx * 0.08f + sy * 0.04f + timePhase);
            v.x = shape.m[0][0] * px + shape.m[0][1] * py + shape.m[0][2] * d + shape.m[0][3];
            v.y = shape.m[1][0] * px + shape.m[1][1] * py + shape.m[1][2] * d + shape.m[1][3];
            v.z = shape.m[2][0] * px + shape.m[2][1] * py + shape.m[2][2] * d + shape.m[2][3];
        }
        time += 0.016;
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
}
BENCHMARK(HotelFlagPlain)->Apply(Repeat);

} // namespace
