// The device interface's helpers and the recording device the renderer's
// tests run on: the loader of its layer, the provider, scripted answers, resources with memory, and
// the reset protocol the real device enforces.
#include "testsupport/RecordingDevice8.h"

#include "engine/core/DirectXDrivers.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Engine::Graphics::D3D8;
using Engine::CDirectXDrivers;

// Pins down how the recording device, the layer loader and the Direct3D helpers behave, so that
// tests built on them can rely on it. This fixture holds a provider, asks Direct3DCreate8 for the
// object, makes a 64 x 32 windowed device from it and empties the log before the test body runs.
// Tests then drive the device through its interface and read the outcome from return codes, the
// script's log or locked memory. TearDown lets the device go before the object, and both before
// the provider member is destroyed.
class D3D8Recording : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The provider member is already constructed at this point; with no provider installed the
        // call answers null.
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS parameters;
        parameters.BackBufferWidth = 64;
        parameters.BackBufferHeight = 32;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.Windowed = 1;
        parameters.EnableAutoDepthStencil = 1;
        parameters.AutoDepthStencilFormat = D3DFMT_D16;
        ASSERT_EQ(
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device),
            D3D_OK);
        // The local shadows the member, hence the this->. The reset test changes this copy and
        // passes it to Reset.
        this->parameters = parameters;
        // Whatever creation logged is dropped, so that a test matches its own calls alone.
        provider.Script().log.clear();
    }
    void TearDown() override
    {
        SafeRelease(device);
        SafeRelease(d3d);
    }

    CRecordingProvider provider;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS parameters;
};

// The "d3d8.dll" layer through the loader: what fails is logged with the
// library's lines, users share the layer and the last one lets it go.
class D3D8Loader : public ::testing::Test
{
protected:
    // Puts the saved layer back whether or not Put ran, so a test of this fixture has to call Put
    // first. The members outlive the destructor's body, so saved can still be moved from here.
    ~D3D8Loader() override { Engine::Platform::ReplaceDeviceLayer("d3d8.dll", std::move(saved)); }

    void Put(std::vector<Engine::Platform::SDeviceLayerEntry> entries)
    {
        Engine::Platform::SDeviceLayer layer;
        layer.entries = std::move(entries);
        Engine::Platform::SDeviceLayer previous = Engine::Platform::ReplaceDeviceLayer("d3d8.dll", std::move(layer));
        // A second Put gets the test's own earlier layer back as previous; saving just the first
        // one keeps the layer that stood before the test. The comma puts both assignments under
        // the if.
        if (!replaced)
            saved = std::move(previous), replaced = true;
    }

    // Serves by its address, which the sharing test compares with what the loader hands out.
    static void* Create(uint32_t) { return nullptr; }

    EngineTest::CLogCapture log;
    Engine::Platform::SDeviceLayer saved;
    bool replaced = false;
};

TEST_F(D3D8Loader, AMissingLayerOrEntryFailsWithTheLibrarysLine)
{
    // A layer without entries counts as a missing library, so the load step itself fails.
    Put({});
    EXPECT_FALSE(CDirectXDrivers::D3D8Init());
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"LoadLibrary(\"d3d8.dll\") : FAILED"});

    // Now the layer loads but lacks the wanted name, which moves the failure on to the entry
    // lookup.
    Put({{"Direct3DCreate9", reinterpret_cast<void*>(&Create)}});
    EXPECT_FALSE(CDirectXDrivers::D3D8Init());
    // The log still holds the line of the first failure, so the last one is compared.
    EXPECT_EQ(log.Lines().back(), "GetProcAddress(m_hD3D8Lib, \"Direct3DCreate8\") : FAILED");
    // The failed lookup gave its load back; a count left at 1 would keep the layer held with no
    // user.
    EXPECT_EQ(Engine::Platform::GetDeviceLayerLoads("d3d8.dll"), 0);
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
}

TEST_F(D3D8Loader, UsersShareTheLayerAndTheLastOneLetsItGo)
{
    Put({{"Direct3DCreate8", reinterpret_cast<void*>(&Create)}});
    ASSERT_TRUE(CDirectXDrivers::D3D8Init());
    ASSERT_TRUE(CDirectXDrivers::D3D8Init());
    // Two users make one load: the second D3D8Init joins the first instead of loading again.
    EXPECT_EQ(Engine::Platform::GetDeviceLayerLoads("d3d8.dll"), 1);
    EXPECT_EQ(CDirectXDrivers::GetDirect3DCreate8(), &Create);
    CDirectXDrivers::D3D8Done();
    // One user is left after the first D3D8Done, so the load stays; the second brings it to 0 and
    // clears the entry pointer.
    EXPECT_EQ(Engine::Platform::GetDeviceLayerLoads("d3d8.dll"), 1);
    CDirectXDrivers::D3D8Done();
    EXPECT_EQ(Engine::Platform::GetDeviceLayerLoads("d3d8.dll"), 0);
    EXPECT_EQ(CDirectXDrivers::GetDirect3DCreate8(), nullptr);
    CDirectXDrivers::D3D8Done(); // one too many changes nothing
    EXPECT_TRUE(log.Lines().empty());
}

TEST(D3D8Provider, TheObjectComesFromTheInstalledProviderForTheRightVersionOnly)
{
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
    {
        CRecordingProvider provider;
        // Any mismatch is to be refused, even with a provider installed; one below the expected
        // version stands for it.
        EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION - 1), nullptr);
        IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        d3d->AddRef();
        // The object starts with one reference: AddRef makes two, and the releases report the 1
        // and 0 that remain.
        EXPECT_EQ(d3d->Release(), 1u);
        EXPECT_EQ(d3d->Release(), 0u);
    }
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
}

TEST(D3D8Helpers, MatricesAndTextureChains)
{
    D3DMATRIX ortho;
    // Width 800 gives 2 / 800 = 0.0025. Depth 1 to 11 gives 1 / (11 - 1) = 0.1 as the scale and -1
    // / 10 = -0.1 as the offset, so the near plane maps to 0 and the far one to 1.
    D3DXMatrixOrthoLH(&ortho, 800, 600, 1, 11);
    EXPECT_FLOAT_EQ(ortho.m[0][0], 0.0025f);
    EXPECT_FLOAT_EQ(ortho.m[1][1], 2.0f / 600);
    EXPECT_FLOAT_EQ(ortho.m[2][2], 0.1f);
    EXPECT_FLOAT_EQ(ortho.m[3][2], -0.1f);
    EXPECT_FLOAT_EQ(ortho.m[3][3], 1);

    D3DMATRIX perspective;
    // Near 1 and far 3 give 3 / (3 - 1) = 1.5 and the offset -1 * 1.5. The 1 in m[2][3] with the 0
    // in m[3][3] carries the view depth into w for the perspective divide.
    D3DXMatrixPerspectiveLH(&perspective, 2, 1, 1, 3);
    EXPECT_FLOAT_EQ(perspective.m[0][0], 1);
    EXPECT_FLOAT_EQ(perspective.m[1][1], 2);
    EXPECT_FLOAT_EQ(perspective.m[2][2], 1.5f);
    EXPECT_FLOAT_EQ(perspective.m[2][3], 1);
    EXPECT_FLOAT_EQ(perspective.m[3][2], -1.5f);
    EXPECT_FLOAT_EQ(perspective.m[3][3], 0);

    int32_t pitch = 0;
    // Ten pixels of 2 bytes make a pitch of 20, and three rows make 60.
    EXPECT_EQ(LevelSize(D3DFMT_R5G6B5, 10, 3, &pitch), 60u);
    EXPECT_EQ(pitch, 20);
    EXPECT_EQ(LevelSize(D3DFMT_DXT1, 10, 3, &pitch), 24u); // 3 x 1 blocks of 8 bytes
    // One 4 x 4 block of 16 bytes; the pitch argument may be left out.
    EXPECT_EQ(LevelSize(D3DFMT_DXT5, 4, 4), 16u);
}

TEST_F(D3D8Recording, D3DXMakesTheWholeChainUnlessTold)
{
    // The longer side decides the chain: 256 halves down to 1 in 9 levels, while 64 reaches 1
    // earlier and stays there. Both 0 and D3DX_DEFAULT ask for the whole chain.
    const struct
    {
        uint32_t width, height, levels, expected;
    } cases[] = {{256, 64, D3DX_DEFAULT, 9}, {256, 64, 0, 9}, {1, 1, 0, 1}, {300, 100, 1, 1}};
    for (const auto& c : cases) {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(D3DXCreateTexture(device, c.width, c.height, c.levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
                  D3D_OK);
        EXPECT_EQ(texture->GetLevelCount(), c.expected);
        D3DSURFACE_DESC last;
        ASSERT_EQ(texture->GetLevelDesc(c.expected - 1, &last), D3D_OK);
        // For 256 and 9 levels the last width is 256 >> 8 = 1; the max guards a side that would
        // shift to 0.
        EXPECT_EQ(last.Width, c.expected == 1 ? c.width : std::max(c.width >> (c.expected - 1), 1u));
        SafeRelease(texture);
    }
    IDirect3DTexture8* texture = nullptr;
    // A zero side is refused and the caller's pointer stays null.
    EXPECT_EQ(D3DXCreateTexture(device, 0, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
}

TEST_F(D3D8Recording, CallsAreLoggedAndScriptedAnswersComeInOrder)
{
    SRecordingScript& script = provider.Script();
    // Fails one call; the second BeginScene below succeeds again.
    script.FailNext("BeginScene", D3DERR_INVALIDCALL);
    // Answers are used up from the front, and once the list is empty the level is D3D_OK.
    script.cooperativeLevels = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET};
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetTextureStageState(2, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    RECT source{0, 0, 800, 600}, destination{240, 0, 1680, 1080};
    device->Present(&source, &destination, nullptr, nullptr);
    // The failed call is logged as well, so there are two.
    EXPECT_EQ(script.Calls("BeginScene").size(), 2u);
    EXPECT_EQ(script.log.back(), "Present((0 0 800 600), (240 0 1680 1080))");
    EXPECT_EQ(script.Calls("SetRenderState"), std::vector<std::string>{"SetRenderState(27, 1)"});
    // The getters used below are reached through the recording class, not the interface pointer.
    auto* recording = dynamic_cast<CRecordingDevice8*>(device);
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(recording->GetRenderState(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(recording->GetTextureStageState(2, D3DTSS_MINFILTER), uint32_t(D3DTEXF_LINEAR));

    // A failed creation hands out nothing.
    script.FailNext("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    IDirect3DVertexBuffer8* buffer = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(112, D3DUSAGE_DYNAMIC, 0x144, D3DPOOL_DEFAULT, &buffer),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(buffer, nullptr);
}

TEST_F(D3D8Recording, ResetIsRefusedWhileDefaultPoolObjectsOrSurfaceReferencesLive)
{
    IDirect3DVertexBuffer8* vertices = nullptr;
    IDirect3DTexture8* managed = nullptr;
    IDirect3DSurface8* backBuffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(112, D3DUSAGE_DYNAMIC, 0x144, D3DPOOL_DEFAULT, &vertices), D3D_OK);
    ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
    // The vertex buffer in the default pool blocks the reset. It is released before the back
    // buffer is taken, so each obstacle is tested by itself.
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    SafeRelease(vertices);

    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
    SafeRelease(backBuffer);

    // Managed resources survive a reset.
    parameters.BackBufferWidth = 128;
    // The managed texture is still held here, and the new back buffer takes the changed width.
    EXPECT_EQ(device->Reset(&parameters), D3D_OK);
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DSURFACE_DESC desc;
    backBuffer->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 128u);
    SafeRelease(backBuffer);

    // Nothing blocks this reset; the scripted answer alone makes it fail.
    provider.Script().FailNext("Reset", D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&parameters), D3DERR_DEVICELOST);
    SafeRelease(managed);
}

TEST_F(D3D8Recording, LocksClearsAndCopiesWorkOnRealMemory)
{
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    IDirect3DSurface8* backBuffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);

    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x0000FF00, 1, 0), D3D_OK);
    RECT corner{0, 0, 16, 16};
    POINT origin{0, 0};
    ASSERT_EQ(device->CopyRects(backBuffer, &corner, 1, level, &origin), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // 16 texels of 4 bytes make a row of 64 bytes.
    EXPECT_EQ(locked.Pitch, 64);
    uint32_t texel = 0;
    // Row 5, column 7 lies at 5 * 64 + 28 = 348 bytes, well inside the copied corner. The memcpy
    // reads the texel without aliasing the byte memory.
    std::memcpy(&texel, static_cast<uint8_t*>(locked.pBits) + 5 * locked.Pitch + 4 * 7, 4);
    EXPECT_EQ(texel, 0x0000FF00u);
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL); // already locked
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);

    // One column past the 64-pixel back buffer.
    RECT outside{0, 0, 65, 16};
    EXPECT_EQ(device->CopyRects(backBuffer, &outside, 1, level, &origin), D3DERR_INVALIDCALL);

    IDirect3DIndexBuffer8* indices = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(24, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices), D3D_OK);
    uint8_t* data = nullptr;
    // Bytes 20 to 28 run past the 24 the buffer holds, so the lock is refused.
    EXPECT_EQ(indices->Lock(20, 8, &data, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(indices->Lock(0, 24, &data, D3DLOCK_DISCARD), D3D_OK);
    EXPECT_EQ(indices->Unlock(), D3D_OK);
    EXPECT_EQ(provider.Script().log.back(), RecordedName(indices) + ".Unlock()");

    SafeRelease(indices);
    SafeRelease(backBuffer);
    SafeRelease(level);
    // The level surface goes first; a result of 0 then shows that no reference to the texture is
    // left over.
    EXPECT_EQ(texture->Release(), 0u);
}

} // namespace
