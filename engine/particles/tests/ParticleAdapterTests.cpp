/*
 * Tests the particle adapter from effect files on disk through to the renderer. The fixture writes
 * a small effect file, points the global file manager at its folder and runs a particle system on
 * a recording renderer. The tests then check sharing and use counts between owners, the removal of
 * finished effects, error messages, and the mapping of device calls. Times are passed in by hand,
 * so no test depends on a real clock.
 */
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "testsupport/RecordingRenderer.h"
#include "engine/particles/LumoGraphicsEngine.h"
#include "engine/particles/ParticleSystem.h"
#include "particles/LumoBuild.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace Engine;
using namespace Engine::Particles;
namespace Lumo = LumoParticles;
using LumoParticles::CLumoException;

// Effect files on disk under a folder of their own, served as loose files.
class ParticlesAdapter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The seed and the test name are both in the path, so tests of one run do not share a
        // folder.
        folder = std::filesystem::temp_directory_path() /
            ("lumo_adapter_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder / "fx");
        CFileManager& files = CFileManager::GetInstance();
        // The file manager is a global singleton, so its settings are kept here for TearDown to
        // put back.
        wasLoose = files.AreLooseFilesAllowed();
        oldBase = files.GetBaseFolder();
        files.SetLooseFilesAllowed(true);
        files.SetBaseFolder(folder.string().c_str());
        WriteEffects();
        system.InitDevice();
    }
    void TearDown() override
    {
        CFileManager& files = CFileManager::GetInstance();
        files.SetLooseFilesAllowed(wasLoose);
        files.SetBaseFolder(oldBase);
        std::filesystem::remove_all(folder);
    }

    // "spark": 10 particles a second living 0.5 s; "silent": never emits.
    void WriteEffects()
    {
        Lumo::CLumoParticleLibrary library;
        Lumo::CLumoFile file(&library);
        auto spark = Lumo::MakeEmitterDesc("spark");
        Lumo::SLayerDesc layer = Lumo::MakeLayerDesc();
        layer.curves[Lumo::LC_Rate] = Lumo::SCurve::Constant(10);
        // A value of 25 gives the 0.5 s life, so 50 of this curve's units make a second.
        layer.curves[Lumo::LC_Life] = Lumo::SCurve::Constant(25);
        spark->layers.push_back(std::move(layer));
        Lumo::AddEmitter(file, std::move(spark));
        auto silent = Lumo::MakeEmitterDesc("silent");
        silent->layers.push_back(Lumo::MakeLayerDesc());
        Lumo::AddEmitter(file, std::move(silent));
        // The file is built and saved with the library's own code, so the loads below read real
        // file bytes.
        const std::vector<uint8_t> bytes = Lumo::SaveLumoFile(file);
        std::ofstream out(folder / "fx" / "effects.lumo", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::filesystem::path folder;
    bool wasLoose = false;
    CString oldBase;
    // Declared before the particle system, which takes its address: members are destroyed in
    // reverse, so the renderer outlives the system.
    Graphics::Testing::SRendererFixture renderer;
    CParticleSystem system{&renderer.graphics};
};

// Two owners load one file. The shared entry must count every load, while each owner's Update
// touches only the effects created through its own view.
TEST_F(ParticlesAdapter, OneFileIsReadOnceAndEachOwnerRunsOnlyItsOwnEffects)
{
    CFileManager& files = CFileManager::GetInstance();
    (void)files;
    CLumoFileManager& manager = system.GetFileManager();
    ref_ptr<CLumoFileLocalManager> board = new CLumoFileLocalManager(&system);
    ref_ptr<CLumoFileLocalManager> screen = new CLumoFileLocalManager(&system);
    ref_ptr<Particles::CLumoFile> boardFile = board->LoadFile("fx/effects.lumo");
    // The backslash spelling is normalised to the same name, so this is a second use and not a
    // second file.
    ref_ptr<Particles::CLumoFile> screenFile = screen->LoadFile("fx\\effects.lumo");
    EXPECT_EQ(manager.GetFileCount(), 1);
    EXPECT_EQ(manager.GetUseCount("fx/effects.lumo"), 2);
    EXPECT_EQ(boardFile->GetLibraryFile(), screenFile->GetLibraryFile());
    EXPECT_EQ(board->LoadFile("fx/effects.lumo"), boardFile); // a second use, the same file
    EXPECT_EQ(board->GetFileCount(), 1);
    EXPECT_EQ(board->GetObjectCount(), 2); // both loads, each given back when the board goes
    // Two loads by the board and one by the screen.
    EXPECT_EQ(manager.GetUseCount("fx/effects.lumo"), 3);

    ref_ptr<Particles::CLumoParticleEmitter> effect = boardFile->CreateEmitter("spark", 0);
    effect->SetPosition(100, 50);
    for (int i = 1; i <= 5; ++i) {
        board->Update(0.1f * float(i), 0.1f);
        screen->Update(0.1f * float(i), 0.1f); // must not move the board's effect again
    }
    // Moved once per step: 10 a second for 0.5 s.
    EXPECT_EQ(effect->GetEmitter()->GetParticleCount(), 5);
    EXPECT_EQ(screenFile->GetEmitterCount(), 0);
    // Render returns the number of files, so whether the effect was drawn is checked separately
    // through its flag.
    EXPECT_EQ(board->Render(), 1);
    EXPECT_TRUE(effect->Drew());

    // Destroying the board gives back its two uses, 3 down to 1. The view itself lives on until
    // boardFile lets go of it below, and only then is the library emitter destroyed.
    board = nullptr;
    boardFile = nullptr;
    EXPECT_EQ(manager.GetUseCount("fx/effects.lumo"), 1);
    EXPECT_EQ(manager.GetFileNames(), std::vector<CString>{"fx/effects.lumo"});
    EXPECT_EQ(effect->GetEmitter(), nullptr); // its file view is gone, the wrapper stays safe
    screen = nullptr;
    EXPECT_EQ(manager.GetFileCount(), 0);
}

// Both effects start at 1.0, one that never emits and one that does, so the linger rule is seen
// first from creation and then from the last particle.
TEST_F(ParticlesAdapter, EffectsAreRemovedAShortWhileAfterTheirLastParticle)
{
    ref_ptr<CLumoFileLocalManager> local = new CLumoFileLocalManager(&system);
    ref_ptr<Particles::CLumoFile> file = local->LoadFile("fx/effects.lumo");
    ref_ptr<Particles::CLumoParticleEmitter> silent = file->CreateEmitter("silent", 1.0f);
    ref_ptr<Particles::CLumoParticleEmitter> spark = file->CreateEmitter("spark", 1.0f);
    // These times are multiples of 1/16 and exact in float, so the comparison with 0.2 does not
    // hang on rounding. The silent effect has been empty for 0.1875 at the second update and for
    // 0.25 at the third.
    local->Update(1.0625f, 0.0625f);
    local->Update(1.1875f, 0.125f);
    EXPECT_EQ(file->GetEmitterCount(), 2);
    local->Update(1.25f, 0.0625f); // more than 0.2 s without particles
    ASSERT_EQ(file->GetEmitterCount(), 1);
    // The spark was created second and moves down to index 0 when the silent effect is removed.
    EXPECT_EQ(file->GetEmitter(0), spark);
    // The local reference keeps the wrapper alive after the list has dropped it.
    EXPECT_TRUE(silent->IsFinished());

    // Emission stops; the last particles die half a second later, and the
    // effect goes 0.2 s after that.
    float t = 1.25f;
    // Run on to about 2.0 with emission still on, so live particles exist when it stops.
    for (; t < 2.0f; t += 0.05f)
        local->Update(t, 0.05f);
    spark->SetEmitting(false);
    int updates = 0;
    // The cap of 100 ends the loop with a failed check below if the effect is never removed.
    while (file->GetEmitterCount() > 0 && updates < 100) {
        t += 0.05f;
        local->Update(t, 0.05f);
        ++updates;
    }
    EXPECT_EQ(file->GetEmitterCount(), 0);
    // Life and linger together are 0.7 s, or 14 steps of 0.05 s; the bounds of 10 and 16 leave
    // room for rounding, the age of the last particle and the check running before the particles
    // are updated.
    EXPECT_GE(updates, 10); // 0.5 s of life plus 0.2 s of lingering, in 0.05 s steps
    EXPECT_LE(updates, 16);
}

// A missing file fails in the engine's file layer and a missing emitter in the library, each with
// its own message. The failed load must also leave the local manager able to load the good file.
TEST_F(ParticlesAdapter, MissingFilesAndNamesFailWithTheirMessages)
{
    ref_ptr<CLumoFileLocalManager> local = new CLumoFileLocalManager(&system);
    EXPECT_EQ(EngineTest::ThrownMessage([&] { local->LoadFile("fx/none.lumo"); }),
              "CFileManager::CFile::Open(...) : FAILED : Can't open file 'fx/none.lumo'");
    ref_ptr<Particles::CLumoFile> file = local->LoadFile("fx/effects.lumo");
    try {
        file->CreateEmitter("smoke", 0);
        // Reached only if no exception was thrown.
        FAIL();
    } catch (const CLumoException& e) {
        EXPECT_STREQ(e.GetExceptionMessage(), "Unable to find Lumo emitter 'smoke'");
    }
}

// Calls the device directly for blending, formats and switches, then draws a real effect to see
// the whole path reach the renderer.
TEST_F(ParticlesAdapter, DeviceMapsBlendFactorsFormatsAndSwitchesOntoTheRenderer)
{
    using namespace Engine::Graphics;
    CLumoGraphics_Engine& device = *system.GetDevice();
    const int expected[9] = {Blend_Zero,        Blend_One,       Blend_SrcColor,     Blend_InvSrcColor, Blend_SrcAlpha,
                             Blend_InvSrcAlpha, Blend_DestAlpha, Blend_InvDestAlpha, Blend_DestColor};
    for (int factor = 0; factor <= 8; ++factor) {
        device.SetBlendFunc(factor, LumoGraphics::Blend_InvSrcAlpha);
        EXPECT_EQ(renderer.graphics.GetRenderStates().wantedBlend[0], expected[factor]) << factor;
        EXPECT_EQ(renderer.graphics.GetRenderStates().wantedBlend[1], Blend_InvSrcAlpha);
    }
    // Factor 9 is out of range, so the pair from the last pass of the loop, with factor 8 as
    // source, must still be set.
    device.SetBlendFunc(9, 1);
    EXPECT_EQ(renderer.graphics.GetRenderStates().wantedBlend[0], Blend_DestColor);

    EXPECT_EQ(CLumoGraphics_Engine::MapVertexFormat(LumoGraphics::kParticleVertexFormat), kSpriteVertexFormat);
    // Library bits 19 and 17 must come out as renderer bits 8 and 6.
    EXPECT_EQ(CLumoGraphics_Engine::MapVertexFormat(1u << 19 | 1u << 17),
              uint32_t(VertexFormat_Tex4 | VertexFormat_Tex2));

    device.SetRenderState(0, 1);
    EXPECT_EQ(renderer.graphics.GetRenderStates().wantedSwitches[Switch_AlphaBlend], 1);
    device.SetRenderState(0, 0);
    EXPECT_EQ(renderer.graphics.GetRenderStates().wantedSwitches[Switch_AlphaBlend], 0);

    // The library's batches reach the renderer as buffered primitives.
    ref_ptr<CLumoFileLocalManager> local = new CLumoFileLocalManager(&system);
    ref_ptr<Particles::CLumoFile> file = local->LoadFile("fx/effects.lumo");
    file->CreateEmitter("spark", 0);
    for (int i = 1; i <= 5; ++i)
        local->Update(0.1f * float(i), 0.1f);
    // Taken after the updates, so the difference counts only what Render draws.
    const int before = renderer.graphics.GetDrawCount();
    local->Render();
    EXPECT_EQ(file->GetEmitter(0)->GetEmitter()->GetParticleCount(), 5);
    EXPECT_TRUE(file->GetEmitter(0)->Drew());
    // Five particles of one layer go out as a single batch, not as five draws.
    EXPECT_EQ(renderer.graphics.GetDrawCount(), before + 1);
}

} // namespace
