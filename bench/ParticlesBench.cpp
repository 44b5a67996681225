// 10,000 live particles moved, aged and drawn each iteration: through the
// library into a null device, and the same integration (position, age, size
// and colour over life, quads) over plain arrays as the yardstick.
#include "engine/core/Random.h"
#include "particles/LumoBuild.h"
#include "particles/RecordingDevice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace LumoParticles;

namespace {

// Runs the same particle motion twice in steps of a sixtieth of a second: through a library
// emitter driven by Move, UpdateParticles and Render, and through two hand-written loops over
// parallel arrays. The curves and colour keys set on the emitter's layer reappear as Lerp calls in
// the array version, so a change to one side needs the same change on the other. Both report
// particles per iteration as items, which makes their rates comparable.
constexpr float kStep = 1.0f / 60;

void ParticlesEngine(benchmark::State& state)
{
    const int count = int(state.range(0));
    CRecordingDevice device;
    device.m_record = false;
    CLumoParticleLibrary library;
    library.InitDevice(&device);
    {
        // The inner scope ends the emitter and the file before DoneDevice is called on the library
        // they were made from.
        CLumoFile file(&library);
        auto desc = MakeEmitterDesc("bench");
        desc->curves[EC_Spread] = SCurve::Constant(6.28f);
        SLayerDesc layer = MakeLayerDesc();
        layer.flags = LF_Burst | LF_Endless;
        layer.burstCount = uint32_t(count);
        layer.curves[LC_Speed] = SCurve::Constant(40);
        layer.curves[LC_SizeOL] = MakeCurve({{0, 1}, {1, 0.5f}});
        layer.curves[LC_VisibilityOL] = MakeCurve({{0, 1}, {1, 0}});
        // Zero-initialised keys leave the rest at 0: white and opaque at time 0, red at half alpha
        // at time 1.
        SColorKey a{}, b{};
        a.rgba[0] = a.rgba[1] = a.rgba[2] = a.rgba[3] = 1;
        b.time = 1;
        b.rgba[0] = 1;
        b.rgba[3] = 0.5f;
        layer.color = MakeColorCurve({a, b});
        desc->layers.push_back(std::move(layer));
        AddEmitter(file, std::move(desc));
        // Seeded before the emitter is created, so each run draws the same random sequence.
        Engine::CRandom::GetInstance().Seed(1);
        std::unique_ptr<ILumoParticleEmitter> emitter(file.CreateEmitter("bench"));
        float t = 0;
        emitter->Move(t, kStep, 400, 300, 0, true);
        for (auto _ : state) {
            t += kStep;
            emitter->Move(t, kStep);
            emitter->UpdateParticles(t, kStep);
            benchmark::DoNotOptimize(emitter->Render());
        }
        // A burst that repeated or particles that expired would change the work per iteration, so
        // such a result is rejected. The test stands outside the timed loop.
        if (emitter->GetParticleCount() != count)
            state.SkipWithError("particle count changed");
    }
    library.DoneDevice();
    state.SetItemsProcessed(state.iterations() * count);
}

// Element i of each array belongs to the same particle, so the arrays must keep equal lengths.
struct SArrays
{
    std::vector<float> x, y, dx, dy, speed, age, life, sizeBase, size, angle;
    std::vector<uint32_t> color;
};

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

void ParticlesSoA(benchmark::State& state)
{
    const int n = int(state.range(0));
    SArrays p;
    for (auto* v : {&p.x, &p.y, &p.dx, &p.dy, &p.speed, &p.age, &p.life, &p.sizeBase, &p.size, &p.angle})
        v->assign(size_t(n), 0);
    p.color.assign(size_t(n), 0);
    Engine::CRandom random(1);
    for (int i = 0; i < n; ++i) {
        const float d = random.NextFloat() * 6.28f;
        p.x[i] = 400;
        p.y[i] = 300;
        p.angle[i] = d; // as the library's default rotation: the emission direction
        p.dx[i] = std::cos(d);
        p.dy[i] = std::sin(d);
        p.speed[i] = 40;
        // Long enough that none ages out: 1,200 steps bring the age to about 1,000 and g to about
        // 0.000001.
        p.life[i] = 1e9f;
        p.sizeBase[i] = 1;
    }
    std::vector<SParticleVertex> quads(size_t(n) * 4);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            p.age[i] += kStep * 50;
            const float g = std::fmin(p.age[i] / p.life[i], 1.0f);
            p.size[i] = p.sizeBase[i] * Lerp(1, 0.5f, g);
            const float visibility = Lerp(1, 0, g);
            const float r = 1, gr = Lerp(1, 0, g), b = Lerp(1, 0, g), a = Lerp(1, 0.5f, g) * visibility;
            // Packs alpha, blue, green and red from the top byte down; adding 0.5 rounds to
            // nearest. At g = 0.5 alpha is 0.75 * 0.5 = 0.375, or 96, and the colour is
            // 0x608080FF.
            p.color[i] = uint32_t(a * 255 + 0.5f) << 24 | uint32_t(b * 255 + 0.5f) << 16 |
                uint32_t(gr * 255 + 0.5f) << 8 | uint32_t(r * 255 + 0.5f);
            p.x[i] += p.dx[i] * p.speed[i] * kStep;
            p.y[i] += p.dy[i] * p.speed[i] * kStep;
        }
        for (int i = 0; i < n; ++i) {
            // Here w is half the side, as corners lie at the centre plus or minus both axes. At
            // size 1 and angle 0, a particle at 400, 300 spans 336 to 464 across and 236 to 364
            // down.
            const float w = p.size[i] * 64, c = std::cos(p.angle[i]), s = std::sin(p.angle[i]);
            const float ux = w * c, uy = w * s, vx = -w * s, vy = w * c;
            SParticleVertex* q = &quads[size_t(i) * 4];
            q[0] = {p.x[i] - ux - vx, p.y[i] - uy - vy, 0, 1, p.color[i], 0, 0};
            q[1] = {p.x[i] + ux - vx, p.y[i] + uy - vy, 0, 1, p.color[i], 1, 0};
            q[2] = {p.x[i] + ux + vx, p.y[i] + uy + vy, 0, 1, p.color[i], 1, 1};
            q[3] = {p.x[i] - ux + vx, p.y[i] - uy + vy, 0, 1, p.color[i], 0, 1};
        }
        // Together these make the vertex writes count as observed, so the compiler cannot drop the
        // loops.
        benchmark::DoNotOptimize(quads.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(ParticlesEngine)->Name("Particles/Engine")->Arg(10000);
BENCHMARK(ParticlesSoA)->Name("Particles/SoA")->Arg(10000);
