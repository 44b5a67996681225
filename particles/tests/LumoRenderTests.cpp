/*
 * Renders small emitters on the recording device and checks the draws it kept: which particles
 * were picked, in what order, and with what corners, colours, batches and mesh transforms. Row
 * gives its particles distinct x positions, so CentresX can tell from a quad which particle it
 * shows. Records pile up across renders, so a test that renders again calls Clear before it looks
 * at the new draws.
 */
#include "LumoFixture.h"

#include <cmath>

namespace LumoTest {
namespace {

class ParticlesDrawing : public LumoFixture
{
protected:
    // One particle per Move at x = 1, 2, 3, ... (newest has the largest x).
    ILumoParticleEmitter* Row(const SLayerDesc& from, int count, std::unique_ptr<SEmitterDesc> desc = nullptr)
    {
        SLayerDesc layer = CopyLayer(from);
        // Rate 10 over steps of 0.1 gives one particle per Move, and the long life keeps them
        // alive until Render.
        layer.curves[LC_Rate] = SCurve::Constant(10);
        layer.curves[LC_Life] = SCurve::Constant(100000);
        ILumoParticleEmitter* e = Make(layer, std::move(desc));
        for (int i = 1; i <= count; ++i)
            e->Move(0.1f * float(i), 0.1f, float(i), 0, 0, true);
        return e;
    }
};

// Corners 0 and 2 of a quad are opposite, so their mean is the centre: -63 and 65 give 1. Draws
// recorded without vertices add nothing.
std::vector<int> CentresX(const CRecordingDevice& device)
{
    std::vector<int> xs;
    for (const auto& draw : device.m_draws)
        for (size_t q = 0; q < draw.vertices.size(); q += 4)
            xs.push_back(int(std::lround((draw.vertices[q].x + draw.vertices[q + 2].x) / 2)));
    return xs;
}

TEST_F(ParticlesDrawing, MaximumPicksTheNewestInLayerOrder)
{
    SLayerDesc olderOnTop = MakeLayerDesc();
    olderOnTop.olderOnTop = 1;
    ILumoParticleEmitter* e = Row(olderOnTop, 10);
    EXPECT_EQ(e->Render(3, false), 3);
    // The three newest are drawn newest first, which leaves the older ones on top. Without the
    // flag the same three come out in the reverse order.
    EXPECT_EQ(CentresX(device), (std::vector<int>{10, 9, 8}));

    device.Clear();
    EXPECT_EQ(Row(MakeLayerDesc(), 10)->Render(3, false), 3);
    EXPECT_EQ(CentresX(device), (std::vector<int>{8, 9, 10}));

    device.Clear();
    SLayerDesc additive = CopyLayer(olderOnTop);
    additive.additive = 1; // additive layers ignore the flag
    EXPECT_EQ(Row(additive, 4)->Render(), 4);
    EXPECT_EQ(CentresX(device), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(device.m_draws[0].blendSource, LumoGraphics::Blend_One);
    EXPECT_EQ(device.m_draws[0].blendDestination, LumoGraphics::Blend_One);

    device.Clear();
    // e is still the first emitter. The fixture owns the emitters until TearDown, so the later Row
    // calls don't invalidate the pointer.
    EXPECT_EQ(e->Render(0, false), 0);
    EXPECT_TRUE(device.m_draws.empty());
    // A random selection from a layer within the maximum takes everything.
    EXPECT_EQ(e->Render(20, true), 10);
}

TEST_F(ParticlesDrawing, FaintParticlesAreSkippedButCountAgainstTheMaximum)
{
    SLayerDesc layer = MakeLayerDesc();
    // Visibility falls with birth time: the first 5 particles are visible.
    layer.curves[LC_Visibility] = MakeCurve({{25, 1}, {26, 0.01f}});
    ILumoParticleEmitter* e = Row(layer, 10);
    EXPECT_EQ(e->Render(), 5);
    device.Clear();
    // The 7 newest are particles 4 to 10, and of these only 4 and 5 are visible: the maximum is
    // applied before faint particles are dropped.
    EXPECT_EQ(e->Render(7, false), 2); // the 7 newest hold only 2 visible ones
    EXPECT_EQ(CentresX(device), (std::vector<int>{4, 5}));
}

TEST_F(ParticlesDrawing, QuadGeometryColourAndTextureCoordinates)
{
    SLayerDesc layer = MakeLayerDesc();
    SColorKey key{};
    key.rgba[0] = 1;
    key.rgba[1] = 0.5f;
    key.rgba[2] = 2; // clamped, not wrapped
    key.rgba[3] = 0.5f;
    layer.color = MakeColorCurve({key});
    layer.flipU = 1;
    ILumoParticleEmitter* e = Row(layer, 1);
    e->Render();
    ASSERT_EQ(device.m_draws.size(), 1u);
    const auto& v = device.m_draws[0].vertices;
    // No shape: 128 x 128 at size 1, corners TL, TR, BR, BL around (1, 0).
    EXPECT_FLOAT_EQ(v[0].x, -63);
    EXPECT_FLOAT_EQ(v[0].y, -64);
    EXPECT_FLOAT_EQ(v[2].x, 65);
    EXPECT_FLOAT_EQ(v[2].y, 64);
    EXPECT_FLOAT_EQ(v[0].rhw, 1);
    EXPECT_FLOAT_EQ(v[0].u, 1); // flipped
    EXPECT_FLOAT_EQ(v[1].u, 0);
    EXPECT_FLOAT_EQ(v[0].v, 0);
    // 0.5 becomes 0x80 for green and alpha, and blue, given as 2, stops at 0xFF.
    EXPECT_EQ(v[0].color, 0x80FF80FFu); // A B G R
    EXPECT_EQ(device.m_draws[0].texture, nullptr);

    device.Clear();
    device.m_rgba = false;
    const float transform[12] = {2, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0};
    e->SetTransform(transform);
    e->SetScale(0.5f);
    e->SetOffset(100, 0, 0);
    e->Render();
    const auto& w = device.m_draws[0].vertices;
    EXPECT_EQ(w[0].color, 0x80FF80FFu); // A R G B
    // Scale comes first, then offset, then the transform: 0.5 * -63 + 100 = 68.5, and 2 * 68.5 +
    // 10 = 147.
    EXPECT_FLOAT_EQ(w[0].x, 2 * (0.5f * -63 + 100) + 10);
}

TEST_F(ParticlesDrawing, BatchesSplitAtTheMaximumAndAtFrameChanges)
{
    SLayerDesc layer = MakeLayerDesc();
    layer.flags = LF_Burst;
    layer.burstCount = 600;
    layer.curves[LC_Rate] = SCurve::Constant(0);
    ILumoParticleEmitter* e = Make(layer);
    e->Move(0, 0.02f, 0, 0, 0, true);
    EXPECT_EQ(e->Render(), 600);
    // The fixture creates its library with a maximum of 512, so 600 particles split into 512 and
    // 88. The texture doesn't change between the two draws, hence a single SetTexture call.
    EXPECT_EQ(device.GetQuadCounts(), (std::vector<int>{512, 88}));
    EXPECT_EQ(device.m_textureCalls.size(), 1u);

    // Two-frame animation, one particle per frame step: alternating frames.
    const std::vector<uint8_t> frame = EncodeRaw(2, 2, 255);
    SShape& shape = AddShape(*file, 9, "blink", {frame, frame}, 8, 4, 8);
    file->CreateDeviceObjects();
    EXPECT_EQ(device.m_texturesAlive, 2);
    SLayerDesc blinking = MakeLayerDesc();
    blinking.hasShape = 1;
    blinking.shapeId = 9;
    blinking.shape = &shape;
    blinking.curves[LC_Rate] = SCurve::Constant(8);
    ILumoParticleEmitter* b = Make(blinking);
    // Rate 8 times 0.125 gives one particle per Move. Neighbours are one frame step apart in age
    // and show different textures, so no two of them can share a draw.
    for (int i = 1; i <= 4; ++i)
        b->Move(0.125f * float(i), 0.125f, 0, 0, 0, true);
    device.Clear();
    EXPECT_EQ(b->Render(), 4);
    EXPECT_EQ(device.GetQuadCounts(), (std::vector<int>{1, 1, 1, 1}));
    ASSERT_EQ(device.m_textureCalls.size(), 4u);
    EXPECT_NE(device.m_textureCalls[0], device.m_textureCalls[1]);
    EXPECT_EQ(device.m_textureCalls[0], device.m_textureCalls[2]);
    // The shape's half extents size the quad.
    EXPECT_FLOAT_EQ(device.m_draws[0].vertices[2].y - device.m_draws[0].vertices[0].y, 8);
    file->DestroyDeviceObjects();
    // Clear leaves m_texturesAlive alone, so this still accounts for the two frame textures
    // created before it.
    EXPECT_EQ(device.m_texturesAlive, 0);
}

TEST_F(ParticlesDrawing, FailedCopyThrowsWithTheDeviceCode)
{
    ILumoParticleEmitter* e = Row(MakeLayerDesc(), 3);
    device.m_copyResult = -7;
    try {
        e->Render();
        FAIL() << "nothing thrown";
    } catch (const LumoGraphics::CLumoGraphicsException& x) {
        EXPECT_STREQ(x.GetExceptionMessage(), "Can't copy data to particles vertex buffer");
        EXPECT_EQ(x.GetCode(), -7);
    }
    // A failed render must leave the particles intact: the same emitter draws all three once Copy
    // works again.
    device.m_copyResult = 0;
    EXPECT_EQ(e->Render(), 3);
}

TEST_F(ParticlesDrawing, OrientedLayerOf3DEmitterFollowsTheRotationNotTheTransform)
{
    SLayerDesc layer = MakeLayerDesc();
    layer.orientationMode = 1;
    auto desc = MakeEmitterDesc(nullptr);
    desc->is3D = 1;
    ILumoParticleEmitter* e = Row(layer, 1, std::move(desc));
    const float transform[12] = {2, 0, 0, 10, 0, 2, 0, 0, 0, 0, 2, 0};
    e->SetTransform(transform);
    const float rotation[12] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0}; // x -> y
    e->SetRotation(rotation);
    e->Move(0.2f, 0, 1, 0, 0, false);
    e->Render();
    // The expected corner is (65, -64). Had the transform been applied as well, x would be 2 * 65
    // + 10 = 140.
    const auto& v = device.m_draws[0].vertices;
    // Top-left = centre - X - Y with X = (0, 64, 0), Y = (-64, 0, 0); a 3-D
    // emitter without flip v puts v = 1 at the top.
    EXPECT_FLOAT_EQ(v[0].x, 1 + 64);
    EXPECT_FLOAT_EQ(v[0].y, -64);
    EXPECT_FLOAT_EQ(v[0].v, 1);
    EXPECT_TRUE(e->Is3D());
    EXPECT_TRUE(device.m_meshTransforms.empty());
}

TEST_F(ParticlesDrawing, MeshParticlesTellTheDeviceWhereTheirMeshGoes)
{
    auto mesh = std::make_unique<SMesh>();
    mesh->scale[0] = 2;
    mesh->scale[1] = 3;
    mesh->scale[2] = 4;
    SLayerDesc layer = MakeLayerDesc();
    layer.orientationMode = 1;
    // The raw pointer is taken before the mesh is moved into the file, and stays valid because the
    // file then owns the same object.
    layer.meshChoices.push_back({7, 1, 0.5f, 0, mesh.get()});
    file->GetMeshSection().meshes.push_back(std::move(mesh));
    auto desc = MakeEmitterDesc(nullptr);
    desc->is3D = 1;
    Row(layer, 1, std::move(desc))->Render();
    // One mesh particle makes two calls: the first places the mesh, the second sends twelve zeros.
    ASSERT_EQ(device.m_meshTransforms.size(), 2u);
    // The mesh scales 2, 3 and 4 times the choice's 0.5 give 1, 1.5 and 2.
    const std::vector<float>& m = device.m_meshTransforms[0];
    // No rotation (axis z, angle 0): the scales on the diagonal, the quad's
    // centre (the particle at x = 1) as the translation.
    EXPECT_EQ(m, (std::vector<float>{1, 0, 0, 1, 0, 1.5f, 0, 0, 0, 0, 2, 0}));
    EXPECT_EQ(device.m_meshTransforms[1], std::vector<float>(12, 0.0f));
}

} // namespace
} // namespace LumoTest
