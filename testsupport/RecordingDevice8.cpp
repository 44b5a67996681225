/*
 * Plays a Direct3D 8 that draws nothing: calls are written as text lines to a shared script, and
 * their results come from queues a test fills there. The provider at the end puts a creation
 * function in place of d3d8.dll's, which leads to the Direct3D object, from it to the device and
 * on to textures, surfaces and buffers with real memory behind them. All of them hold the same
 * script. Clear and CopyRects do change pixels, and Reset is refused while default pool objects
 * live, so that a test can check content and cleanup as well as calls.
 */
#include "testsupport/RecordingDevice8.h"

#include "engine/core/DirectXDrivers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Engine::Graphics::D3D8 {

namespace {

// Runs on through the whole process, across devices and providers, so the number in a name depends
// on what was made before. Tests should take names from RecordedName and not write the numbers
// out.
int g_nextObject = 1;

// For unsigned values and enums. Signed arguments go through std::to_string directly, as -1 would
// come out here as 4294967295.
std::string Number(uint32_t value)
{
    return std::to_string(value);
}

// Six significant digits without trailing zeros: 1.0 becomes "1" and 0.5 becomes "0.5", while
// 1234567 becomes "1.23457e+06".
std::string Float(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", double(value));
    return text;
}

// At least eight digits, so that flags and colours have one width in the log: 255 becomes
// "0x000000ff".
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08x", value);
    return text;
}

// Edges separated by spaces, as in "(0 0 640 480)", which keeps them apart from the commas between
// a call's arguments.
std::string Rect(const RECT* rect)
{
    if (!rect)
        return "null";
    return "(" + std::to_string(rect->left) + " " + std::to_string(rect->top) + " " + std::to_string(rect->right) +
        " " + std::to_string(rect->bottom) + ")";
}

// Leaves Size alone: the surface's constructor works it out from the format and the dimensions.
D3DSURFACE_DESC SurfaceDesc(D3DFORMAT format, uint32_t usage, D3DPOOL pool, uint32_t width, uint32_t height)
{
    D3DSURFACE_DESC desc;
    desc.Format = format;
    desc.Usage = usage;
    desc.Pool = pool;
    desc.Width = width;
    desc.Height = height;
    return desc;
}

// The end of a call that hands out an object: the scripted answer was taken
// first (a refused call uses it up too), invalid arguments are refused before
// a scripted failure, and *out gets the object only on success.
template <class T, class Make> HRESULT HandOut(HRESULT answer, T** out, bool valid, Make make)
{
    // Both refusals return without touching *out, so a caller's pointer keeps the value it had
    // before the call.
    if (!out || !valid)
        return D3DERR_INVALIDCALL;
    if (Failed(answer))
        return answer;
    *out = make();
    return D3D_OK;
}

} // namespace

// What every recorded object has: its name in the log and, for the pool
// that blocks a reset, its place in the script's count.
class CNamed
{
public:
    // Here counted means that the object holds up Reset. It is passed as true only for objects a
    // caller must release first, not for a texture's levels or the device's own surfaces.
    CNamed(const char* kind, std::shared_ptr<SRecordingScript> script, bool counted)
        : m_script(std::move(script)), m_counted(counted)
    {
        m_name = std::string(kind) + "#" + std::to_string(g_nextObject++);
        if (m_counted)
            ++m_script->liveDefaultPoolObjects;
    }
    // Being virtual, it also makes the type polymorphic, as RecordedName's dynamic_cast to CNamed
    // requires. The count goes down with the object itself, not with the first Release, so a
    // forgotten reference keeps Reset failing.
    virtual ~CNamed()
    {
        if (m_counted)
            --m_script->liveDefaultPoolObjects;
    }
    const std::string& GetName() const { return m_name; }
    void SetName(const char* name) { m_name = name; }

protected:
    // Shared ownership: an object released after its provider has gone can still log and lower the
    // count.
    std::shared_ptr<SRecordingScript> m_script;

private:
    std::string m_name;
    bool m_counted;
};

// --- resources ------------------------------------------------------------------------------

class CRecordingSurface : public IDirect3DSurface8, public CNamed
{
public:
    CRecordingSurface(std::shared_ptr<SRecordingScript> script, const D3DSURFACE_DESC& desc, bool counted)
        : CNamed("surface", std::move(script), counted), m_desc(desc)
    {
        // LevelSize fills m_pitch too. The memory starts as zeros, so a test that reads a new
        // surface gets the same bytes each time.
        m_desc.Size = LevelSize(desc.Format, desc.Width, desc.Height, &m_pitch);
        m_pixels.assign(m_desc.Size, 0);
    }

    D3DPOOL GetPool() override { return m_desc.Pool; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override
    {
        if (!desc)
            return D3DERR_INVALIDCALL;
        *desc = m_desc;
        return D3D_OK;
    }
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t) override
    {
        // One lock at a time, as the flag does not count: a second lock is refused until
        // UnlockRect, and an unlock without a lock is refused as well.
        if (!locked || m_locked)
            return D3DERR_INVALIDCALL;
        uint32_t offset = 0;
        if (rect) {
            // The signs are checked first, because a negative edge cast to unsigned would become a
            // huge number. An empty rect, with left equal to right, passes.
            if (rect->left < 0 || rect->top < 0 || uint32_t(rect->right) > m_desc.Width ||
                uint32_t(rect->bottom) > m_desc.Height || rect->left > rect->right || rect->top > rect->bottom)
                return D3DERR_INVALIDCALL;
            // With a pitch of 256 and four bytes a pixel, the rect (8 2 16 4) starts at 2 * 256 +
            // 8 * 4 = 544. The pitch handed out stays that of the whole surface.
            offset = uint32_t(rect->top) * uint32_t(m_pitch) + uint32_t(rect->left) * BytesPerPixel(m_desc.Format);
        }
        locked->Pitch = m_pitch;
        locked->pBits = m_pixels.data() + offset;
        m_locked = true;
        return D3D_OK;
    }
    HRESULT UnlockRect() override
    {
        if (!m_locked)
            return D3DERR_INVALIDCALL;
        m_locked = false;
        return D3D_OK;
    }

    const D3DSURFACE_DESC& Desc() const { return m_desc; }
    // The bytes for the device's Clear and CopyRects, which write without a lock and do not look
    // at the lock flag.
    std::vector<uint8_t>& Pixels() { return m_pixels; }
    int32_t Pitch() const { return m_pitch; }

private:
    D3DSURFACE_DESC m_desc;
    int32_t m_pitch = 0;
    std::vector<uint8_t> m_pixels;
    bool m_locked = false;
};

class CRecordingTexture : public IDirect3DTexture8, public CNamed
{
public:
    // The script is copied into the base class and not moved, since the levels made in the body
    // need it too.
    CRecordingTexture(std::shared_ptr<SRecordingScript> script, uint32_t width, uint32_t height, uint32_t levels,
                      uint32_t usage, D3DFORMAT format, D3DPOOL pool)
        : CNamed("texture", script, pool == D3DPOOL_DEFAULT), m_pool(pool)
    {
        // Each level halves the one above and stops at one pixel: for 64x16, level 5 is 2x1, as 16
        // >> 5 would be 0. The count is taken as given, so levels past 1x1 are made as 1x1.
        for (uint32_t i = 0; i < levels; ++i) {
            const D3DSURFACE_DESC desc =
                SurfaceDesc(format, usage, pool, std::max(width >> i, 1u), std::max(height >> i, 1u));
            // Not counted, as the texture already counts once for all its levels. Each level still
            // uses up an object number before it is renamed: after texture#3 with three levels,
            // the next object is #7.
            m_levels.push_back(new CRecordingSurface(script, desc, false));
            m_levels.back()->SetName((GetName() + "." + std::to_string(i)).c_str());
        }
    }
    ~CRecordingTexture() override
    {
        // Gives up only the texture's own references; a level that a caller got from
        // GetSurfaceLevel stays alive until that caller releases it.
        for (CRecordingSurface* level : m_levels)
            level->Release();
    }

    D3DPOOL GetPool() override { return m_pool; }
    uint32_t GetLevelCount() override { return uint32_t(m_levels.size()); }
    HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override
    {
        return level < m_levels.size() ? m_levels[level]->GetDesc(desc) : D3DERR_INVALIDCALL;
    }
    HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface8** surface) override
    {
        if (!surface || level >= m_levels.size())
            return D3DERR_INVALIDCALL;
        // The caller's reference, to be released by the caller. No new surface is made, so locks
        // and pixels are those of the texture's level.
        m_levels[level]->AddRef();
        *surface = m_levels[level];
        return D3D_OK;
    }
    HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) override
    {
        return level < m_levels.size() ? m_levels[level]->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
    }
    HRESULT UnlockRect(uint32_t level) override
    {
        return level < m_levels.size() ? m_levels[level]->UnlockRect() : D3DERR_INVALIDCALL;
    }

private:
    D3DPOOL m_pool;
    std::vector<CRecordingSurface*> m_levels;
};

// The memory, locking and logging that vertex and index buffers share; the interface is the
// parameter, and the derived classes add only the getter in which the two differ. The bytes never
// move, since the vector keeps its length from construction.
template <class TInterface> class CRecordingBuffer : public TInterface, public CNamed
{
public:
    CRecordingBuffer(const char* kind, std::shared_ptr<SRecordingScript> script, uint32_t length, D3DPOOL pool)
        : CNamed(kind, std::move(script), pool == D3DPOOL_DEFAULT), m_pool(pool), m_data(length, 0)
    {}

    D3DPOOL GetPool() override { return m_pool; }
    HRESULT Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) override
    {
        // Logged before the checks, so a refused lock shows up too. The line starts with the
        // buffer's name, as in "vb#3.Lock(", and Calls finds it only when asked for "vb#3.Lock".
        m_script->log.push_back(GetName() + ".Lock(" + Number(offset) + ", " + Number(size) + ", " + Hex(flags) + ")");
        // Subtracting, once offset is known to fit, avoids the overflow of offset + size. In a
        // buffer of 64 bytes, offset 60 with size 8 is refused, as 8 is more than the 4 left. A
        // size of 0 is accepted and gives the pointer at offset.
        if (!data || m_locked || offset > m_data.size() || size > m_data.size() - offset)
            return D3DERR_INVALIDCALL;
        *data = m_data.data() + offset;
        m_locked = true;
        return D3D_OK;
    }
    HRESULT Unlock() override
    {
        m_script->log.push_back(GetName() + ".Unlock()");
        if (!m_locked)
            return D3DERR_INVALIDCALL;
        m_locked = false;
        return D3D_OK;
    }
    uint32_t GetLength() override { return uint32_t(m_data.size()); }
    // For a test to read what was written, without a lock and without a line in the log.
    const std::vector<uint8_t>& Data() const { return m_data; }

private:
    D3DPOOL m_pool;
    std::vector<uint8_t> m_data;
    bool m_locked = false;
};

class CRecordingVertexBuffer : public CRecordingBuffer<IDirect3DVertexBuffer8>
{
public:
    CRecordingVertexBuffer(std::shared_ptr<SRecordingScript> script, uint32_t length, uint32_t fvf, D3DPOOL pool)
        : CRecordingBuffer("vb", std::move(script), length, pool), m_fvf(fvf)
    {}
    uint32_t GetFVF() override { return m_fvf; }

private:
    uint32_t m_fvf;
};

class CRecordingIndexBuffer : public CRecordingBuffer<IDirect3DIndexBuffer8>
{
public:
    CRecordingIndexBuffer(std::shared_ptr<SRecordingScript> script, uint32_t length, D3DFORMAT format, D3DPOOL pool)
        : CRecordingBuffer("ib", std::move(script), length, pool), m_format(format)
    {}
    D3DFORMAT GetFormat() override { return m_format; }

private:
    D3DFORMAT m_format;
};

// Gives the name under which an object appears in the log, so that tests can build the lines they
// expect.
std::string RecordedName(IUnknown8* object)
{
    if (!object)
        return "null";
    // A cast sideways, from the interface to the other base class of the same object. It gives
    // null for an object of another implementation, which is then logged as "object".
    if (auto* named = dynamic_cast<CNamed*>(object))
        return named->GetName();
    return "object";
}

// --- the script -----------------------------------------------------------------------------

SRecordingScript::SRecordingScript()
{
    // A plain device that can render in a window and knows ordinary alpha blending. Each value is
    // only a start: the objects read the script at the time of the call, so a test may change it
    // at any moment.
    caps.Caps2 = D3DCAPS2_CANRENDERWINDOWED;
    caps.SrcBlendCaps = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA;
    caps.DestBlendCaps = caps.SrcBlendCaps;
    caps.TextureOpCaps = D3DTEXOPCAPS_MODULATE;
    caps.MaxTextureWidth = 2048;
    caps.MaxTextureHeight = 2048;
    caps.MaxTextureRepeat = 8192;
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 8;
    desktopMode = {1024, 768, 60, D3DFMT_X8R8G8B8};
    modes = {{640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
    // No compressed format is listed, so CheckDeviceFormat answers D3DERR_NOTAVAILABLE for those
    // until a test adds them.
    textureFormats = {D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5};
    std::snprintf(identifier.Description, sizeof(identifier.Description), "Recording device");
    std::snprintf(identifier.Driver, sizeof(identifier.Driver), "recording");
}

// Returns the whole lines of one method, in the order of the calls; empty when there were none.
std::vector<std::string> SRecordingScript::Calls(const std::string& method) const
{
    std::vector<std::string> calls;
    for (const std::string& line : log) {
        // The parenthesis is part of the match: without it, "SetTexture" would also find the lines
        // of SetTextureStageState. A line shorter than the method's name simply compares unequal.
        if (line.compare(0, method.size() + 1, method + "(") == 0)
            calls.push_back(line);
    }
    return calls;
}

// --- the Direct3D object --------------------------------------------------------------------

uint32_t CRecordingDirect3D8::GetAdapterModeCount(uint32_t)
{
    // The adapter is not looked at, here and in EnumAdapterModes: all adapters have the script's
    // modes. Neither call is logged.
    return uint32_t(m_script->modes.size());
}

HRESULT CRecordingDirect3D8::EnumAdapterModes(uint32_t, uint32_t mode, D3DDISPLAYMODE* displayMode)
{
    if (!displayMode || mode >= m_script->modes.size())
        return D3DERR_INVALIDCALL;
    *displayMode = m_script->modes[mode];
    return D3D_OK;
}

HRESULT CRecordingDirect3D8::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* displayMode)
{
    m_script->log.push_back("GetAdapterDisplayMode(" + Number(adapter) + ")");
    if (!displayMode)
        return D3DERR_INVALIDCALL;
    *displayMode = m_script->desktopMode;
    return D3D_OK;
}

HRESULT CRecordingDirect3D8::GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER8* identifier)
{
    m_script->log.push_back("GetAdapterIdentifier(" + Number(adapter) + ", " + Number(flags) + ")");
    if (!identifier)
        return D3DERR_INVALIDCALL;
    *identifier = m_script->identifier;
    return D3D_OK;
}

HRESULT CRecordingDirect3D8::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS8* caps)
{
    m_script->log.push_back("GetDeviceCaps(" + Number(adapter) + ", " + Number(type) + ")");
    if (!caps)
        return D3DERR_INVALIDCALL;
    // On a scripted failure the caller's structure stays as it was, and the result persists: it is
    // a single value, not a queue used up call by call.
    if (Succeeded(m_script->capsResult))
        *caps = m_script->caps;
    return m_script->capsResult;
}

HRESULT CRecordingDirect3D8::CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                               uint32_t usage, D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    m_script->log.push_back("CheckDeviceFormat(" + Number(adapter) + ", " + Number(type) + ", " +
                            Number(adapterFormat) + ", " + Number(usage) + ", " + Number(resourceType) + ", " +
                            Hex(checkFormat) + ")");
    // Only the format asked about decides; adapter, usage and resource type reach the log but do
    // not change the answer.
    return m_script->textureFormats.count(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT CRecordingDirect3D8::CreateDevice(uint32_t adapter, D3DDEVTYPE type, void*, uint32_t behaviorFlags,
                                          D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device)
{
    m_script->log.push_back("CreateDevice(" + Number(adapter) + ", " + Number(type) + ", " + Hex(behaviorFlags) + ")");
    if (!parameters || !device)
        return D3DERR_INVALIDCALL;
    // Reached only with valid arguments, so a refused call leaves the queue as it is, unlike the
    // calls that go through HandOut. A queue of one failure and one D3D_OK makes the first attempt
    // fail and the second succeed; once it is empty, creation succeeds.
    std::deque<HRESULT>& queue = m_script->results["CreateDevice"];
    if (!queue.empty()) {
        const HRESULT result = queue.front();
        queue.pop_front();
        if (Failed(result))
            return result;
    }
    *device = new CRecordingDevice8(m_script, *parameters);
    return D3D_OK;
}

// --- the device -----------------------------------------------------------------------------

CRecordingDevice8::CRecordingDevice8(std::shared_ptr<SRecordingScript> script, const D3DPRESENT_PARAMETERS& parameters)
    : m_script(std::move(script)), m_parameters(parameters)
{
    // Needs the script and the parameters already in place, as the sizes may come from the desktop
    // mode.
    MakeOwnSurfaces();
}

CRecordingDevice8::~CRecordingDevice8()
{
    DropOwnSurfaces();
}

// Makes the back buffer and, if asked for, the depth buffer, and sets both as current targets. It
// overwrites the pointers without releasing them, so Reset must call DropOwnSurfaces first.
void CRecordingDevice8::MakeOwnSurfaces()
{
    D3DSURFACE_DESC desc;
    // An unknown format or a zero size falls back to the desktop's, each on its own: width 0 and
    // height 600 on a 1024x768 desktop give 1024x600. The device's stored parameters keep the
    // zeros.
    desc.Format =
        m_parameters.BackBufferFormat == D3DFMT_UNKNOWN ? m_script->desktopMode.Format : m_parameters.BackBufferFormat;
    desc.Usage = D3DUSAGE_RENDERTARGET;
    desc.Width = m_parameters.BackBufferWidth ? m_parameters.BackBufferWidth : m_script->desktopMode.Width;
    desc.Height = m_parameters.BackBufferHeight ? m_parameters.BackBufferHeight : m_script->desktopMode.Height;
    // Not counted as a default pool object, or the device's own surfaces would block each Reset.
    // Reset looks at their reference counts instead.
    m_backBuffer = new CRecordingSurface(m_script, desc, false);
    m_backBuffer->SetName("backbuffer");
    // Creation and a reset give the whole back buffer as the viewport.
    m_viewport = D3DVIEWPORT8();
    m_viewport.Width = desc.Width;
    m_viewport.Height = desc.Height;
    m_renderTarget = m_backBuffer;
    // A second reference, for the role as current target, so that SetRenderTarget can drop that
    // one while the device keeps the surface.
    m_backBuffer->AddRef();
    if (m_parameters.EnableAutoDepthStencil) {
        // The description is reused, so the depth buffer has the back buffer's resolved width and
        // height.
        desc.Format = m_parameters.AutoDepthStencilFormat;
        desc.Usage = D3DUSAGE_DEPTHSTENCIL;
        m_depth = new CRecordingSurface(m_script, desc, false);
        m_depth->SetName("depth");
        m_depthTarget = m_depth;
        m_depth->AddRef();
    }
}

void CRecordingDevice8::DropOwnSurfaces()
{
    // The current targets may be a caller's surfaces; in that case only the device's reference to
    // them ends here.
    SafeRelease(m_renderTarget);
    SafeRelease(m_depthTarget);
    SafeRelease(m_backBuffer);
    SafeRelease(m_depth);
}

void CRecordingDevice8::Log(const std::string& line)
{
    m_script->log.push_back(line);
}

// Takes the next scripted result for a method, or success when nothing is queued. It removes the
// entry, so each call that gets here uses up one, and callers must ask once per call.
HRESULT CRecordingDevice8::Answer(const char* method)
{
    // Searched with find, so that asking about a method does not add an empty queue to the script.
    auto it = m_script->results.find(method);
    if (it == m_script->results.end() || it->second.empty())
        return D3D_OK;
    const HRESULT result = it->second.front();
    it->second.pop_front();
    return result;
}

HRESULT CRecordingDevice8::TestCooperativeLevel()
{
    HRESULT result = D3D_OK;
    // This call has a queue of its own: a test lists the states of a lost device poll by poll, and
    // after the last entry the device is fine again.
    if (!m_script->cooperativeLevels.empty()) {
        result = m_script->cooperativeLevels.front();
        m_script->cooperativeLevels.pop_front();
    }
    // Logged after the answer is known, since the line carries it. Calls still finds it, as the
    // text up to the parenthesis is unchanged.
    Log("TestCooperativeLevel() : " + Hex(uint32_t(result)));
    return result;
}

uint32_t CRecordingDevice8::GetAvailableTextureMem()
{
    Log("GetAvailableTextureMem()");
    return m_script->availableTextureMem;
}

HRESULT CRecordingDevice8::GetDeviceCaps(D3DCAPS8* caps)
{
    Log("GetDeviceCaps()");
    if (!caps)
        return D3DERR_INVALIDCALL;
    if (Succeeded(m_script->capsResult))
        *caps = m_script->caps;
    return m_script->capsResult;
}

// Follows the rule that callers must release their default pool objects and references to the
// device's surfaces first. On any failure the device keeps its surfaces, parameters and states.
HRESULT CRecordingDevice8::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    // A line reads "Reset(800x600, windowed 1)", with the size as passed in, before any zero is
    // replaced by the desktop's.
    Log("Reset(" +
        (parameters ? Number(parameters->BackBufferWidth) + "x" + Number(parameters->BackBufferHeight) + ", windowed " +
                 Number(uint32_t(parameters->Windowed))
                    : std::string("null")) +
        ")");
    if (!parameters)
        return D3DERR_INVALIDCALL;
    // The device's own surfaces: one reference of the device, one more
    // while they are the current targets.
    const uint32_t ownBack = 1 + (m_renderTarget == m_backBuffer ? 1 : 0);
    const uint32_t ownDepth = 1 + (m_depth && m_depthTarget == m_depth ? 1 : 0);
    // While the back buffer is the render target, two references are the device's own; a third,
    // from GetBackBuffer or GetRenderTarget, refuses the reset. With another target set, one is
    // already the limit.
    const bool held = m_script->liveDefaultPoolObjects > 0 || m_backBuffer->GetReferenceCount() > ownBack ||
        (m_depth && m_depth->GetReferenceCount() > ownDepth);
    if (held)
        return D3DERR_INVALIDCALL;
    // Asked only after the checks, so a reset refused for held objects leaves its scripted result
    // for the next attempt.
    const HRESULT result = Answer("Reset");
    if (Failed(result))
        return result;
    DropOwnSurfaces();
    // Stored before the surfaces are made, since MakeOwnSurfaces reads the new sizes and formats
    // from here.
    m_parameters = *parameters;
    MakeOwnSurfaces();
    // Forgotten states read as 0, and transforms as null, until they are set again, so a test can
    // see whether the code under test restores them after a reset.
    m_renderStates.clear();
    m_stageStates.clear();
    m_transforms.clear();
    return D3D_OK;
}

HRESULT CRecordingDevice8::Present(const RECT* source, const RECT* destination, void*, const void*)
{
    Log("Present(" + Rect(source) + ", " + Rect(destination) + ")");
    return Answer("Present");
}

HRESULT CRecordingDevice8::GetBackBuffer(uint32_t index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface)
{
    Log("GetBackBuffer(" + Number(index) + ", " + Number(type) + ")");
    // There is one back buffer, so only index 0 is valid. The reference added here belongs to the
    // caller and blocks Reset until it is released.
    return HandOut(Answer("GetBackBuffer"), surface, index == 0, [this] {
        m_backBuffer->AddRef();
        return m_backBuffer;
    });
}

HRESULT CRecordingDevice8::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                         D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture)
{
    Log("CreateTexture(" + Number(width) + ", " + Number(height) + ", " + Number(levels) + ", " + Hex(usage) + ", " +
        Hex(format) + ", " + Number(pool) + ")");
    // A level count of 0 is refused here and not taken as a request for a full chain, so callers
    // must name the number of levels.
    return HandOut(Answer("CreateTexture"), texture, width != 0 && height != 0 && levels != 0,
                   [&] { return new CRecordingTexture(m_script, width, height, levels, usage, format, pool); });
}

HRESULT CRecordingDevice8::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                              IDirect3DVertexBuffer8** buffer)
{
    Log("CreateVertexBuffer(" + Number(length) + ", " + Hex(usage) + ", " + Hex(fvf) + ", " + Number(pool) + ")");
    // The usage is only logged; the buffer keeps its length, vertex format and pool.
    return HandOut(Answer("CreateVertexBuffer"), buffer, length != 0,
                   [&] { return new CRecordingVertexBuffer(m_script, length, fvf, pool); });
}

HRESULT CRecordingDevice8::CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                             IDirect3DIndexBuffer8** buffer)
{
    Log("CreateIndexBuffer(" + Number(length) + ", " + Hex(usage) + ", " + Number(format) + ", " + Number(pool) + ")");
    return HandOut(Answer("CreateIndexBuffer"), buffer,
                   length != 0 && (format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32),
                   [&] { return new CRecordingIndexBuffer(m_script, length, format, pool); });
}

HRESULT CRecordingDevice8::CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                                     D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface)
{
    Log("CreateDepthStencilSurface(" + Number(width) + ", " + Number(height) + ", " + Number(format) + ", " +
        Number(multiSample) + ")");
    return HandOut(Answer("CreateDepthStencilSurface"), surface, width != 0 && height != 0, [&] {
        // Always in the default pool and therefore counted: the caller must release it before a
        // reset, even when it is not the current depth target.
        return new CRecordingSurface(m_script,
                                     SurfaceDesc(format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, width, height), true);
    });
}

HRESULT CRecordingDevice8::CreateImageSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                              IDirect3DSurface8** surface)
{
    Log("CreateImageSurface(" + Number(width) + ", " + Number(height) + ", " + Number(format) + ")");
    return HandOut(Answer("CreateImageSurface"), surface, width != 0 && height != 0, [&] {
        // Lies in system memory, so it is not counted and may live through a reset.
        return new CRecordingSurface(m_script, SurfaceDesc(format, 0, D3DPOOL_SYSTEMMEM, width, height), false);
    });
}

// Copies pixels for real between two recorded surfaces of one uncompressed format; there is no
// conversion or scaling. Only the first rect appears in the log.
HRESULT CRecordingDevice8::CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, uint32_t count,
                                     IDirect3DSurface8* destination, const POINT* destinationPoints)
{
    Log("CopyRects(" + RecordedName(source) + ", " + (count ? Rect(sourceRects) : std::string("whole")) + ", " +
        RecordedName(destination) + ")");
    // Taken before the checks, so an invalid call uses up its scripted result too, as in HandOut.
    const HRESULT result = Answer("CopyRects");
    auto* from = dynamic_cast<CRecordingSurface*>(source);
    auto* to = dynamic_cast<CRecordingSurface*>(destination);
    if (!from || !to || from->Desc().Format != to->Desc().Format || IsCompressed(from->Desc().Format))
        return D3DERR_INVALIDCALL;
    if (Failed(result))
        return result;
    const uint32_t pixel = BytesPerPixel(from->Desc().Format);
    // A count of 0 means one copy of the whole source, which still needs one pass through the
    // loop.
    const uint32_t rects = std::max(count, 1u);
    for (uint32_t i = 0; i < rects; ++i) {
        RECT r{0, 0, int32_t(from->Desc().Width), int32_t(from->Desc().Height)};
        if (count && sourceRects)
            r = sourceRects[i];
        // Without points, a rect lands at its own coordinates in the destination.
        const POINT at = destinationPoints ? destinationPoints[i] : POINT{r.left, r.top};
        // For the rect (10 20 30 25) and the point (5, 5), w is 20 and h is 5, so the destination
        // must be at least 25 wide and 10 high.
        const int32_t w = r.right - r.left, h = r.bottom - r.top;
        if (r.left < 0 || r.top < 0 || w < 0 || h < 0 || uint32_t(r.right) > from->Desc().Width ||
            uint32_t(r.bottom) > from->Desc().Height || at.x < 0 || at.y < 0 || uint32_t(at.x + w) > to->Desc().Width ||
            uint32_t(at.y + h) > to->Desc().Height)
            return D3DERR_INVALIDCALL;
        // Row by row, because the two surfaces may differ in pitch. With four bytes a pixel, a
        // width of 20 copies 80 bytes a row.
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(to->Pixels().data() + size_t(at.y + y) * size_t(to->Pitch()) + size_t(at.x) * pixel,
                        from->Pixels().data() + size_t(r.top + y) * size_t(from->Pitch()) + size_t(r.left) * pixel,
                        size_t(w) * pixel);
    }
    // Runs only after a successful copy, when the destination already holds the new pixels, so the
    // hook can inspect or change them.
    if (m_script->onCopyRects)
        m_script->onCopyRects(source, destination);
    return D3D_OK;
}

HRESULT CRecordingDevice8::SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depthStencil)
{
    Log("SetRenderTarget(" + RecordedName(target) + ", " + RecordedName(depthStencil) + ")");
    const HRESULT result = Answer("SetRenderTarget");
    if (Failed(result))
        return result;
    // A null target keeps the current one, whereas a null depth surface below takes the depth
    // buffer away.
    if (target) {
        // The new reference comes before the old one is released: if the same surface is set again
        // and the device holds its last reference, the other order would destroy it.
        target->AddRef();
        SafeRelease(m_renderTarget);
        m_renderTarget = target;
    }
    if (depthStencil)
        depthStencil->AddRef();
    SafeRelease(m_depthTarget);
    m_depthTarget = depthStencil;
    return D3D_OK;
}

HRESULT CRecordingDevice8::GetRenderTarget(IDirect3DSurface8** target)
{
    Log("GetRenderTarget()");
    return HandOut(Answer("GetRenderTarget"), target, true, [this] {
        m_renderTarget->AddRef();
        return m_renderTarget;
    });
}

// Does not use HandOut, as it has an answer more: D3DERR_NOTFOUND when no depth surface is set. It
// also clears the caller's pointer before any failure other than a null argument.
HRESULT CRecordingDevice8::GetDepthStencilSurface(IDirect3DSurface8** surface)
{
    Log("GetDepthStencilSurface()");
    const HRESULT result = Answer("GetDepthStencilSurface");
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (Failed(result))
        return result;
    if (!m_depthTarget)
        return D3DERR_NOTFOUND;
    m_depthTarget->AddRef();
    *surface = m_depthTarget;
    return D3D_OK;
}

// Neither this nor EndScene checks that the two come in pairs; a test sees their order in the log.
HRESULT CRecordingDevice8::BeginScene()
{
    Log("BeginScene()");
    return Answer("BeginScene");
}

HRESULT CRecordingDevice8::EndScene()
{
    Log("EndScene()");
    return Answer("EndScene");
}

HRESULT CRecordingDevice8::Clear(uint32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color, float z,
                                 uint32_t stencil)
{
    Log("Clear(" + Number(count) + ", " + Rect(count ? rects : nullptr) + ", " + Number(flags) + ", " + Hex(color) +
        ", " + Float(z) + ", " + Number(stencil) + ")");
    const HRESULT result = Answer("Clear");
    if (Failed(result))
        return result;
    // Null for a target of another implementation, whose memory is unknown here; the call then
    // succeeds without filling anything.
    auto* target = dynamic_cast<CRecordingSurface*>(m_renderTarget);
    if (!(flags & D3DCLEAR_TARGET) || !target)
        return D3D_OK;
    const uint32_t pixel = BytesPerPixel(target->Desc().Format);
    // A four-byte pixel takes the colour as it is.
    uint32_t value = color;
    // Packs the colour into 5, 6 and 5 bits: 0xFFFF8040 gives 0xF800 for red, 0x0400 for green and
    // 0x0008 for blue, together 0xFC08.
    if (pixel == 2)
        value = (color >> 8 & 0xF800) | (color >> 5 & 0x07E0) | (color >> 3 & 0x001F);
    // Fills the whole target whatever rects were passed; those only show in the log. A pixel size
    // of 0 skips the inner loop.
    for (uint32_t y = 0; y < target->Desc().Height; ++y) {
        uint8_t* row = target->Pixels().data() + size_t(y) * size_t(target->Pitch());
        for (uint32_t x = 0; x < target->Desc().Width && pixel; ++x)
            std::memcpy(row + x * pixel, &value, pixel);
    }
    return D3D_OK;
}

HRESULT CRecordingDevice8::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    // All sixteen values in one line, row by row and separated by spaces, so that a test can
    // compare a matrix as text.
    std::string values;
    if (matrix) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                values += (values.empty() ? "" : " ") + Float(matrix->m[r][c]);
    }
    Log("SetTransform(" + Number(state) + ", " + (matrix ? values : std::string("null")) + ")");
    if (!matrix)
        return D3DERR_INVALIDCALL;
    // Stored before the scripted answer, so GetTransform returns the matrix even when the call
    // reports a failure. A null matrix neither stores anything nor uses up an answer.
    m_transforms[state] = *matrix;
    return Answer("SetTransform");
}

HRESULT CRecordingDevice8::SetViewport(const D3DVIEWPORT8* viewport)
{
    if (!viewport) {
        Log("SetViewport(null)");
        return D3DERR_INVALIDCALL;
    }
    Log("SetViewport(" + Number(viewport->X) + ", " + Number(viewport->Y) + ", " + Number(viewport->Width) + ", " +
        Number(viewport->Height) + ", " + Float(viewport->MinZ) + ", " + Float(viewport->MaxZ) + ")");
    const HRESULT result = Answer("SetViewport");
    // Unlike the states and transforms, the viewport changes only when the call succeeds.
    if (Succeeded(result))
        m_viewport = *viewport;
    return result;
}

HRESULT CRecordingDevice8::SetMaterial(const D3DMATERIAL8* material)
{
    // Of the material only the power is logged, and nothing is kept; a null material leaves the
    // scripted answers alone.
    Log(material ? "SetMaterial(power " + Float(material->Power) + ")" : "SetMaterial(null)");
    return material ? Answer("SetMaterial") : D3DERR_INVALIDCALL;
}

HRESULT CRecordingDevice8::SetLight(uint32_t index, const D3DLIGHT8* light)
{
    Log("SetLight(" + Number(index) + ", " + (light ? "type " + Number(light->Type) : std::string("null")) + ")");
    return light ? Answer("SetLight") : D3DERR_INVALIDCALL;
}

HRESULT CRecordingDevice8::LightEnable(uint32_t index, int32_t enable)
{
    Log("LightEnable(" + Number(index) + ", " + std::to_string(enable) + ")");
    return Answer("LightEnable");
}

HRESULT CRecordingDevice8::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value)
{
    Log("SetRenderState(" + Number(state) + ", " + Number(value) + ")");
    // Kept even if the scripted answer is a failure: GetRenderState shows the value last sent, not
    // the value last accepted.
    m_renderStates[state] = value;
    return Answer("SetRenderState");
}

HRESULT CRecordingDevice8::SetTexture(uint32_t stage, IDirect3DBaseTexture8* texture)
{
    // Only the log remembers the binding: no reference is taken, so a bound texture is destroyed
    // with its last reference elsewhere. Stream and index buffers are treated the same way.
    Log("SetTexture(" + Number(stage) + ", " + RecordedName(texture) + ")");
    return Answer("SetTexture");
}

HRESULT CRecordingDevice8::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value)
{
    Log("SetTextureStageState(" + Number(stage) + ", " + Number(type) + ", " + Number(value) + ")");
    // Stage and type share one key, the stage in the upper half: stage 1 with type 5 becomes
    // 0x0000000100000005. GetTextureStageState must build it in the same way.
    m_stageStates[uint64_t(stage) << 32 | type] = value;
    return Answer("SetTextureStageState");
}

HRESULT CRecordingDevice8::SetVertexShader(uint32_t fvf)
{
    Log("SetVertexShader(" + Hex(fvf) + ")");
    return Answer("SetVertexShader");
}

HRESULT CRecordingDevice8::SetStreamSource(uint32_t stream, IDirect3DVertexBuffer8* buffer, uint32_t stride)
{
    Log("SetStreamSource(" + Number(stream) + ", " + RecordedName(buffer) + ", " + Number(stride) + ")");
    return Answer("SetStreamSource");
}

HRESULT CRecordingDevice8::SetIndices(IDirect3DIndexBuffer8* buffer, uint32_t baseVertex)
{
    Log("SetIndices(" + RecordedName(buffer) + ", " + Number(baseVertex) + ")");
    return Answer("SetIndices");
}

// Nothing is rasterized and the bindings are not checked; the render target keeps its pixels.
HRESULT CRecordingDevice8::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount)
{
    Log("DrawPrimitive(" + Number(type) + ", " + Number(startVertex) + ", " + Number(primitiveCount) + ")");
    return Answer("DrawPrimitive");
}

HRESULT CRecordingDevice8::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, uint32_t minIndex, uint32_t vertexCount,
                                                uint32_t startIndex, uint32_t primitiveCount)
{
    Log("DrawIndexedPrimitive(" + Number(type) + ", " + Number(minIndex) + ", " + Number(vertexCount) + ", " +
        Number(startIndex) + ", " + Number(primitiveCount) + ")");
    return Answer("DrawIndexedPrimitive");
}

HRESULT CRecordingDevice8::SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, IDirect3DSurface8* image)
{
    Log("SetCursorProperties(" + Number(hotSpotX) + ", " + Number(hotSpotY) + ", " + RecordedName(image) + ")");
    return image ? Answer("SetCursorProperties") : D3DERR_INVALIDCALL;
}

void CRecordingDevice8::SetCursorPosition(int32_t x, int32_t y, uint32_t flags)
{
    Log("SetCursorPosition(" + std::to_string(x) + ", " + std::to_string(y) + ", " + Number(flags) + ")");
}

int32_t CRecordingDevice8::ShowCursor(int32_t show)
{
    Log("ShowCursor(" + std::to_string(show) + ")");
    // The return value is the state before this call: after ShowCursor(1), a ShowCursor(0) returns
    // 1.
    const bool previous = m_cursorShown;
    m_cursorShown = show != 0;
    return previous ? 1 : 0;
}

// Reads the state without a line in the log. A state not set since creation or the last reset
// gives 0, not Direct3D's default, and cannot be told from one set to 0.
uint32_t CRecordingDevice8::GetRenderState(D3DRENDERSTATETYPE state) const
{
    auto it = m_renderStates.find(state);
    return it == m_renderStates.end() ? 0 : it->second;
}

uint32_t CRecordingDevice8::GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type) const
{
    auto it = m_stageStates.find(uint64_t(stage) << 32 | type);
    return it == m_stageStates.end() ? 0 : it->second;
}

// The pointer leads into the device's own map, so it must not be used after a Reset, which clears
// the map. Null means not set.
const D3DMATRIX* CRecordingDevice8::GetTransform(D3DTRANSFORMSTATETYPE state) const
{
    auto it = m_transforms.find(state);
    return it == m_transforms.end() ? nullptr : &it->second;
}

// --- the provider ---------------------------------------------------------------------------

namespace {

// The script of the provider in place; layers' entries are plain functions.
std::weak_ptr<SRecordingScript>& CurrentScript()
{
    // Weak, so that it does not keep a script alive by itself: the provider and the objects made
    // from it do that.
    static std::weak_ptr<SRecordingScript> script;
    return script;
}

void* CreateRecordingDirect3D8(uint32_t sdkVersion)
{
    // With no provider in place this gives null, and creation fails just as for a wrong SDK
    // version.
    std::shared_ptr<SRecordingScript> script = CurrentScript().lock();
    if (sdkVersion != D3D_SDK_VERSION || !script)
        return nullptr;
    // Cast to the interface before it becomes void*: the caller turns the pointer back into an
    // IDirect3D8*, which is only right if it was one.
    return static_cast<IDirect3D8*>(new CRecordingDirect3D8(script));
}

} // namespace

CRecordingProvider::CRecordingProvider() : m_script(std::make_shared<SRecordingScript>())
{
    // The script and the layer are both in place before D3D8Init, so that what it looks up under
    // d3d8.dll is the recording entry.
    CurrentScript() = m_script;
    Platform::SDeviceLayer layer;
    layer.entries.push_back({"Direct3DCreate8", reinterpret_cast<void*>(&CreateRecordingDirect3D8)});
    // The layer that was there is kept, for the destructor to put back.
    m_previous = Platform::ReplaceDeviceLayer("d3d8.dll", std::move(layer));
    m_loaded = CDirectXDrivers::D3D8Init();
}

CRecordingProvider::~CRecordingProvider()
{
    // Only a successful D3D8Init is matched by D3D8Done, and that happens while the recording
    // layer is still in place.
    if (m_loaded)
        CDirectXDrivers::D3D8Done();
    Platform::ReplaceDeviceLayer("d3d8.dll", std::move(m_previous));
    CurrentScript().reset();
}

} // namespace Engine::Graphics::D3D8
