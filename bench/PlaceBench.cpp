// The hotel flag rebuilding a 32 x 32 grid (1089 vertices) through the mesh
// modifier, against the same arithmetic over plain arrays (grid, indices,
// phase, amplitude, sine and shape matrix per vertex). Every case reports
// the minimum of five repetitions. Goal: the modifier within 1.5 x plain.
//
// Reading documents with very long lists (effect files, link IDs), as a
// crafted file may hold them: the time grows linearly with the list (the
// complexity fit reports O(N)); 80,000 effect names and 200,000 link IDs
// read in a fraction of a second.
#include "engine/reflection/Matrix.h"
#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "sdk/place/LumoLibrary.h"
#include "sdk/place/MeshModifiers.h"
#include "sdk/place/PlainFactory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace PlaceSDK;
using Engine::Geometry::CMatrix;

namespace {

// Times two separate things. The first pair animates a flag grid, once through a mesh object in a
// document and once over plain arrays; both take their size from the argument set in Repeat and
// advance time by 0.016 per pass, so their times compare directly. The second pair builds a large
// document, stores it with WriteDocument and times only ReadDocument on the resulting bytes. Each
// of those cases reports its list length for the complexity fit.
double Minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// The argument 32 is what both flag cases read through range(0), so their grids cannot differ in
// size.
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
    // The plain version repeats this size in its local matrix; change both together.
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
    // Indices are 16-bit, so n may be at most 255: 256 x 256 vertices end at index 65535. With n =
    // 32 there are 1089 vertices and 6144 indices.
    const int n = int(state.range(0));
    std::vector<SPlainVertex> vertices(size_t((n + 1) * (n + 1)));
    std::vector<uint16_t> indices(size_t(n * n * 6));
    CMatrix iso;
    const float isoRows[3][4] = {{1.0f, -1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, -1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
    // Copies twelve floats in one run, which relies on the matrix storing its rows one after
    // another with four columns each.
    std::copy(&isoRows[0][0], &isoRows[0][0] + 12, &iso.m[0][0]);
    CMatrix local;
    // Scales the unit grid to 128 x 64 and centres it: x runs from -64 to 64 and y from -32 to 32.
    local.m[0][0] = 128.0f;
    local.m[1][1] = 64.0f;
    local.m[0][3] = -64.0f;
    local.m[1][3] = -32.0f;
    const float step = 1.0f / float(n);
    double time = 0.0;
    for (auto _ : state) {
        // Both products have constant inputs but stay inside the loop, so that building the
        // matrices is part of the measured time.
        const CMatrix shape =
            CMatrix::Multiply(iso, CMatrix::Multiply(CMatrix::RotationX(-1.5707964f), CMatrix::RotationY(0.0f)));
        const CMatrix phase = CMatrix::Multiply(local, iso);
        // The grid is refilled on each pass because the transform below overwrites the positions
        // in place.
        SPlainVertex* p = vertices.data();
        float y = 0.0f;
        // The integer counters bound the loops, so the vertex count is exact even where the summed
        // coordinates round. For n = 32 the step is 1/32, which adds up to exactly 1.
        for (int r = 0; r <= n; ++r, y += step) {
            float x = 0.0f;
            for (int c = 0; c <= n; ++c, x += step, ++p)
                *p = SPlainVertex{x, y, 0.0f, 1.0f, 0xFFFFFFFFu, x, y};
        }
        uint16_t* index = indices.data();
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) {
                // a is the quad's corner in row r and b the one in the next row. With n = 32 the
                // first quad has a = 0 and b = 33, giving triangles 0, 34, 33 and 0, 1, 34; the
                // last one reaches vertex 1088.
                const uint16_t a = uint16_t(r * (n + 1) + c), b = uint16_t(a + n + 1);
                const uint16_t t[6] = {a, uint16_t(b + 1), b, a, uint16_t(a + 1), uint16_t(b + 1)};
                index = std::copy(t, t + 6, index);
            }
        }
        const float timePhase = float(time);
        for (SPlainVertex& v : vertices) {
            // Copied first, since v.x is overwritten before v.y and v.z are computed from the same
            // pair.
            const float px = v.x, py = v.y;
            const float sx = phase.m[0][0] * px + phase.m[0][1] * py + phase.m[0][3];
            const float sy = phase.m[1][0] * px + phase.m[1][1] * py + phase.m[1][3];
            // The factor py * px keeps the edges x = 0 and y = 0 still and lets the opposite
            // corner swing by up to 0.03. The offset then acts as the z coordinate in the shape
            // matrix.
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

namespace {

// The inner scope destroys the archive before the buffer is read, so whatever its destructor may
// still write is included. The bytes are copied because the memory file ends with this function.
std::vector<uint8_t> WriteDocument(CPlaceDoc& doc)
{
    Engine::CMemoryFile file;
    {
        Engine::CArchive archive(file, true);
        doc.Serialize(archive);
    }
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

// Reads into a new document each time, so creating and destroying that document is timed along
// with the reading. The byte count must fit in an int32_t.
void ReadDocument(const std::vector<uint8_t>& bytes)
{
    CPlainPlaceDocument read;
    Engine::CMemoryFile file(bytes.data(), int32_t(bytes.size()));
    Engine::CArchive archive(file, false);
    read.doc.Serialize(archive);
    benchmark::DoNotOptimize(read.effects.m_files.data());
}

// The names are numbered and therefore all distinct. The source document is gone before timing
// starts, leaving only its bytes.
void ReadEffectFileList(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    {
        CPlainPlaceDocument bundle;
        for (int64_t i = 0; i < state.range(0); ++i)
            bundle.effects.m_files.push_back(
                new CLumoFile(&bundle.effects, ("lumo/effect" + std::to_string(i) + ".elumo").c_str()));
        bytes = WriteDocument(bundle.doc);
    }
    for (auto _ : state)
        ReadDocument(bytes);
    state.SetComplexityN(state.range(0));
}
// Between its two ends Range adds powers of the multiplier, not doublings of the start: 10000,
// 16384, 32768, 65536 and 80000.
BENCHMARK(ReadEffectFileList)->RangeMultiplier(2)->Range(10000, 80000)->Complexity()->Unit(benchmark::kMillisecond);

void ReadLinkIds(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    {
        CPlainPlaceDocument bundle;
        CPlaceLayer* layer = bundle.factory.CreateLayer(&bundle.doc);
        bundle.factory.AddLayer(&bundle.doc, layer);
        CPlaceObject* point = bundle.factory.CreatePointObject(&bundle.doc);
        bundle.factory.AddToLayer(layer, point);
        bundle.doc.GetDescriptions().AddDeclaration("target", GetPropertyType<CPlaceLink>());
        // A reference into the point's own value, so the IDs pushed below become part of the
        // document that is stored.
        CPlaceLink& link = point->GetValues().Ensure<CPlaceLink>("target")->Get();
        for (int64_t i = 0; i < state.range(0); ++i)
            link.ids.push_back(uint32_t(i + 1));
        bytes = WriteDocument(bundle.doc);
    }
    for (auto _ : state)
        ReadDocument(bytes);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ReadLinkIds)->RangeMultiplier(2)->Range(25000, 200000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace
