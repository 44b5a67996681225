/*
 * Checks how an emitter's particles are born, age, move and die by stepping time by hand and
 * reading back counts, recorded draws or the layer's particle list. A test describes a layer, has
 * the fixture build an emitter from it and calls Move with a time and a step; where positions
 * matter, UpdateParticles does the moving. Lives given to RateLayer are in fiftieths of a second,
 * so 50 lasts 1 s and 1000 outlasts the runs that use it.
 */
#include "LumoFixture.h"

#include "engine/core/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace LumoTest {
namespace {

using ParticlesSimulation = LumoFixture;

// Returns the particle count after the last move. The differences put in perMove equal births only
// while nothing dies in between, so callers use long or endless lives.
int CountAfterMoves(ILumoParticleEmitter* e, int moves, float step, std::vector<int>* perMove = nullptr)
{
    int before = 0;
    for (int i = 1; i <= moves; ++i) {
        e->Move(step * float(i), step, 0, 0, 0, true);
        const int now = e->GetParticleCount();
        if (perMove)
            perMove->push_back(now - before);
        before = now;
    }
    return before;
}

TEST_F(ParticlesSimulation, RateCarriesTheFractionToTheNextStep)
{
    struct Case
    {
        float rate, step;
        std::vector<int> expected;
    };
    // At rate 10 and step 0.03 a move adds 0.3 of a particle: the fourth move reaches 1.2, one is
    // born and 0.2 stays, and three more moves bring 1.1 for the next birth.
    const Case cases[] = {
        {8, 0.125f, {1, 1, 1, 1, 1, 1}},
        {10, 0.03f, {0, 0, 0, 1, 0, 0, 1}},
        {60, 0.05f, {3, 3, 3}},
    };
    for (const Case& c : cases) {
        ILumoParticleEmitter* e = Make(RateLayer(c.rate, 1000));
        std::vector<int> got;
        CountAfterMoves(e, int(c.expected.size()), c.step, &got);
        EXPECT_EQ(got, c.expected) << "rate " << c.rate << " step " << c.step;
    }
}

TEST_F(ParticlesSimulation, NotEmittingStillAgesAndAnEmptyLifeEmitsNothing)
{
    ILumoParticleEmitter* e = Make(RateLayer(100, 50));
    e->Move(0.1f, 0.1f, 0, 0, 0, true);
    EXPECT_EQ(e->GetParticleCount(), 10);
    // Without emission the ten particles still age to 0.4 and then 0.9 s. The move to 1.2 s takes
    // them past their life of 1 s, and the one after it removes them.
    e->Move(0.5f, 0.4f, 0, 0, 0, false);
    e->Move(1.0f, 0.5f); // keeps the flag of the last call
    EXPECT_EQ(e->GetParticleCount(), 10);
    e->Move(1.2f, 0.2f);
    e->Move(1.3f, 0.1f);
    EXPECT_FALSE(e->HasParticles());

    ILumoParticleEmitter* lifeless = Make(RateLayer(100, 0));
    lifeless->Move(1, 1, 0, 0, 0, true);
    EXPECT_FALSE(lifeless->HasParticles());
}

TEST_F(ParticlesSimulation, BurstHappensOnceUntilReset)
{
    SLayerDesc layer = RateLayer(0, 1000);
    layer.flags = LF_Burst;
    layer.burstCount = 7;
    ILumoParticleEmitter* e = Make(layer);
    EXPECT_EQ(CountAfterMoves(e, 5, 0.1f), 7);
    // Reset drops the living particles at once and rearms the burst.
    e->Reset();
    EXPECT_EQ(e->GetParticleCount(), 0);
    e->Move(0.1f, 0.1f, 0, 0, 0, true);
    EXPECT_EQ(e->GetParticleCount(), 7);
}

TEST_F(ParticlesSimulation, ParticleDiesAtItsLifeAndIsRemovedAtTheNextMove)
{
    SLayerDesc layer = RateLayer(0);
    layer.flags = LF_Burst;
    layer.burstCount = 1;
    ILumoParticleEmitter* e = Make(layer);
    // The birth move adds no age, so the three moves of the loop bring the particle to 0.25, 0.5
    // and 0.75 s.
    e->Move(0, 0.25f, 0, 0, 0, true);
    for (float t : {0.25f, 0.5f, 0.75f}) {
        e->Move(t, 0.25f);
        EXPECT_EQ(e->GetParticleCount(), 1) << t;
        EXPECT_EQ(e->Render(), 1) << t;
    }
    e->Move(1.0f, 0.25f); // age 1 s: dead, still listed, not drawn
    EXPECT_EQ(e->GetParticleCount(), 1);
    EXPECT_EQ(e->Render(), 0);
    e->Move(1.25f, 0.25f);
    EXPECT_FALSE(e->HasParticles());
}

TEST_F(ParticlesSimulation, EndlessLayerNeverDies)
{
    // A life of 1 is 0.02 s, far below one step, so mortal particles would soon be gone. Twenty
    // steps of 0.5 s at rate 10 give 5 births each, 100 with none lost.
    SLayerDesc layer = RateLayer(10, 1);
    layer.flags = LF_Endless;
    ILumoParticleEmitter* e = Make(layer);
    EXPECT_EQ(CountAfterMoves(e, 20, 0.5f), 100);
    EXPECT_TRUE(e->HasEndlessLayer());
}

TEST_F(ParticlesSimulation, EndlessLayerColourRunsAtAgeOverLifeAndCyclesWithARepeatCount)
{
    // Red from 0 to 1 over the curve; a life of 1 s.
    SColorKey from{}, to{};
    to.time = 1;
    to.rgba[0] = 1;
    from.rgba[3] = to.rgba[3] = 1;
    struct
    {
        // With repeat 0 the last key holds once the life is over, so 3 s stays at red 1. Otherwise
        // age over life is multiplied by repeat and wrapped at 1: 3.25 * 2 = 6.5 gives 0.5.
        uint32_t repeat;
        float time, red;
    } cases[] = {{0, 0.5f, 0.5f}, {0, 3.0f, 1.0f}, {2, 0.75f, 0.5f}, {2, 3.25f, 0.5f}, {3, 0.5f, 0.5f}};
    for (const auto& c : cases) {
        SLayerDesc layer = RateLayer(0, 50);
        layer.flags = LF_Endless | LF_Burst;
        layer.burstCount = 1;
        layer.color = MakeColorCurve({from, to});
        layer.color.repeat = c.repeat;
        ILumoParticleEmitter* e = Make(layer);
        e->Move(0, 0.25f, 0, 0, 0, true);
        e->Move(c.time, c.time);
        device.Clear();
        ASSERT_EQ(e->Render(), 1);
        const uint32_t color = device.m_draws[0].vertices[0].color;
        // Red is the low byte of the packed colour; the tolerance of 2 absorbs rounding.
        EXPECT_NEAR(int(color & 0xFF), int(c.red * 255), 2) << c.repeat << " at " << c.time;
    }
}

TEST_F(ParticlesSimulation, VariationKeepsValuesInItsRange)
{
    struct Case
    {
        float variation, low, high;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{0.5f, 0.5f, 1.5f}, Case{2, 0, 4}}) {
        // Half a second at rate 2000 gives 1000 samples, enough to come close to both ends of the
        // range.
        SLayerDesc layer = RateLayer(2000, 1000);
        layer.curves[LC_Size] = SCurve::Constant(10);
        layer.curves[LC_SizeVar] = SCurve::Constant(c.variation);
        ILumoParticleEmitter* e = Make(layer);
        e->Move(0.5f, 0.5f, 0, 0, 0, true);
        auto* emitter = static_cast<CLumoParticleEmitter*>(e);
        float lo = 1e9f, hi = -1e9f;
        for (CParticle* p = emitter->GetLayers()[0].GetHead(); p; p = p->next) {
            lo = std::min(lo, p->size);
            hi = std::max(hi, p->size);
        }
        EXPECT_GE(lo, 10 * c.low - 1e-3f) << c.variation;
        EXPECT_LE(hi, 10 * c.high + 1e-3f) << c.variation;
        // The range is used, not just respected.
        if (c.variation != 0) {
            // For variation 0.5 sizes may run from 5 to 15, and their spread has to exceed 8.
            EXPECT_GT(hi - lo, 10 * (c.high - c.low) * 0.8f) << c.variation;
        }
    }
}

TEST_F(ParticlesSimulation, SameSeedRepeatsTheRunExactly)
{
    SLayerDesc layer = RateLayer(40, 60);
    layer.curves[LC_Speed] = SCurve::Constant(100);
    layer.curves[LC_SpeedVar] = SCurve::Constant(0.5f);
    layer.curves[LC_Noise] = SCurve::Constant(50);
    auto desc = MakeEmitterDesc(nullptr);
    desc->curves[EC_Spread] = SCurve::Constant(6.28f);
    ILumoParticleEmitter* e = Make(layer, std::move(desc));
    const auto run = [&] {
        // Seeding keeps the cursors where they are: a fresh generator repeats.
        Engine::CRandom::GetInstance() = Engine::CRandom(7);
        // Must also clear the fraction of a birth left by the previous run, or births would shift
        // and the exact comparison would fail.
        e->Reset();
        for (int i = 1; i <= 30; ++i) {
            e->Move(float(i) / 30, 1.0f / 30, 0, 0, 0, true);
            e->UpdateParticles(float(i) / 30, 1.0f / 30);
        }
        std::vector<float> state;
        for (CParticle* p = static_cast<CLumoParticleEmitter*>(e)->GetLayers()[0].GetHead(); p; p = p->next) {
            state.push_back(p->position[0]);
            state.push_back(p->position[1]);
        }
        return state;
    };
    const std::vector<float> first = run();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(run(), first);
}

TEST_F(ParticlesSimulation, WeightBendGrowsWithTheNumberOfSteps)
{
    // Returns how far one particle has moved along y after a second cut into the given number of
    // steps. A bend applied per update rather than per second gives more at 60 steps than at 30.
    const auto fallAfterOneSecond = [&](int stepsPerSecond) {
        SLayerDesc layer = RateLayer(0, 1000);
        layer.flags = LF_Burst;
        layer.burstCount = 1;
        layer.curves[LC_Weight] = SCurve::Constant(0.01f);
        layer.curves[LC_Speed] = SCurve::Constant(100);
        ILumoParticleEmitter* e = Make(layer);
        const float step = 1.0f / float(stepsPerSecond);
        for (int i = 0; i < stepsPerSecond; ++i) {
            e->Move(float(i) * step, step, 0, 0, 0, true);
            e->UpdateParticles(float(i) * step, step);
        }
        return static_cast<CLumoParticleEmitter*>(e)->GetLayers()[0].GetHead()->position[1];
    };
    const float at30 = fallAfterOneSecond(30);
    const float at60 = fallAfterOneSecond(60);
    EXPECT_GT(at30, 0);
    EXPECT_GT(at60, at30);
}

TEST_F(ParticlesSimulation, SubEmittersStartAtBirthOrAtDeath)
{
    for (uint32_t start : {0u, 1u}) {
        auto desc = MakeEmitterDesc(nullptr);
        // Both descriptions go into the same file and are created by name, so the names have to
        // differ.
        desc->name = start == 0 ? "birth" : "death";
        SLayerDesc layer = RateLayer(0, 25);
        layer.flags = LF_Burst;
        layer.burstCount = 2;
        // The layer is stored first because the sub-emitter is attached to desc->layers[0], not to
        // the local that is moved from here.
        desc->layers.push_back(std::move(layer));
        auto sub = MakeEmitterDesc(nullptr);
        sub->subStart = start;
        SLayerDesc sparks = RateLayer(0, 10);
        sparks.flags = LF_Burst;
        sparks.burstCount = 5;
        sub->layers.push_back(std::move(sparks));
        AddSubEmitter(*file, desc->layers[0], std::move(sub));
        AddEmitter(*file, std::move(desc));
        std::unique_ptr<ILumoParticleEmitter> e(file->CreateEmitter(start == 0 ? "birth" : "death"));

        e->Move(0.1f, 0.1f, 0, 0, 0, true);
        // Two particles, and at birth their emitters already emit.
        EXPECT_EQ(e->GetParticleCount(), start == 0 ? 2 + 10 : 2) << start;
        for (int i = 2; i <= 6; ++i)
            e->Move(0.1f * float(i), 0.1f);
        // Past the carriers' life: the death emitters burn, the birth ones stop.
        const int count = e->GetParticleCount();
        // The carriers, born at 0.1 s, reach their life of 0.5 s at the sixth move and may still
        // be listed as two; a higher count shows that sparks were born.
        if (start == 1) {
            EXPECT_GT(count, 2);
        }
        for (int i = 7; i <= 20; ++i)
            e->Move(0.1f * float(i), 0.1f);
        EXPECT_FALSE(e->HasParticles()) << start;
    }
}

TEST_F(ParticlesSimulation, CurvesAndShapeAnimation)
{
    // Two keys at time 10 make a jump: 10 itself gives the earlier key's value, while 15 lies
    // halfway from 20 to 30. Times outside the keys take the nearest end.
    const SCurve ramp = MakeCurve({{0, 0}, {10, 10}, {10, 20}, {20, 30}});
    EXPECT_FLOAT_EQ(ramp.Evaluate(-5), 0);
    EXPECT_FLOAT_EQ(ramp.Evaluate(5), 5);
    EXPECT_FLOAT_EQ(ramp.Evaluate(10), 10);
    EXPECT_FLOAT_EQ(ramp.Evaluate(15), 25);
    EXPECT_FLOAT_EQ(ramp.Evaluate(99), 30);
    EXPECT_FLOAT_EQ(SCurve().Evaluate(3), 0);
    // Smoothing eases by 3t^2 - 2t^3: 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(MakeCurve({{0, 0}, {1, 1}}, true).Evaluate(0.25f), 0.15625f);

    // Repeating over a zero span is the first key, not a remainder by zero.
    SColorKey a{}, b{};
    a.rgba[0] = 0.25f;
    b.rgba[0] = 0.75f;
    SColorCurve flat = MakeColorCurve({a, b});
    flat.repeat = 3;
    float out[4];
    flat.Evaluate(0.5f, out);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    b.time = 1;
    SColorCurve repeating = MakeColorCurve({a, b});
    repeating.repeat = 2;
    repeating.Evaluate(0.375f, out); // fmod(0.75, 1)
    EXPECT_FLOAT_EQ(out[0], 0.25f + 0.75f * 0.5f);

    SShape shape;
    shape.frames.resize(4);
    shape.fps = 10;
    // 0.25 s at 10 fps is step 2; 0.55 s is step 5, which wraps over four frames to 1.
    EXPECT_EQ(shape.FrameAt(0.25f), 2);
    EXPECT_EQ(shape.FrameAt(0.55f), 1);
    shape.loopCount = 1;
    // After its single loop of 0.4 s the shape rests on frame 0 instead of wrapping.
    EXPECT_EQ(shape.FrameAt(0.55f), 0);
    shape.loopCount = 0;
    shape.pingPong = true; // 0 1 2 3 2 1 0 ...
    EXPECT_EQ(shape.FrameAt(0.45f), 2);
    shape.reverse = true;
    EXPECT_EQ(shape.FrameAt(0.15f), 2);
    // The step number for this time does not fit an int, so a plain conversion would be undefined;
    // frame 0 is expected.
    EXPECT_EQ(shape.FrameAt(1e30f), 0);
}

TEST_F(ParticlesSimulation, OrbitTurnsAroundTheBirthPoint)
{
    SLayerDesc layer = RateLayer(0, 1000);
    layer.flags = LF_Burst;
    layer.burstCount = 1;
    layer.curves[LC_Speed] = SCurve::Constant(100);
    layer.curves[LC_OrbitSpin] = SCurve::Constant(Engine::kPiFloat);
    auto desc = MakeEmitterDesc(nullptr);
    desc->curves[EC_OrbitSpin] = SCurve::Constant(1);
    ILumoParticleEmitter* e = Make(layer, std::move(desc));
    e->Move(0, 0.01f, 50, 50, 0, true);
    // Gives the reference distance: speed 100 over 0.01 s, about 1 from the emitter at (50, 50).
    e->UpdateParticles(0, 0.01f);
    const CParticle* p = static_cast<CLumoParticleEmitter*>(e)->GetLayers()[0].GetHead();
    const float r0 = std::hypot(p->position[0] - 50, p->position[1] - 50);
    for (int i = 1; i < 50; ++i)
        e->UpdateParticles(0.01f * float(i), 0.01f);
    // Orbiting never changes the distance; speed alone adds to it. The
    // particle has left the +x side it started on.
    EXPECT_GT(std::hypot(p->position[0] - 50, p->position[1] - 50), r0);
    // A straight flight would be about 50 out along x after 0.5 s, past this limit of about 40, so
    // passing it takes a turn.
    EXPECT_LT(p->position[0], 50 + r0 * 40);
    EXPECT_GT(std::fabs(p->position[1] - 50), 1.0f);
}

// A wall at y = 10 that reflects particles moving towards +y. From y = 8 at speed 100 with a step
// of 0.05, next is 13 and t is (10 - 8) / 100 = 0.02 s; x advances for that time and y is set on
// the wall.
class CPlane : public ICollider
{
public:
    bool Collide(float, float* position, float* velocity, float* direction, float step, float, float, int,
                 float* hitTime, int) override
    {
        ++calls;
        const float next = position[1] + velocity[1] * step;
        // Skipping particles that move away or rest also keeps the division below from a zero
        // divisor, and stops a particle left on the wall from hitting it again after its bounce.
        if (velocity[1] <= 0 || next <= 10)
            return false;
        const float t = (10 - position[1]) / velocity[1];
        position[0] += velocity[0] * t;
        position[1] = 10;
        velocity[1] = -velocity[1];
        direction[1] = -direction[1];
        *hitTime = t;
        return true;
    }
    int calls = 0;
};

TEST_F(ParticlesSimulation, CollidersBounceParticlesAndInstancesKeepTheirOwn)
{
    SLayerDesc layer = RateLayer(0, 1000);
    layer.flags = LF_Burst;
    layer.burstCount = 1;
    layer.curves[LC_Speed] = SCurve::Constant(100);
    auto desc = MakeEmitterDesc(nullptr);
    desc->curves[EC_Direction] = SCurve::Constant(1.5707964f); // +y
    ILumoParticleEmitter* e = Make(layer, std::move(desc));
    CPlane plane;
    e->AddCollider(&plane);
    e->Move(0, 0.05f, 0, 0, 0, true);
    // Four updates of 0.05 s at speed 100 would reach y = 20 without the plane.
    for (int i = 0; i < 4; ++i)
        e->UpdateParticles(0.05f * float(i), 0.05f);
    const CParticle* p = static_cast<CLumoParticleEmitter*>(e)->GetLayers()[0].GetHead();
    EXPECT_LE(p->position[1], 10.0f);
    EXPECT_LT(p->direction[1], 0);
    EXPECT_GT(plane.calls, 0);
    // The template's list stays empty: another instance flies freely.
    std::unique_ptr<ILumoParticleEmitter> other(file->CreateEmitter(file->GetEmitter(0)->GetName()));
    other->Move(0, 0.05f, 0, 0, 0, true);
    for (int i = 0; i < 4; ++i)
        other->UpdateParticles(0.05f * float(i), 0.05f);
    EXPECT_GT(static_cast<CLumoParticleEmitter*>(other.get())->GetLayers()[0].GetHead()->position[1], 10.0f);
}

TEST_F(ParticlesSimulation, CallbackShapesNewParticlesAndPoolSurvivesManyEmitters)
{
    SLayerDesc layer = RateLayer(10, 1000);
    ILumoParticleEmitter* e = Make(layer);
    int calls = 0;
    // The lambda captures nothing, so the counter reaches it through the data pointer.
    e->SetParticleCallback(
        [](float* values, void* data) {
            values[0] = 123;
            ++*static_cast<int*>(data);
        },
        &calls);
    e->Move(0.5f, 0.5f, 0, 0, 0, true);
    EXPECT_EQ(calls, 5);
    for (CParticle* p = static_cast<CLumoParticleEmitter*>(e)->GetLayers()[0].GetHead(); p; p = p->next)
        EXPECT_FLOAT_EQ(p->birthOffset[0], 123);

    // The five particles of e are still alive, so later counts are compared with this one and not
    // with zero.
    const int live = ParticlePool::GetLiveCount();
    {
        std::vector<std::unique_ptr<ILumoParticleEmitter>> many;
        for (int i = 0; i < 20; ++i) {
            many.emplace_back(file->CreateEmitter(file->GetEmitter(0)->GetName()));
            many.back()->Move(10, 10, 0, 0, 0, true);
        }
        // Each of the 20 emitters bears 10 * 10 = 100 particles in its single move, well within
        // their life of 20 s.
        EXPECT_EQ(ParticlePool::GetLiveCount(), live + 20 * 100);
    }
    EXPECT_EQ(ParticlePool::GetLiveCount(), live);
}

} // namespace
} // namespace LumoTest
