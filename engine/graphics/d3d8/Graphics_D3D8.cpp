/*
 * Runs the Direct3D 8 device from creation through drawing to recovery after a loss. Create opens
 * the window and hands over to CreateDevice, which builds the present parameters, measures pixel
 * offsets, lists the texture formats and tests the driver before the first frame. Drawing goes
 * through DrawPrimitives, where quads share one index buffer. A lost device in gBeginScene and a
 * new mode in ChangeVideoMode follow the same order: release what the reset would lose, reset with
 * m_presentParameters, then let RestoreAfterReset rebuild objects and states.
 */
#include "engine/graphics/d3d8/Graphics_D3D8.h"

#include "engine/core/DirectXDrivers.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/ResultNames.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/DirtyRects.h"
#include "engine/graphics/FillCounter.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/d3d8/D3D8PixelFormats.h"
#include "engine/graphics/d3d8/DeviceObjects_D3D8.h"
#include "engine/graphics/d3d8/Direct3DDriver.h"
#include "engine/platform/GLContext.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Engine::Graphics {

using namespace D3D8;

namespace {

// When the device was lost, by the application stopwatch. A flag of its
// own: a loss at stopwatch 0 is a loss too.
uint64_t g_lossTime = 0;
// Set by the first frame that cannot begin and cleared by the next one that can. g_lossTime has a
// meaning only while this is true.
bool g_lost = false;

CLog& Log()
{
    return CLog::GetInstance();
}

// The device cursor's images for the system shapes, 16 x 16, of our own
// (the system's images cannot be read here): 'X' black, 'o' white, '.'
// transparent.
struct SCursorImage
{
    // The hot spot is counted in pixels from the image's top left. Each row has 17 characters: 16
    // pixels and the terminating zero of the string literal.
    Platform::ESystemCursor shape;
    int hotX, hotY;
    char rows[16][17];
};

// The arrow has to stay first, because CursorImage falls back to entry 0.
const SCursorImage kCursorImages[] = {
    {Platform::ESystemCursor::Arrow,
     0,
     0,
     {"X...............", "XX..............", "XoX.............", "XooX............", "XoooX...........",
      "XooooX..........", "XoooooX.........", "XooooooX........", "XoooooooX.......", "XooooooooX......",
      "XoooooXXXXX.....", "XooXooX.........", "XoX.XooX........", "XX..XooX........", "X....XooX.......",
      ".....XXX........"}},
    {Platform::ESystemCursor::IBeam,
     7,
     7,
     {"...XXXX.XXXX....", "...XoooXoooX....", "...XXXXoXXXX....", "......XoX.......", "......XoX.......",
      "......XoX.......", "......XoX.......", "......XoX.......", "......XoX.......", "......XoX.......",
      "......XoX.......", "......XoX.......", "......XoX.......", "...XXXXoXXXX....", "...XoooXoooX....",
      "...XXXX.XXXX...."}},
    {Platform::ESystemCursor::Cross,
     7,
     7,
     {"......XXX.......", "......XoX.......", "......XoX.......", "......XoX.......", "......XoX.......",
      "......XoX.......", "XXXXXXXoXXXXXXX.", "XoooooooooooooX.", "XXXXXXXoXXXXXXX.", "......XoX.......",
      "......XoX.......", "......XoX.......", "......XoX.......", "......XoX.......", "......XoX.......",
      "......XXX......."}},
    {Platform::ESystemCursor::Wait,
     6,
     7,
     {"XXXXXXXXXXXXX...", "XoooooooooooX...", ".XoooooooooX....", "..XoooooooX.....", "...XoooooX......",
      "....XoooX.......", ".....XoX........", "......X.........", ".....XoX........", "....XoooX.......",
      "...XoooooX......", "..XoooooooX.....", ".XoooooooooX....", "XoooooooooooX...", "XXXXXXXXXXXXX...",
      "................"}},
    {Platform::ESystemCursor::Hand,
     5,
     0,
     {".....XX.........", "....XooX........", "....XooX........", "....XooX........", "....XooXXX......",
      "....XooXooXXX...", ".XX.XooXooXooX..", "XooXXooooooooX..", "XoooXoooooooooX.", ".XooooooooooooX.",
      "..XoooooooooooX.", "..XooooooooooX..", "...XoooooooooX..", "....XooooooooX..", "....XXXXXXXXXX..",
      "................"}},
};

// The shape's image; the arrow for shapes without one.
const SCursorImage& CursorImage(Platform::ESystemCursor shape)
{
    // This shape has no image of its own and shares the hourglass.
    if (shape == Platform::ESystemCursor::AppStarting)
        shape = Platform::ESystemCursor::Wait;
    for (const SCursorImage& image : kCursorImages)
        if (image.shape == shape)
            return image;
    return kCursorImages[0];
}

} // namespace

const char* D3D8ResultName(HRESULT result)
{
    return GetHResultName(uint32_t(result));
}

// Makes only the object. The library is loaded by InitDriverLibrary, and the window and device
// come with Create.
CGraphics* CreateGraphics_D3D8(Input::CInputState* windowRecord)
{
    return new CGraphics_D3D8(windowRecord);
}

// Copies the back buffer into a lockable image surface and converts that row by row. The outputs
// are written only once the copy is locked, so they keep their old values when the result is
// false.
bool ReadBackBuffer_D3D8(CGraphics& graphics, int& width, int& height, std::vector<uint32_t>& pixels)
{
    // Another renderer gives null here, which makes the device null and the whole read false.
    auto* d3d = dynamic_cast<CGraphics_D3D8*>(&graphics);
    IDirect3DDevice8* device = d3d ? d3d->GetDevice() : nullptr;
    IDirect3DSurface8* backBuffer = nullptr;
    IDirect3DSurface8* copy = nullptr;
    D3DSURFACE_DESC desc;
    // Each step runs only if the one before it succeeded, so desc is filled before its size is
    // used. Surfaces never reached stay null.
    bool read = device && Succeeded(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) &&
        Succeeded(backBuffer->GetDesc(&desc)) &&
        Succeeded(device->CreateImageSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, &copy)) &&
        Succeeded(device->CopyRects(backBuffer, nullptr, 0, copy, nullptr));
    D3DLOCKED_RECT locked;
    if (read && Succeeded(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        width = int(desc.Width);
        height = int(desc.Height);
        pixels.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y) {
            // Rows are found by the pitch, which may be larger than four bytes times the width.
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < width; ++x) {
                const uint32_t c = row[x]; // 0xAARRGGBB
                // Swaps red and blue and keeps alpha and green: 0xFF112233 becomes 0xFF332211,
                // which lies in little-endian memory as the bytes 11, 22, 33, FF.
                pixels[size_t(y) * size_t(width) + size_t(x)] =
                    (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
            }
        }
        copy->UnlockRect();
    } else {
        read = false;
    }
    SafeRelease(copy);
    SafeRelease(backBuffer);
    return read;
}

// Translates the engine's vertex format bits into Direct3D's. A transformed position wins over a
// plain one when both bits are set.
uint32_t CGraphics_D3D8::GetFVF(uint32_t format)
{
    uint32_t fvf = 0;
    if (format & VertexFormat_PositionRHW)
        fvf |= D3DFVF_XYZRHW;
    else if (format & VertexFormat_Position)
        fvf |= D3DFVF_XYZ;
    if (format & VertexFormat_Normal)
        fvf |= D3DFVF_NORMAL;
    if (format & VertexFormat_Diffuse)
        fvf |= D3DFVF_DIFFUSE;
    if (format & VertexFormat_Specular)
        fvf |= D3DFVF_SPECULAR;
    // The texture coordinate field of an FVF is a number and not a set of flags: TEX1 is 0x100,
    // TEX2 0x200 and TEX3 0x300, so combining the first two would read as three. Hence only the
    // highest bit counts: a format with 0x20 and 0x40 gives TEX2.
    if (format & 0x100)
        fvf |= D3DFVF_TEX4;
    else if (format & 0x80)
        fvf |= D3DFVF_TEX3;
    else if (format & 0x40)
        fvf |= D3DFVF_TEX2;
    else if (format & 0x20)
        fvf |= D3DFVF_TEX1;
    return fvf;
}

// The default target exists from the start but has no surfaces and a size of zero. CreateDevice
// attaches it to the back buffer later.
CGraphics_D3D8::CGraphics_D3D8(Input::CInputState* windowRecord) : CGraphics(windowRecord)
{
    CreateOwnTextureManager();
    m_defaultTarget = new CRenderTarget_D3D8(this, 0, 0, true);
    m_currentTarget = m_defaultTarget;
    SetClearColor(0, 0, 0);
}

// The order matters: render targets and managed resources let go of their surfaces while the
// device still exists, and the device goes last.
CGraphics_D3D8::~CGraphics_D3D8()
{
    m_currentTarget = nullptr;
    m_defaultTarget = nullptr;
    DropResourceManagers();
    ReleaseOwnTextureManager();
    ReleaseDevice();
}

// The structure is filled only when this returns true; without a device it is left alone.
bool CGraphics_D3D8::GetDeviceCaps(D3DCAPS8& caps) const
{
    return m_device && Succeeded(m_device->GetDeviceCaps(&caps));
}

bool CGraphics_D3D8::PrefersDirtyRects()
{
    // A device that rasterises in hardware redraws a whole frame cheaper
    // than it keeps the books.
    D3DCAPS8 caps;
    // Also false when there is no device to ask.
    return GetDeviceCaps(caps) && !(caps.DevCaps & D3DDEVCAPS_HWRASTERIZATION);
}

// Loads the library once, however often it is called, so that one DoneDriverLibrary balances it. A
// failed load is tried again on the next call.
bool CGraphics_D3D8::InitDriverLibrary()
{
    if (!m_libraryLoaded)
        m_libraryLoaded = CDirectXDrivers::D3D8Init();
    return m_libraryLoaded;
}

void CGraphics_D3D8::DoneDriverLibrary()
{
    if (m_libraryLoaded)
        CDirectXDrivers::D3D8Done();
    m_libraryLoaded = false;
}

// --- creation ---------------------------------------------------------------------------------

void CGraphics_D3D8::BuildPresentParameters()
{
    // Works from m_videoMode and, for a window, from m_desktopDisplayMode, so both have to be
    // current. Call it again after each change of mode and before the reset.
    D3DPRESENT_PARAMETERS& p = m_presentParameters;
    // Starting from an empty structure keeps settings of the previous mode, such as a depth
    // buffer, from leaking into this one.
    p = D3DPRESENT_PARAMETERS();
    const CVideoMode& mode = m_videoMode;
    // The logical screen is drawn at the back buffer's top left and
    // presented scaled into the viewport: on a display smaller than the
    // picture the back buffer still holds all of it.
    p.BackBufferWidth = uint32_t(std::max(mode.displayWidth, mode.width));
    // A picture of 800 x 600 on a 640 x 480 display gets an 800 x 600 back buffer.
    p.BackBufferHeight = uint32_t(std::max(mode.displayHeight, mode.height));
    p.Windowed = mode.fullScreen ? 0 : 1;
    p.BackBufferCount = 1;
    p.SwapEffect = mode.letterbox ? D3DSWAPEFFECT_COPY : D3DSWAPEFFECT_DISCARD;
    // The copy keeps the back buffer through a present, as a window's does:
    // a frame's changes are those since the frame shown last. Only a
    // full-screen flip leaves the frame before that in the back buffer.
    m_flippedBuffers = mode.fullScreen && p.SwapEffect != D3DSWAPEFFECT_COPY;
    // A window's back buffer has to match the desktop's format. Full screen chooses its own: 16
    // colour bits or fewer give R5G6B5 unless alpha is asked for.
    if (!mode.fullScreen)
        p.BackBufferFormat = m_desktopDisplayMode.Format;
    else if (mode.alphaBits > 0)
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
    else
        p.BackBufferFormat = mode.colorBits <= 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    // A request for stencil decides the format by itself, since D24S8 brings depth along.
    // Otherwise 16 depth bits give D16, and any other positive number gives D24X8.
    if (mode.depthBits > 0 || mode.stencilBits > 0) {
        p.EnableAutoDepthStencil = 1;
        p.AutoDepthStencilFormat = mode.stencilBits > 0 ? D3DFMT_D24S8
            : mode.depthBits == 16                      ? D3DFMT_D16
                                                        : D3DFMT_D24X8;
    }
    p.hDeviceWindow = GetWindow();
    // Direct3D 8 accepts an interval only in full screen; a window keeps the default.
    if (mode.fullScreen && !mode.verticalSync)
        p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
}

// Enumerates the display modes, adjusts the request to them, opens the window and then creates the
// device. When only the device fails the result is false but the window stays open, and Destroy
// closes it.
bool CGraphics_D3D8::Create(const char* caption, const CVideoMode& mode)
{
    m_videoMode = mode;
    EnumVideoModes();
    if (!HasDesktop())
        return false;
    AdjustVideoMode(m_videoMode);
    // The device may draw through OpenGL (the translation of the device
    // interface), which needs its frame buffer chosen with the window.
    Platform::SGLFramebuffer framebuffer;
    framebuffer.colorBits = m_videoMode.colorBits == 16 ? 16 : 32;
    // Depth is requested as 0, 16 or 24 bits: a mode with 32 depth bits asks for 24.
    framebuffer.depthBits = m_videoMode.depthBits == 0 ? 0 : (m_videoMode.depthBits == 16 ? 16 : 24);
    framebuffer.stencilBits = m_videoMode.stencilBits;
    Platform::CGLContext::RequestFramebuffer(framebuffer);
    if (!CreateMainWindow(caption, Platform::Window_OpenGL))
        return false;
    SetCaption(caption);
    {
        CLogSection section("Initializing Direct3D8");
        m_created = CreateDevice();
    }
    // Destroy sends the matching destroy call only while m_created is set, so the two stay paired.
    if (m_created) {
        CallOnGraphicsCreate();
        UpdateCursor(true);
    }
    return GetWindow() != nullptr && m_created;
}

// Brings up the interface, the device and all that the first frame needs. If anything after the
// device's creation fails, ReleaseDevice takes everything down again and the result is false, so
// no half-built device remains.
bool CGraphics_D3D8::CreateDevice()
{
    Log().WriteLine("CGraphics_D3D8::Direct3DCreate8() : ");
    m_d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!m_d3d) {
        Log().WriteLine("FAILED");
        return false;
    }
    Log().WriteLine("OK");
    // The desktop's format is needed by BuildPresentParameters for a windowed back buffer.
    m_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &m_desktopDisplayMode);

    D3DCAPS8 caps;
    if (Succeeded(m_d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps))) {
        {
            CLogSection section("Device Caps");
            Log().WriteLine("DevCaps : 0x%08x", caps.DevCaps);
            Log().WriteLine("RasterCaps : 0x%08x", caps.RasterCaps);
            Log().WriteLine("MaxTextureWidth : %d", int(caps.MaxTextureWidth));
            Log().WriteLine("MaxTextureHeight : %d", int(caps.MaxTextureHeight));
            Log().WriteLine("MaxTextureRepeat : %d", int(caps.MaxTextureRepeat));
        }
        // A device that cannot draw into a window forces full screen. The mode and the window
        // style have to change before the present parameters are built from them.
        const bool windowless = !(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED);
        m_videoMode.forceFullScreen = windowless;
        if (windowless && !m_videoMode.fullScreen) {
            AdjustVideoMode(m_videoMode);
            ApplyWindowStyle(m_videoMode);
        }
    }

    BuildPresentParameters();
    void* window = GetWindow();
    // Tries vertex processing in hardware first and falls back to software. Only when both fail is
    // the interface released and the creation given up.
    HRESULT result = m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING, &m_presentParameters, &m_device);
    if (Failed(result)) {
        m_device = nullptr;
        Log().WriteLine("CGraphics_D3D8::CreateDevice() : [HARDWARE_VERTEXPROCESSING] : %s", D3D8ResultName(result));
        result = m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                     &m_presentParameters, &m_device);
    }
    Log().WriteLine("CGraphics_D3D8::CreateDevice() : %s", D3D8ResultName(result));
    if (Failed(result)) {
        m_device = nullptr;
        SafeRelease(m_d3d);
        return false;
    }

    {
        CLogSection section("Video memory determination");
        int64_t total = -1, free = -1;
        if (CDirectXDrivers::GetVideoMemory(total, free) && m_videoMemory) {
            // An unknown amount of -1 is stored as 0xFFFFFFFF, the value that CheckDriver skips
            // for free memory.
            m_videoMemory[0] = uint32_t(total);
            m_videoMemory[1] = uint32_t(free);
            Log().WriteLine("Total Video Memory (local) : %d", int(total));
            Log().WriteLine("Free Video Memory (local) : %d", int(free));
        }
    }
    {
        CLogSection section("Device Info");
        D3DADAPTER_IDENTIFIER8 id;
        if (Succeeded(m_d3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, D3DENUM_NO_WHQL_LEVEL, &id))) {
            CLogSection inner("Adapter Identifier");
            uint32_t identifier = 0;
            // Only the first four bytes of the identifier are logged. The copy avoids reading the
            // structure through a pointer of another type.
            std::memcpy(&identifier, id.DeviceIdentifier, sizeof(identifier));
            Log().WriteLine("Description : %s", id.Description);
            Log().WriteLine("VendorId : 0x%08x", id.VendorId);
            Log().WriteLine("Driver : %s", id.Driver);
            Log().WriteLine("DriverVersion : 0x%08x%08x", id.DriverVersionHighPart, id.DriverVersionLowPart);
            Log().WriteLine("Revision : %d", int(id.Revision));
            Log().WriteLine("DeviceId : 0x%08x", id.DeviceId);
            Log().WriteLine("DeviceIdentifier : 0x%08x", identifier);
            Log().WriteLine("SubSysId : 0x%08x", id.SubSysId);
            Log().WriteLine("WHQLLevel : %d", int(id.WHQLLevel));
        }
        Log().WriteLine("Available Texture Memory : %d", int(m_device->GetAvailableTextureMem()));
    }
    {
        CLogSection section("Determining Offsets");
        DetermineOffsets();
    }
    // Has to come before CheckDriver and TestD3D, which both choose from the list it fills.
    SetupTextureFormats();

    bool ok = !m_checkDriver || CheckDriver();
    if (ok) {
        // The quad indices and default states come before the test. The default target is attached
        // only after it, and the letterbox is blackened before the viewport shrinks to the logical
        // screen. Each of these steps may throw, and that counts as a failed creation.
        try {
            ResizeQuadIndexBuffer(kQuadCapacity);
            SetDefaultStates();
            ok = TestD3D();
            if (ok) {
                m_defaultTarget->CreateDefault();
                BlackenLetterbox();
                ApplyScreenViewport();
            }
        } catch (const CException& e) {
            Log().WriteLine("%s", e.GetMessage().c_str());
            ok = false;
        }
    }
    if (!ok)
        ReleaseDevice();
    return ok;
}

// Finds by experiment how far vertices and texture coordinates must be shifted so that texels land
// exactly on pixels. It draws a 16 x 16 texture with four combinations of shifts, reads the result
// back and keeps the first exact one. If a step fails or none fits, the offsets keep their values
// and creation goes on.
void CGraphics_D3D8::DetermineOffsets()
{
    IDirect3DSurface8* backBuffer = nullptr;
    IDirect3DVertexBuffer8* quad = nullptr;
    IDirect3DTexture8* texture = nullptr;
    IDirect3DSurface8* surface = nullptr;
    auto release = [&] {
        SafeRelease(surface);
        SafeRelease(texture);
        SafeRelease(quad);
        SafeRelease(backBuffer);
    };
    auto fail = [&](const char* step) {
        Log().WriteLine("CGraphics_D3D8::DetermineOffsets() : %s : FAILED", step);
        release();
    };
    if (Failed(m_device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)))
        return fail("GetBackBuffer(...)");
    // 112 bytes are four vertices of 28 bytes. 0x144 is the FVF for a transformed position
    // (0x004), a diffuse colour (0x040) and one set of texture coordinates (0x100), in the order
    // of SVertex below.
    if (Failed(m_device->CreateVertexBuffer(112, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0x144, D3DPOOL_DEFAULT, &quad)))
        return fail("CreateVertexBuffer(...)");
    const D3DFORMAT format = m_presentParameters.BackBufferFormat;
    // The texture takes the back buffer's format so that the drawn corner can be copied straight
    // back into it.
    if (Failed(m_device->CreateTexture(16, 16, 1, 0, format, D3DPOOL_MANAGED, &texture)) ||
        Failed(texture->GetSurfaceLevel(0, &surface)))
        return fail("CreateTexture(...)");
    const int depth = format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 ? 32 : 16;
    m_device->SetRenderState(D3DRS_LIGHTING, 0);
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

    struct SVertex
    {
        float x, y, z, rhw;
        uint32_t color;
        float u, v;
    };
    static_assert(sizeof(SVertex) == 28, "the quad's vertices are sprite vertices");
    bool found = false;
    for (int k = 0; k < 4; ++k) {
        // The four passes give (b, t) = (-0.5, -0.5), (0, -0.5), (-0.5, 0) and (0, 0). b shifts
        // the vertices in pixels and t the texture in texels.
        const float b = 0.5f * float(k % 2 - 1), t = 0.5f * float(k / 2 - 1);
        uint8_t* data = nullptr;
        if (Failed(quad->Lock(0, 112, &data, D3DLOCK_DISCARD)) || !data)
            return fail("Vertex Buffer Lock(...)");
        // Texture coordinates run from 0 to 1 over 16 texels, so half a texel is -0.5 / 16 =
        // -0.03125.
        const float u = t / 16;
        const SVertex strip[4] = {{b, b, 0, 1, 0xFFFFFFFFu, u, u},
                                  {b + 16, b, 0, 1, 0xFFFFFFFFu, 1 + u, u},
                                  {b, b + 16, 0, 1, 0xFFFFFFFFu, u, 1 + u},
                                  {b + 16, b + 16, 0, 1, 0xFFFFFFFFu, 1 + u, 1 + u}};
        std::memcpy(data, strip, sizeof(strip));
        quad->Unlock();

        D3DLOCKED_RECT locked;
        if (Failed(texture->LockRect(0, &locked, nullptr, 0)) || !locked.pBits)
            return fail("LockRect(...)");
        auto texel = [&locked, depth](int x, int y) {
            return static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * (depth / 8);
        };
        // The pattern is written anew in each pass, because the copy at the end of a pass
        // overwrites the texture. Rows are cleared one by one, as the pitch may be wider than 16
        // texels.
        for (int y = 0; y < 16; ++y)
            std::memset(texel(0, y), 0, size_t(16 * depth / 8));
        if (depth == 32) {
            // Full blue at (0, 0) and half blue at (1, 1), with black around them. A shift in
            // either direction moves or blurs these two, and linear filtering makes even half a
            // texel visible.
            const uint32_t full = 0x000000FF, half = 0x00000080;
            std::memcpy(texel(0, 0), &full, 4);
            std::memcpy(texel(1, 1), &half, 4);
        } else {
            const uint16_t full = 0x001F, half = 0x0010;
            std::memcpy(texel(0, 0), &full, 2);
            std::memcpy(texel(1, 1), &half, 2);
        }
        texture->UnlockRect(0);

        // The green background exposes pixels that the quad failed to cover, since blue below also
        // reads the green bits.
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x0000FF00, 1.0f, 0);
        m_device->BeginScene();
        m_device->SetTexture(0, texture);
        m_device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        m_device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
        m_device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        m_device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        m_device->SetVertexShader(0x144);
        m_device->SetStreamSource(0, quad, sizeof(SVertex));
        m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        // The texture is unbound before it becomes the target of the copy.
        m_device->SetTexture(0, nullptr);
        m_device->EndScene();

        const RECT corner{0, 0, 16, 16};
        const POINT origin{0, 0};
        if (Failed(m_device->CopyRects(backBuffer, &corner, 1, surface, &origin)))
            return fail("CopyRects(...)");
        if (Failed(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)) || !locked.pBits)
            return fail("LockRect(...)");
        // Returns blue with green mixed in, so a pixel counts as black only if both are missing.
        // In 16 bits the blue part is scaled by 8: 0x1F gives 248 and 0x10 gives 128.
        auto blue = [&](int x, int y) -> uint32_t {
            if (depth == 32) {
                uint32_t v = 0;
                std::memcpy(&v, texel(x, y), 4);
                return v & 0xFFFF;
            }
            uint16_t v = 0;
            std::memcpy(&v, texel(x, y), 2);
            return uint32_t((v & 0x1F) * 8 | ((v >> 5) & 0x3F));
        };
        const uint32_t t00 = blue(0, 0), t10 = blue(1, 0), t01 = blue(0, 1), t11 = blue(1, 1);
        texture->UnlockRect(0);
        Log().WriteLine("BufferOffset = (%.1f, %.1f), TextureOffset = (%.1f, %.1f)", double(b), double(b), double(t),
                        double(t));
        Log().WriteLine("    [%04x, %04x]", t00, t10);
        Log().WriteLine("    [%04x, %04x]", t01, t11);
        const uint32_t full = depth == 32 ? 255 : 248;
        // Only an exact copy of the pattern passes. A sample midway between the four texels would
        // average 255, 0, 0 and 128 to about 96 and fail. Later matches are logged but do not
        // replace the first.
        if (!found && t00 == full && t10 == 0 && t01 == 0 && t11 == 128) {
            found = true;
            m_bufferOffsetX = m_bufferOffsetY = b;
            m_textureOffsetX = m_textureOffsetY = t;
        }
    }
    release();
    if (found)
        Log().WriteLine("Optimal Offsets Found : BufferOffset = (%.1f, %.1f), TextureOffset = (%.1f, %.1f)",
                        double(m_bufferOffsetX), double(m_bufferOffsetY), double(m_textureOffsetX),
                        double(m_textureOffsetY));
    else
        Log().WriteLine("No Optimal Offsets Found");
}

// Keeps the formats that the device can use for textures together with the current back buffer
// format, in the order of the table. Indices from ChooseTextureFormat refer to this list and
// become stale when it is rebuilt.
void CGraphics_D3D8::SetupTextureFormats()
{
    size_t count = 0;
    const SD3DPixelFormat* formats = GetTextureFormatTable(count);
    m_textureFormats.clear();
    for (size_t i = 0; i < count; ++i) {
        if (Succeeded(m_d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_presentParameters.BackBufferFormat,
                                               0, D3DRTYPE_TEXTURE, formats[i].format)))
            m_textureFormats.push_back(new CTextureFormat_D3D8(formats[i].pixels, formats[i].format));
    }
    LogTextureFormats(m_textureFormats);
}

// Checks free memory, blending, modulation and texture formats against what the renderer needs.
// The first failure throws to the handler below, which logs it and returns false.
bool CGraphics_D3D8::CheckDriver()
{
    CLogSection section("CGraphics_D3D8::CheckDriver");
    try {
        if (m_videoMemory && m_minimumFreeVideoMemory >= 0) {
            const uint32_t free = m_videoMemory[1];
            // The check is skipped when the amount is unknown or when no minimum is set, which a
            // negative minimum means.
            if (free != 0xFFFFFFFFu && free < uint32_t(m_minimumFreeVideoMemory))
                throw CException(FormatString("Not enough free video memory (Free : %d, Minimum : %d, Total : %d)",
                                              int(free), m_minimumFreeVideoMemory, int(m_videoMemory[0])));
        }
        D3DCAPS8 caps;
        if (GetDeviceCaps(caps)) {
            const struct
            {
                uint32_t caps, bit;
                const char* message;
            } checks[] = {
                {caps.SrcBlendCaps, D3DPBLENDCAPS_ZERO, "Checking for SrcBlendCaps : ZERO : FAILED"},
                {caps.SrcBlendCaps, D3DPBLENDCAPS_ONE, "Checking for SrcBlendCaps : ONE : FAILED"},
                {caps.SrcBlendCaps, D3DPBLENDCAPS_SRCALPHA, "Checking for SrcBlendCaps : SRCALPHA : FAILED"},
                {caps.DestBlendCaps, D3DPBLENDCAPS_ZERO, "Checking for DestBlendCaps : ZERO : FAILED"},
                {caps.DestBlendCaps, D3DPBLENDCAPS_ONE, "Checking for DestBlendCaps : ONE : FAILED"},
                {caps.DestBlendCaps, D3DPBLENDCAPS_INVSRCALPHA, "Checking for DestBlendCaps : INVSRCALPHA : FAILED"},
                {caps.TextureOpCaps, D3DTEXOPCAPS_MODULATE, "Checking for TextureOpCaps : MODULATE : FAILED"},
            };
            for (const auto& check : checks) {
                if (!(check.caps & check.bit))
                    throw CException(check.message);
            }
        }
        // Tested before a format is chosen, because the index returned below is used on the list
        // without another check.
        if (m_textureFormats.empty())
            throw CException("There are no available texture formats");
        // Asks for a format with at least one alpha bit. If the best choice still has no alpha
        // mask, the device offers no texture with alpha.
        const int index = ChooseTextureFormat(PixelFormatA8B8G8R8, 1);
        if (m_textureFormats[size_t(index)]->GetPixelFormat().GetAlphaMask() == 0)
            throw CException("There are no available alpha texture formats");
    } catch (const CException& e) {
        // A failed check lets the next driver of the table run.
        Log().WriteLine("%s", e.GetMessage().c_str());
        return false;
    }
    return true;
}

// Tries the real creation paths once: a vertex buffer, an index buffer and a texture upload, then
// a lock of both buffers. The references are local, so the test objects are released at the end of
// the block, also after an exception.
bool CGraphics_D3D8::TestD3D()
{
    CLogSection section("CGraphics_D3D8::TestD3D()");
    bool ok = true;
    try {
        ref_ptr<CVertexBuffer> vertices =
            CreateVertexBuffer(1024, int(sizeof(SSpriteVertex)), kSpriteVertexFormat, true);
        ref_ptr<CIndexBuffer> indices = CreateIndexBuffer(2, 1024, 0);
        ref_ptr<CBitmap> bitmap(new CBitmap);
        if (!bitmap->Create(256, 256))
            throw CException("TestD3D() : CBitmap::Create(...) : FAILED");
        // Known pixels: the upload must not read uninitialised memory.
        std::memset(bitmap->GetPixels(), 0, bitmap->GetData().size());
        SHardwareTextureParams params;
        params.bitmap = bitmap;
        params.mipMaps = 0;
        params.discardPixelsAfterUpload = 0;
        params.minAlphaBits = -1;
        params.colorDither = 1;
        params.alphaDither = 0;
        ref_ptr<CHardwareTexture> texture = CreateHardwareTexture(params);
        if (!texture)
            throw CException("TestD3D() : CreateHardwareTexture(...) : FAILED");
        if (!vertices->Lock(0, 1024 * int(sizeof(SSpriteVertex)), true))
            throw CException("TestD3D() : Lock(...) : FAILED");
        vertices->Unlock();
        if (!indices->Lock())
            throw CException("TestD3D() : Lock(...) : FAILED");
        indices->Unlock();
    } catch (const CException& e) {
        Log().WriteLine("%s", e.GetMessage().c_str());
        ok = false;
    }
    Log().WriteLine("TestD3D() : %s", ok ? "OK" : "FAILED");
    return ok;
}

// Lets go of the back buffer's surfaces and the quad indices first, then the device, then the
// interface that made it. Every step skips what is already gone, so Destroy and the destructor can
// both call it. The logged counts show whether anything still holds a reference.
void CGraphics_D3D8::ReleaseDevice()
{
    if (m_defaultTarget)
        m_defaultTarget->ReleaseResources();
    ReleaseQuadIndexBuffer();
    if (m_device)
        Log().WriteLine("m_pd3dDevice->Release() : %d", int(SafeRelease(m_device)));
    if (m_d3d)
        Log().WriteLine("m_pd3d->Release() : %d", int(SafeRelease(m_d3d)));
}

// Undoes Create in reverse: listeners hear of it while the device still works, then the device
// objects go, then the device and last the window. Without a window there is nothing to undo.
void CGraphics_D3D8::Destroy()
{
    if (!GetWindow())
        return;
    {
        CLogSection section("CGraphics_D3D8::Destroy()");
        if (m_created)
            CallOnGraphicsDestroy();
        ReleaseDeviceObjects();
        ReleaseQuadIndexBuffer();
        DoneDirtyRects();
        ReleaseDevice();
        m_created = false;
    }
    DestroyMainWindow();
}

// --- the quad index buffer --------------------------------------------------------------------

void CGraphics_D3D8::ReleaseQuadIndexBuffer()
{
    SafeRelease(m_quadIndices);
}

// Ensures index room for the given number of quads. The capacity doubles until it fits, so 1 grows
// to 8 for 5 quads, and it never shrinks. After a release the last capacity is used again even if
// fewer quads are asked for.
void CGraphics_D3D8::ResizeQuadIndexBuffer(int quads)
{
    if (m_quadIndices && m_quadCapacity >= quads)
        return;
    int capacity = std::max(m_quadCapacity, 1);
    while (capacity < quads)
        capacity *= 2;
    ReleaseQuadIndexBuffer();
    m_quadCapacity = capacity;
    if (!m_device ||
        Failed(m_device->CreateIndexBuffer(uint32_t(capacity) * 12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                           &m_quadIndices))) {
        m_quadIndices = nullptr;
        throw CException("CGraphics_D3D8::ResizeQuadIndexBuffer() : FAILED");
    }
    uint8_t* data = nullptr;
    if (Failed(m_quadIndices->Lock(0, uint32_t(capacity) * 12, &data, D3DLOCK_DISCARD)) || !data)
        throw CException("CGraphics_D3D8::ResizeQuadIndexBuffer() : Lock(...) : FAILED");
    auto* indices = reinterpret_cast<uint16_t*>(data);
    for (int i = 0; i < capacity; ++i) {
        // Quad i owns the vertices 4i to 4i + 3 and is split into two triangles along the diagonal
        // from its first to its third vertex: quad 1 gives 4, 6, 7 and 4, 5, 6. Sixteen bits reach
        // vertex 65535, which is quad 16383.
        const auto base = uint16_t(4 * i);
        const uint16_t quad[6] = {base, uint16_t(base + 2), uint16_t(base + 3),
                                  base, uint16_t(base + 1), uint16_t(base + 2)};
        std::memcpy(indices + 6 * i, quad, sizeof(quad));
    }
    m_quadIndices->Unlock();
}

// --- drawing ----------------------------------------------------------------------------------

void CGraphics_D3D8::CountDrawFill(CVertexBuffer* vertices, CIndexBuffer* indices, int type, int start, int count)
{
    // Reads the vertices of a draw back for the fill counter. The lock asks for no discard, since
    // the same vertices are drawn right afterwards, and both locks have to end before that draw.
    const int bytes = vertices->GetCount() * vertices->GetVertexSize();
    if (!vertices->Lock(0, bytes, false))
        return;
    FillCounter::SFillPrimitives p;
    p.type = type;
    p.vertices = static_cast<const uint8_t*>(vertices->GetData());
    p.stride = vertices->GetVertexSize();
    p.vertexCount = vertices->GetCount();
    auto* index = static_cast<CIndexBuffer_D3D8*>(indices);
    // Quads carry no index buffer of the caller's, as their pattern is fixed. If the index buffer
    // cannot be locked, the draw is counted as unindexed.
    const bool indexed = type != Primitive_Quads && index && index->IsAlive() && index->GetBuffer() && index->Lock();
    if (indexed) {
        p.indices = static_cast<const uint8_t*>(index->GetData());
        p.indexSize = index->GetIndexSize();
        p.indexCount = index->GetCount();
    }
    p.start = start;
    p.count = count;
    // Filtering counts only if stage 0 holds a texture and the vertices have coordinates for it.
    const bool textured = m_stageZeroTextured && (vertices->GetFormat() & VertexFormat_Tex1);
    CountFill(p, IsBlendApplied(), textured && IsLinearFilterApplied());
    if (indexed)
        index->Unlock();
    vertices->Unlock();
}

void CGraphics_D3D8::DrawPrimitives(int type, CVertexBuffer* vertices, int start, int count, CIndexBuffer* indices)
{
    // A draw the dirty-rectangle mode did not record (its callers leave the
    // mode first; this one may find the texture the mode drew with last).
    if (IsDirtyRectsEnabled() && !IsRedrawingDirtyRects())
        LeaveDirtyRects();
    auto* buffer = static_cast<CVertexBuffer_D3D8*>(vertices);
    // A missing device or buffer, an empty count or a negative start makes the draw a silent
    // no-op.
    if (!m_device || !buffer || !buffer->GetBuffer() || count <= 0 || start < 0)
        return;
    if (FillCounter::IsEnabled()) {
        // Pending states are flushed first, because the count asks which blend and filter are
        // applied. The start is still in primitives here; the switch below turns it into vertices.
        FlushRenderStates(true);
        CountDrawFill(vertices, indices, type, start, count);
    }
    D3DPRIMITIVETYPE primitive = D3DPT_TRIANGLELIST;
    switch (type) {
    case Primitive_Points:
        primitive = D3DPT_POINTLIST;
        break;
    case Primitive_Lines:
        primitive = D3DPT_LINELIST;
        start *= 2;
        break;
    case Primitive_LineStrip:
        primitive = D3DPT_LINESTRIP;
        break;
    case Primitive_Triangles:
        primitive = D3DPT_TRIANGLELIST;
        start *= 3;
        break;
    case Primitive_TriangleStrip:
        primitive = D3DPT_TRIANGLESTRIP;
        break;
    case Primitive_TriangleFan:
        primitive = D3DPT_TRIANGLEFAN;
        break;
    case Primitive_Quads:
        break;
    default:
        return;
    }
    FlushRenderStates(true);
    m_device->SetVertexShader(GetFVF(buffer->GetFormat()));
    m_device->SetStreamSource(0, buffer->GetBuffer(), uint32_t(buffer->GetVertexSize()));
    if (type == Primitive_Quads) {
        if (!m_quadIndices || m_quadCapacity <= 0)
            return;
        // Only quads whose four vertices lie in the buffer.
        const int available = buffer->GetCount() / 4 - start;
        const int quads = std::min(count, available);
        // Draws in runs of at most the index buffer's capacity. The base vertex moves on with each
        // run, so the same indices serve again: with a capacity of 1024, 2500 quads go out as
        // 1024, 1024 and 452. A start beyond the buffer leaves nothing to draw.
        for (int first = start, left = quads; left > 0; first += m_quadCapacity, left -= m_quadCapacity) {
            const int run = std::min(left, m_quadCapacity);
            m_device->SetIndices(m_quadIndices, uint32_t(first) * 4);
            m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, uint32_t(run) * 4, 0, uint32_t(run) * 2);
        }
        return;
    }
    auto* indexBuffer = static_cast<CIndexBuffer_D3D8*>(indices);
    if (indexBuffer && indexBuffer->IsAlive() && indexBuffer->GetBuffer()) {
        m_device->SetIndices(indexBuffer->GetBuffer(), uint32_t(start));
        m_device->DrawIndexedPrimitive(primitive, 0, uint32_t(buffer->GetCount()), 0, uint32_t(count));
    } else {
        m_device->DrawPrimitive(primitive, uint32_t(start), uint32_t(count));
    }
}

ref_ptr<CVertexBuffer> CGraphics_D3D8::CreateVertexBuffer(int count, int vertexSize, uint32_t format, bool dynamic)
{
    return ref_ptr<CVertexBuffer>(new CVertexBuffer_D3D8(this, count, vertexSize, format, dynamic));
}

ref_ptr<CIndexBuffer> CGraphics_D3D8::CreateIndexBuffer(int format, int count, int usage)
{
    return ref_ptr<CIndexBuffer>(new CIndexBuffer_D3D8(this, format, count, usage));
}

// Returns null when no texture could be made for want of a bitmap or a device. A failing upload
// throws instead, so callers meet both.
ref_ptr<CHardwareTexture> CGraphics_D3D8::CreateHardwareTexture(const SHardwareTextureParams& params)
{
    ref_ptr<CHardwareTexture_D3D8> texture(new CHardwareTexture_D3D8(this));
    if (!texture->SetParameters(params)) {
        Log().WriteLine("CGraphics_D3D8::CreateHardwareTexture() : FAILED");
        return nullptr;
    }
    return texture;
}

// Create throws on failure; the reference held here then destroys the target with whatever it had
// made.
ref_ptr<CRenderTarget> CGraphics_D3D8::CreateRenderTarget(int width, int height)
{
    ref_ptr<CRenderTarget_D3D8> target(new CRenderTarget_D3D8(this, width, height, false));
    target->Create(width, height);
    return target;
}

// A null target is ignored and does not mean the back buffer; pass the default target for that.
void CGraphics_D3D8::SetRenderTarget(CRenderTarget* target)
{
    auto* d3dTarget = static_cast<CRenderTarget_D3D8*>(target);
    if (!d3dTarget)
        return;
    // SetActive has to come before the assignment: it compares itself with the current target and
    // would skip the binding if it were recorded already. If it throws, the old target stays on
    // record.
    d3dTarget->SetActive();
    m_currentTarget = d3dTarget;
}

ref_ptr<CRenderTarget> CGraphics_D3D8::GetRenderTarget()
{
    return m_currentTarget;
}

ref_ptr<CRenderTarget> CGraphics_D3D8::GetDefaultRenderTarget()
{
    return m_defaultTarget;
}

// A null target, or one without a texture such as the default target, empties the stage.
void CGraphics_D3D8::SetRenderTargetTexture(int stage, CRenderTarget* target)
{
    auto* d3dTarget = static_cast<CRenderTarget_D3D8*>(target);
    if (stage == 0)
        m_stageZeroTextured = d3dTarget && d3dTarget->GetTexture();
    if (m_device)
        m_device->SetTexture(uint32_t(stage), d3dTarget ? d3dTarget->GetTexture() : nullptr);
}

// Binds a texture and sets its filters to point sampling, so a caller who wants another filter has
// to set it after this call.
void CGraphics_D3D8::SetTexture(int stage, CTexture* texture)
{
    if (!m_device)
        return;
    if (!texture) {
        if (stage == 0)
            m_stageZeroTextured = false;
        m_device->SetTexture(uint32_t(stage), nullptr);
        return;
    }
    auto* hardware = static_cast<CHardwareTexture_D3D8*>(texture->GetHardwareTexture());
    // A texture whose hardware side is missing or released empties the stage, so nothing stale is
    // sampled.
    const bool alive = hardware && hardware->IsAlive() && hardware->GetTexture();
    if (stage == 0)
        m_stageZeroTextured = alive;
    m_device->SetTexture(uint32_t(stage), alive ? hardware->GetTexture() : nullptr);
    if (stage != 0 || IsDirtyRectsEnabled())
        SetTextureFilter(stage, Filter_Point, Filter_Point, Filter_MipNone, 0);
    else
        SetTextureFilterCached(stage, Filter_Point, Filter_Point);
}

// --- frames -----------------------------------------------------------------------------------

void CGraphics_D3D8::gClear(int flags)
{
    // The dirty-rectangle mode sees the request first, and what it returns is what gets cleared.
    // Only the lowest three bits pass on; Direct3D reads them as target, depth and stencil.
    flags = RedirectDirtyClear(flags);
    if (!(flags & 7) || !m_device)
        return;
    if (Failed(m_device->Clear(0, nullptr, uint32_t(flags & 7), GetPackedClearColor(), 1.0f, 0)))
        throw CException("CGraphics_D3D8::gClear(...) : FAILED");
}

// Shows one black frame, outside the normal frame path. Failures are ignored.
void CGraphics_D3D8::BlankWindow()
{
    if (!m_device)
        return;
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
}

// Paints the whole back buffer black and presents it, so the bars around the picture start out
// black. It has to run before ApplyScreenViewport, because a clear reaches only the current
// viewport. In other modes it does nothing.
void CGraphics_D3D8::BlackenLetterbox()
{
    if (!m_device || !IsFullScreenLetterbox())
        return;
    for (int i = 0; i < 2; ++i) {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
    }
}

// Limits drawing to the logical screen at the back buffer's top left. While another target is
// current it leaves the viewport alone.
void CGraphics_D3D8::ApplyScreenViewport()
{
    if (!m_device || (m_currentTarget && m_currentTarget != m_defaultTarget))
        return;
    D3DVIEWPORT8 viewport;
    viewport.Width = uint32_t(GetScreenWidth());
    viewport.Height = uint32_t(GetScreenHeight());
    m_device->SetViewport(&viewport);
}

// Returns true only when the scene is open; on false the caller must skip the frame. A device
// still lost is simply tried again next time. One that can be reset is reset here, yet this call
// still returns false and drawing resumes with the next one.
bool CGraphics_D3D8::gBeginScene()
{
    if (!m_device)
        return false;
    const uint64_t now = StopwatchNow();
    const HRESULT level = m_device->TestCooperativeLevel();
    if (level != D3DERR_DEVICELOST) {
        if (level == D3DERR_DEVICENOTRESET) {
            const uint64_t t1 = StopwatchNow();
            // A reset loses only what lies in the default pool (render
            // targets, vertex buffers, the quad indices): the managed
            // textures and index buffers keep their contents through it, as
            // through a mode change's, and the sprite bitmaps need no
            // reload. (Releasing them made every texture again from its
            // bitmap, read again from the pack: seconds of black.)
            const bool texturesLost = ReleaseDeviceObjectsLostByReset();
            // The quad indices lie in the default pool and are not a device object, so they are
            // released by hand. The reset fails while such a resource is left.
            ReleaseQuadIndexBuffer();
            // The desktop's format may have changed while the device was lost, and a windowed back
            // buffer has to match it.
            if (IsWindowed()) {
                m_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &m_desktopDisplayMode);
                m_presentParameters.BackBufferFormat = m_desktopDisplayMode.Format;
                EnumVideoModes();
            }
            const HRESULT result = m_device->Reset(&m_presentParameters);
            if (Failed(result))
                throw CException(
                    FormatString("CGraphics_D3D8::gBeginScene() : Reset(...) : FAILED : %s", D3D8ResultName(result)));
            UpdateCursor(true);
            RestoreAfterReset(t1, texturesLost);
        } else if (m_device->BeginScene() == D3D_OK) {
            // The first frame after a loss passes the moment of the loss to ShiftStopwatch, once.
            if (g_lost) {
                ShiftStopwatch(g_lossTime);
                g_lost = false;
            }
            // Redrawing only what changed keeps the picture: the rest of
            // the back buffer is still black from the mode change.
            if (IsFullScreenLetterbox() && !IsDirtyRectsEnabled())
                m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            return true;
        }
    }
    // Only the first failing call notes the time: failures at 500, 520 and 540 keep 500. The value
    // was read before the device was tested, so the time a reset takes lies after it.
    if (!g_lost) {
        g_lost = true;
        g_lossTime = now;
    }
    return false;
}

// The frame is marked as ready even without a device.
void CGraphics_D3D8::gEndScene()
{
    if (m_device)
        m_device->EndScene();
    m_frameReady = true;
    m_freshFrame = true;
}

// Switches the mode by a device reset. If the device refuses, the previous mode is set again and
// the result is false, with the renderer still usable. If that fails too, it throws. Without a
// device only the stored mode and the window change.
bool CGraphics_D3D8::ChangeVideoMode(const CVideoMode& requested)
{
    // Noted before m_videoMode is replaced, to tell below whether the cursor has to change hands
    // between the system and the device.
    const bool wasWindowed = IsWindowed();
    CVideoMode mode = requested;
    AdjustVideoMode(mode);
    const uint64_t t1 = StopwatchNow();
    // The textures are in the managed pool: the reset keeps them, and with
    // them the bitmaps need no reload.
    const bool texturesLost = ReleaseDeviceObjectsLostByReset();
    ReleaseQuadIndexBuffer();
    const CVideoMode previous = m_videoMode;
    m_videoMode = mode;
    bool ok = true;
    if (m_device) {
        ApplyWindowStyle(m_videoMode);
        BuildPresentParameters();
        HRESULT result = m_device->Reset(&m_presentParameters);
        if (Failed(result)) {
            Log().WriteLine("CGraphics_D3D8::ChangeVideoMode(...) : Reset(...) : FAILED : %s : Trying to restore "
                            "previous mode",
                            D3D8ResultName(result));
            // The window style and present parameters are derived from m_videoMode, so it has to
            // go back first.
            m_videoMode = previous;
            ApplyWindowStyle(m_videoMode);
            BuildPresentParameters();
            result = m_device->Reset(&m_presentParameters);
            if (Failed(result))
                throw CException(FormatString("CGraphics_D3D8::ChangeVideoMode(...) : Reset(...) : FAILED : %s",
                                              D3D8ResultName(result)));
            ok = false;
        }
    }
    ApplyWindowStyle(m_videoMode);
    if (wasWindowed != IsWindowed())
        UpdateCursor(true);
    // Runs after the fallback as well, since that was a reset too.
    RestoreAfterReset(t1, texturesLost);
    return ok;
}

// Rebuilds what a reset destroyed. The letterbox is blackened while the viewport still covers the
// whole back buffer, and device objects are restored in two passes, before and after the states.
void CGraphics_D3D8::RestoreAfterReset(uint64_t since, bool texturesLost)
{
    ResetDirtyRects();
    // A frame finished before the reset is no longer in the back buffer.
    m_frameReady = false;
    BlackenLetterbox();
    ApplyScreenViewport();
    RestoreDeviceObjects(1);
    if (m_device)
        ResizeQuadIndexBuffer(kQuadCapacity);
    // The reset put the device's states back to their defaults, so the record of applied states
    // has to be dropped first. Otherwise SetDefaultStates could skip values that it believes are
    // set.
    ResetAppliedStates(true);
    SetDefaultStates();
    AfterDeviceRestore(texturesLost);
    RestoreDeviceObjects(0);
    // since is the time read before the release began, so the whole rebuild lies within the
    // shifted span.
    ShiftStopwatch(since);
}

// --- the cursor -------------------------------------------------------------------------------

void CGraphics_D3D8::ShowCursor(bool show, bool previousShow, int shape)
{
    // In full screen the device draws the cursor and the window's own is hidden, or two would
    // show. In a window it is the other way round, through the base class.
    if (m_device && !IsWindowed()) {
        const Platform::ESystemCursor system = LoadCursorForShape(shape);
        if (GetWindow())
            GetWindow()->SetCursor(false, system);
        const SCursorImage& cursor = CursorImage(system);
        IDirect3DSurface8* image = nullptr;
        constexpr int kSize = 16;
        // Builds the image anew on each call. If the surface cannot be made or locked, the device
        // keeps its former image, and the cursor is still shown or hidden below.
        if (Succeeded(m_device->CreateImageSurface(kSize, kSize, D3DFMT_A8R8G8B8, &image))) {
            D3DLOCKED_RECT locked;
            if (Succeeded(image->LockRect(&locked, nullptr, 0))) {
                for (int y = 0; y < kSize; ++y) {
                    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
                    for (int x = 0; x < kSize; ++x) {
                        const char c = cursor.rows[y][x];
                        // Opaque black for 'X', opaque white for 'o', and zero alpha for
                        // everything else.
                        row[x] = c == 'X' ? 0xFF000000u : c == 'o' ? 0xFFFFFFFFu : 0;
                    }
                }
                image->UnlockRect();
                m_device->SetCursorProperties(uint32_t(cursor.hotX), uint32_t(cursor.hotY), image);
            }
            // Releases the reference taken by the creation above, also when the lock failed.
            image->Release();
        }
        m_device->ShowCursor(show ? 1 : 0);
        return;
    }
    if (m_device)
        m_device->ShowCursor(0);
    CGraphics::ShowCursor(show, previousShow, shape);
}

// Moves only the device's cursor, so in a window this does nothing.
void CGraphics_D3D8::SetCursorPosition(int x, int y)
{
    if (m_device && !IsWindowed())
        m_device->SetCursorPosition(x, y, 0);
}

} // namespace Engine::Graphics
