// The translation's Direct3D object and resources; the device is in
// Direct3DDevice8_OGL*.cpp.
#include "engine/graphics/ogl/Direct3D8_OGL.h"

#include "engine/graphics/PixelConversion.h"
#include "engine/graphics/d3d8/D3D8PixelFormats.h"
#include "engine/graphics/ogl/Direct3D8Objects_OGL.h"
#include "engine/graphics/ogl/TextureFormat_OGL.h"
#include "engine/platform/DeviceLayers.h"
#include "engine/platform/DisplayModeSource.h"
#include "engine/platform/GLContext.h"
#include "engine/platform/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Engine::Graphics {

using namespace D3D8;

// Probe runs before the object is handed out, so a caller gets either an object whose m_info
// already holds the driver's answers or null. A wrong SDK version is refused before any window is
// made.
void* Direct3DCreate8_OGL(uint32_t sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    auto* d3d = new CDirect3D8_OGL;
    if (!d3d->Probe()) {
        d3d->Release();
        return nullptr;
    }
    // The pointer leaves untyped, so it is first made the interface's address, which is what a
    // caller casting it back to IDirect3D8 needs.
    return static_cast<IDirect3D8*>(d3d);
}

void RegisterDirect3DLayer_OGL()
{
    // The entry is stored without its type: whoever calls it must cast it back to a function that
    // takes a uint32_t and returns void*.
    Platform::SetDeviceLayerEntry("d3d8.dll", "Direct3DCreate8", reinterpret_cast<void*>(&Direct3DCreate8_OGL));
}

namespace D3D8 {

namespace {

// Only a depth of exactly 16 gives the 16-bit format; every other depth, 24 and 32 alike, is
// reported as X8R8G8B8.
D3DFORMAT DesktopFormat(const Platform::SDisplayMode& mode)
{
    return mode.bitsPerPixel == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
}

} // namespace

// --- the adapter --------------------------------------------------------------------------

void SGLAdapterInfo::Read(const SGLEntryPoints* entryPoints)
{
    // The queries from here on need a current GL context.
    renderer = GLString(GL_RENDERER);
    vendor = GLString(GL_VENDOR);
    version = GLString(GL_VERSION);
    // This has to be read before the first call of Has, which searches this string.
    extensions = GLString(GL_EXTENSIONS);
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    // A query that leaves 0 falls back to 256, so the caps built from this never report a size of
    // zero.
    maxTextureSize = size > 0 ? size : 256;
    GLint units = 1;
    if (Has("GL_ARB_multitexture"))
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    // The device keeps eight texture stages, so a driver that reports 32 units counts as 8;
    // without multitexture the count stays 1.
    textureUnits = std::clamp(int(units), 1, 8);
    int major = 1, minor = 0;
    // Only the leading numbers are read: "2.1 something" gives 2 and 1. A string that does not
    // start with a number leaves 1.0, the most cautious answer.
    std::sscanf(version.c_str(), "%d.%d", &major, &minor);
    // The minor number decides only when the major one is 1: 1.1 fails, 1.2 passes and 2.0 passes
    // through its major number.
    const bool gl12 = major > 1 || minor >= 2;
    // With entry points given, the function itself must have been found as well; with null, the
    // extension names alone decide.
    compression = Has("GL_ARB_texture_compression") && Has("GL_EXT_texture_compression_s3tc") &&
        (!entryPoints || entryPoints->compressedTexImage2D);
    combine = Has("GL_ARB_texture_env_combine") || Has("GL_EXT_texture_env_combine");
    dot3 = Has("GL_ARB_texture_env_dot3");
    // BGRA colour arrays became core in OpenGL 3.2, so a later context may offer them without
    // naming either extension.
    bgraColors =
        Has("GL_EXT_vertex_array_bgra") || Has("GL_ARB_vertex_array_bgra") || major > 3 || (major == 3 && minor >= 2);
    mirroredRepeat = Has("GL_ARB_texture_mirrored_repeat") || major > 1 || minor >= 4;
    stencilWrap = Has("GL_EXT_stencil_wrap");
    generateMipmap = Has("GL_SGIS_generate_mipmap");
    cubeMap = Has("GL_ARB_texture_cube_map");
    // Packed and BGRA uploads are core from 1.2 on.
    if (!gl12)
        compression = false;
}

bool SGLAdapterInfo::Has(const char* extension) const
{
    return HasGLExtension(extensions.c_str(), extension);
}

// Makes a hidden 1x1 window with a context just long enough to fill m_info. Only strings, numbers
// and flags are kept, no GL names, so nothing in m_info depends on this context once it is gone.
bool CDirect3D8_OGL::Probe()
{
    Platform::SWindowPlacement placement;
    placement.width = placement.height = 1;
    placement.decorated = false;
    std::unique_ptr<Platform::IWindow> window =
        Platform::CreateSystemWindow("", placement, Platform::Window_OpenGL | Platform::Window_Hidden);
    if (!window)
        return false;
    // Declared after the window, so it is destroyed before it: the context must not outlive the
    // window it was made on.
    std::unique_ptr<Platform::CGLContext> context = Platform::CGLContext::Create(*window);
    if (!context)
        return false;
    // Loaded before Read, which checks that the compressed upload function was really found.
    const SGLEntryPoints gl = LoadGLEntryPoints(*context, GLString(GL_EXTENSIONS));
    m_info.Read(&gl);
    return true;
}

// The modes are listed anew at each call here and in EnumAdapterModes, so a count holds only while
// the system's list stays the same.
uint32_t CDirect3D8_OGL::GetAdapterModeCount(uint32_t adapter)
{
    return adapter == 0 ? uint32_t(Platform::CreateSystemDisplayModeSource()->GetModes().size()) : 0;
}

HRESULT CDirect3D8_OGL::EnumAdapterModes(uint32_t adapter, uint32_t mode, D3DDISPLAYMODE* displayMode)
{
    const std::vector<Platform::SDisplayMode> modes = Platform::CreateSystemDisplayModeSource()->GetModes();
    // This also catches an index from a count that has since shrunk, before modes[mode] is
    // touched.
    if (adapter != 0 || !displayMode || mode >= modes.size())
        return D3DERR_INVALIDCALL;
    const Platform::SDisplayMode& m = modes[mode];
    *displayMode = {uint32_t(m.width), uint32_t(m.height), uint32_t(m.refreshRate), DesktopFormat(m)};
    return D3D_OK;
}

HRESULT CDirect3D8_OGL::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* displayMode)
{
    Platform::SDisplayMode mode;
    // The tests run left to right, so the desktop mode is asked for only once the arguments are
    // good, and the output stays untouched on failure.
    if (adapter != 0 || !displayMode || !Platform::CreateSystemDisplayModeSource()->GetDesktopMode(mode))
        return D3DERR_INVALIDCALL;
    *displayMode = {uint32_t(mode.width), uint32_t(mode.height), uint32_t(mode.refreshRate), DesktopFormat(mode)};
    return D3D_OK;
}

HRESULT CDirect3D8_OGL::GetAdapterIdentifier(uint32_t adapter, uint32_t, D3DADAPTER_IDENTIFIER8* identifier)
{
    if (adapter != 0 || !identifier)
        return D3DERR_INVALIDCALL;
    *identifier = D3DADAPTER_IDENTIFIER8();
    // A name longer than the field is cut and still ends in a zero; the assignment above has
    // cleared the remaining fields.
    std::snprintf(identifier->Description, sizeof(identifier->Description), "%s", m_info.renderer.c_str());
    std::snprintf(identifier->Driver, sizeof(identifier->Driver), "%s", m_info.vendor.c_str());
    return D3D_OK;
}

void CDirect3D8_OGL::FillCaps(const SGLAdapterInfo& info, D3DCAPS8& caps)
{
    // Everything starts at zero, so a capability not named below is reported as missing.
    caps = D3DCAPS8();
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.Caps2 = D3DCAPS2_CANRENDERWINDOWED;
    caps.DevCaps = D3DDEVCAPS_HWRASTERIZATION;
    const uint32_t blends = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCCOLOR |
        D3DPBLENDCAPS_INVSRCCOLOR | D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA | D3DPBLENDCAPS_DESTALPHA |
        D3DPBLENDCAPS_INVDESTALPHA | D3DPBLENDCAPS_DESTCOLOR | D3DPBLENDCAPS_INVDESTCOLOR;
    // Saturated source alpha is offered as a source factor only, which is the only place the
    // classic GL blend function takes it.
    caps.SrcBlendCaps = blends | D3DPBLENDCAPS_SRCALPHASAT;
    caps.DestBlendCaps = blends;
    // Modulate is the one operation offered without the combiner, as the plain texture environment
    // can do it. The dot product needs both the combiner and its own extension.
    caps.TextureOpCaps = D3DTEXOPCAPS_MODULATE;
    if (info.combine)
        caps.TextureOpCaps |= D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 | D3DTEXOPCAPS_MODULATE2X |
            D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD | D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_SUBTRACT |
            D3DTEXOPCAPS_BLENDDIFFUSEALPHA | D3DTEXOPCAPS_BLENDTEXTUREALPHA | D3DTEXOPCAPS_BLENDCURRENTALPHA |
            (info.dot3 ? D3DTEXOPCAPS_DOTPRODUCT3 : 0);
    caps.MaxTextureWidth = caps.MaxTextureHeight = uint32_t(info.maxTextureSize);
    caps.MaxTextureRepeat = uint32_t(info.maxTextureSize);
    // Each stage is served by one GL texture unit, so both limits are the same number.
    caps.MaxTextureBlendStages = caps.MaxSimultaneousTextures = uint32_t(info.textureUnits);
}

HRESULT CDirect3D8_OGL::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS8* caps)
{
    if (adapter != 0 || type != D3DDEVTYPE_HAL || !caps)
        return D3DERR_INVALIDCALL;
    FillCaps(m_info, *caps);
    return D3D_OK;
}

// A format passes three tests: the engine can describe its pixels, GL has an upload for them, and
// the driver takes compressed data if the format is compressed.
bool CDirect3D8_OGL::IsTextureFormatSupported(const SGLAdapterInfo& info, D3DFORMAT format)
{
    CPixelFormat pixels;
    SGLUpload upload;
    if (!GetPixelFormat(format, pixels) || !FindGLUpload(pixels, upload))
        return false;
    return !upload.compressed || info.compression;
}

HRESULT CDirect3D8_OGL::CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT, uint32_t usage,
                                          D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    // A wrong adapter or device type is a bad call, while a format or resource that cannot be had
    // is a proper question answered with no; callers can tell the two results apart.
    if (adapter != 0 || type != D3DDEVTYPE_HAL)
        return D3DERR_INVALIDCALL;
    if (resourceType != D3DRTYPE_TEXTURE && resourceType != D3DRTYPE_SURFACE)
        return D3DERR_NOTAVAILABLE;
    // Compressed textures can be sampled but not drawn into, so DXT1 may be accepted as a plain
    // texture and is still refused here as a render target.
    if ((usage & D3DUSAGE_RENDERTARGET) && IsCompressed(checkFormat))
        return D3DERR_NOTAVAILABLE;
    return IsTextureFormatSupported(m_info, checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT CDirect3D8_OGL::CreateDevice(uint32_t adapter, D3DDEVTYPE type, void* focusWindow, uint32_t,
                                     D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    // The device window wins over the focus window, which serves only when the first is null. Both
    // arrive as untyped pointers and must really point to a Platform::IWindow, not to a system
    // window handle, since the cast checks nothing.
    auto* window = static_cast<Platform::IWindow*>(parameters && parameters->hDeviceWindow ? parameters->hDeviceWindow
                                                                                           : focusWindow);
    if (adapter != 0 || type != D3DDEVTYPE_HAL || !parameters || !window)
        return D3DERR_INVALIDCALL;
    if (!IsTextureFormatSupported(m_info, parameters->BackBufferFormat) || IsCompressed(parameters->BackBufferFormat))
        return D3DERR_NOTAVAILABLE;
    // The context is made current before the device is built and then passes into the device's
    // ownership. On failure it dies here and the caller's pointer stays null.
    std::unique_ptr<Platform::CGLContext> context = Platform::CGLContext::Create(*window);
    if (!context || !context->MakeCurrent())
        return D3DERR_NOTAVAILABLE;
    *device = new CDevice8_OGL(window, std::move(context), *parameters);
    return D3D_OK;
}

// --- resources ------------------------------------------------------------------------------

CDeviceChild_OGL::CDeviceChild_OGL(CDevice8_OGL* device) : m_device(device)
{
    // The device keeps a list of its children so that it can orphan those that outlive it; a child
    // may also be made without a device.
    if (m_device)
        m_device->Adopt(this);
}

CDeviceChild_OGL::~CDeviceChild_OGL()
{
    // Orphan clears m_device, so a child destroyed after its device does not call into freed
    // memory.
    if (m_device)
        m_device->Forget(this);
}

CSurface8_OGL::CSurface8_OGL(CDevice8_OGL* device, EKind kind, uint32_t width, uint32_t height, D3DFORMAT format,
                             CTexture8_OGL* texture, uint32_t level)
    : CDeviceChild_OGL(device), m_kind(kind), m_width(width), m_height(height), m_format(format), m_texture(texture),
      m_level(level)
{
    // The reference keeps the texture alive while a caller holds only the level's surface, since
    // locks on the surface go through to the texture.
    if (m_texture)
        m_texture->AddRef();
    // Only an image surface owns pixels, zeroed at the start. A texture level uses its texture's
    // memory, and the back buffer and depth surface have none here.
    if (m_kind == Image)
        m_memory.assign(LevelSize(format, width, height), 0);
}

CSurface8_OGL::~CSurface8_OGL()
{
    if (m_texture)
        m_texture->Release();
}

// Only the description changes: m_memory keeps its size, so this suits the kinds of surface that
// hold no pixels of their own.
void CSurface8_OGL::SetSize(uint32_t width, uint32_t height, D3DFORMAT format)
{
    m_width = width;
    m_height = height;
    m_format = format;
}

D3DPOOL CSurface8_OGL::GetPool()
{
    if (m_texture)
        return m_texture->GetPool();
    return m_kind == Image ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
}

HRESULT CSurface8_OGL::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC();
    desc->Format = m_format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Pool = GetPool();
    desc->Width = m_width;
    desc->Height = m_height;
    desc->Size = LevelSize(m_format, m_width, m_height);
    desc->Usage = m_kind == BackBuffer ? D3DUSAGE_RENDERTARGET : m_kind == DepthStencil ? D3DUSAGE_DEPTHSTENCIL : 0;
    return D3D_OK;
}

HRESULT CSurface8_OGL::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags)
{
    // Passing the lock on keeps one lock state per level, whether the level is locked through the
    // texture or through its surface.
    if (m_kind == TextureLevel)
        return m_texture->LockRect(m_level, locked, rect, flags);
    if (m_kind != Image || !locked)
        return D3DERR_INVALIDCALL;
    int32_t pitch = 0;
    LevelSize(m_format, m_width, 1, &pitch);
    size_t offset = 0;
    if (rect) {
        // Right and bottom are exclusive, so a rectangle of the full size passes and an empty one
        // is refused. Compressed formats take no rectangle, as a single pixel in a block has no
        // address.
        if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(m_width) || rect->bottom > int32_t(m_height) ||
            rect->left >= rect->right || rect->top >= rect->bottom || IsCompressed(m_format))
            return D3DERR_INVALIDCALL;
        // With a pitch of 256 and 4 bytes per pixel, left 3 and top 2 give 2 * 256 + 3 * 4 = 524.
        offset = size_t(rect->top) * size_t(pitch) + size_t(rect->left) * BytesPerPixel(m_format);
    }
    locked->Pitch = pitch;
    locked->pBits = m_memory.data() + offset;
    return D3D_OK;
}

HRESULT CSurface8_OGL::UnlockRect()
{
    if (m_kind == TextureLevel)
        return m_texture->UnlockRect(m_level);
    // Image surfaces keep no lock state: their memory stays in place, so an unlock has nothing to
    // do and succeeds even without a lock.
    return m_kind == Image ? D3D_OK : D3DERR_INVALIDCALL;
}

// The device must not be null here, though the base class would allow it, and levels is taken as
// the exact count: zero is not turned into a full chain.
CTexture8_OGL::CTexture8_OGL(CDevice8_OGL* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                             D3DFORMAT format, D3DPOOL pool)
    : CDeviceChild_OGL(device), m_pool(pool), m_usage(usage), m_format(format)
{
    uint32_t w = width, h = height;
    for (uint32_t i = 0; i < levels; ++i) {
        SLevel level{w, h, {}};
        // System-memory levels get their zeroed bytes at once and keep them; other levels stay
        // empty until a lock, and empty memory is how the other methods recognise them.
        if (KeepsMemory() && !IsRenderTarget())
            level.memory.assign(LevelSize(format, w, h), uint8_t(0));
        m_levels.push_back(std::move(level));
        // Each side halves on its own and stops at 1: 8x2 is followed by 4x1, 2x1 and 1x1.
        w = std::max(w / 2, 1u);
        h = std::max(h / 2, 1u);
    }
    glGenTextures(1, &m_name);
    glBindTexture(GL_TEXTURE_2D, m_name);
    // GL otherwise expects a chain down to 1x1 and treats a shorter one as incomplete when a
    // mipmap filter is used.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels) - 1);
    // A render target is drawn into at once; the other levels get their
    // storage with their pixels at the first unlock (storage made before
    // would be made twice), or bare before the texture is first drawn.
    if (IsRenderTarget())
        Complete();
    device->ForgetTexture(nullptr); // the binding changed behind the stages' backs
}

CTexture8_OGL::~CTexture8_OGL()
{
    // The device drops the texture from its stages before the name is deleted. After Orphan both
    // steps are skipped, as the name is already gone.
    if (m_device) {
        m_device->ForgetTexture(this);
        glDeleteTextures(1, &m_name);
    }
}

void CTexture8_OGL::Orphan()
{
    // The name must go while the device, and with it the context, still exists, so this comes
    // before the base class clears m_device. From then on Upload and WritePixels return at once.
    if (m_device)
        glDeleteTextures(1, &m_name);
    m_name = 0;
    CDeviceChild_OGL::Orphan();
}

bool CTexture8_OGL::IsRenderTarget() const
{
    return (m_usage & D3DUSAGE_RENDERTARGET) != 0;
}

uint32_t CTexture8_OGL::GetWidth(uint32_t level) const
{
    return level < m_levels.size() ? m_levels[level].width : 0;
}

uint32_t CTexture8_OGL::GetHeight(uint32_t level) const
{
    return level < m_levels.size() ? m_levels[level].height : 0;
}

void CTexture8_OGL::Complete()
{
    // A locked level is left out because its owner may still be writing; its unlock uploads it.
    for (uint32_t level = 0; level < m_levels.size(); ++level)
        if (!m_levels[level].defined && !m_levels[level].locked)
            Upload(level);
}

const CLevelBytes* CTexture8_OGL::ReadLevel(uint32_t level, CLevelBytes& scratch)
{
    if (level >= m_levels.size() || IsRenderTarget())
        return nullptr;
    // The result points either into the level or at scratch, so it is good only until the level is
    // unlocked or scratch is changed.
    if (!m_levels[level].memory.empty())
        return &m_levels[level].memory;
    return ReadBack(level, scratch) ? &scratch : nullptr;
}

size_t CTexture8_OGL::GetHeldBytes() const
{
    size_t bytes = 0;
    // Capacity is counted instead of size, so memory that a vector still holds after being emptied
    // shows up too.
    for (const SLevel& level : m_levels)
        bytes += level.memory.capacity();
    return bytes;
}

bool CTexture8_OGL::ReadBack(uint32_t level, CLevelBytes& out)
{
    const SLevel& l = m_levels[level];
    // A level never filled holds nothing defined, as on the device.
    out.resize(LevelSize(m_format, l.width, l.height));
    // This succeeds without reading: the bytes are whatever the resized vector contains, not
    // zeros, so whoever locks a fresh level must write it before relying on it.
    if (!l.filled)
        return true;
    CPixelFormat pixels;
    SGLUpload upload;
    if (!m_device || !GetPixelFormat(m_format, pixels) || !FindGLUpload(pixels, upload))
        return false;
    // Saving the texture state puts the old binding back afterwards, so the device need not be
    // told of a change as it is in Upload. Pixel store settings are not part of that state and are
    // restored by hand to GL's default of 4.
    glPushAttrib(GL_TEXTURE_BIT);
    glBindTexture(GL_TEXTURE_2D, m_name);
    // Rows are packed without gaps; the default alignment of 4 would stretch a 6-byte row to 8 and
    // write past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    bool read = true;
    if (upload.compressed) {
        const SGLEntryPoints& gl = m_device->GetEntryPoints();
        if (gl.getCompressedTexImage)
            gl.getCompressedTexImage(GL_TEXTURE_2D, GLint(level), out.data());
        else
            read = false;
    } else {
        glGetTexImage(GL_TEXTURE_2D, GLint(level), GLenum(upload.externalFormat), GLenum(upload.type), out.data());
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPopAttrib();
    return read;
}

HRESULT CTexture8_OGL::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc)
{
    if (level >= m_levels.size() || !desc)
        return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC();
    desc->Format = m_format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->Width = m_levels[level].width;
    desc->Height = m_levels[level].height;
    desc->Size = LevelSize(m_format, desc->Width, desc->Height);
    return D3D_OK;
}

// Each call makes a new surface, which the caller releases; two calls for one level give two
// objects that share the level's memory and lock.
HRESULT CTexture8_OGL::GetSurfaceLevel(uint32_t level, IDirect3DSurface8** surface)
{
    if (level >= m_levels.size() || !surface)
        return D3DERR_INVALIDCALL;
    *surface = new CSurface8_OGL(m_device, CSurface8_OGL::TextureLevel, m_levels[level].width, m_levels[level].height,
                                 m_format, this, level);
    return D3D_OK;
}

// The flags are ignored, so even a lock meant only for reading is uploaded at the unlock. A level
// can be locked once at a time, and a partial lock still brings back the whole level.
HRESULT CTexture8_OGL::LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t)
{
    if (level >= m_levels.size() || !locked || IsRenderTarget() || m_levels[level].locked)
        return D3DERR_INVALIDCALL;
    SLevel& l = m_levels[level];
    int32_t pitch = 0;
    LevelSize(m_format, l.width, 1, &pitch);
    size_t offset = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(l.width) || rect->bottom > int32_t(l.height) ||
            rect->left >= rect->right || rect->top >= rect->bottom || IsCompressed(m_format))
            return D3DERR_INVALIDCALL;
        offset = size_t(rect->top) * size_t(pitch) + size_t(rect->left) * BytesPerPixel(m_format);
    }
    // The caller sees the level as it is: what the driver holds comes back
    // for the time of the lock.
    if (l.memory.empty()) {
        // The bytes are borrowed before the read back, so that its resize can use memory already
        // allocated.
        if (m_device)
            m_device->LendLevelBytes(l.memory);
        // On failure the bytes go back to the device: left in the level, they would pass for its
        // pixels at the next lock.
        if (!ReadBack(level, l.memory)) {
            if (m_device)
                m_device->ReturnLevelBytes(l.memory);
            return D3DERR_INVALIDCALL;
        }
    }
    if (IsCompressed(m_format))
        LevelSize(m_format, l.width, l.height, &pitch); // a row of blocks
    locked->Pitch = pitch;
    locked->pBits = l.memory.data() + offset;
    // Set last, so that no failed lock leaves the level marked as locked.
    l.locked = true;
    return D3D_OK;
}

HRESULT CTexture8_OGL::UnlockRect(uint32_t level)
{
    if (level >= m_levels.size() || !m_levels[level].locked)
        return D3DERR_INVALIDCALL;
    SLevel& l = m_levels[level];
    l.locked = false;
    // The whole level is uploaded whatever rectangle was locked, and this must come before the
    // bytes are given back below.
    Upload(level);
    // The driver has it now: one copy is enough.
    if (!KeepsMemory() && m_device)
        m_device->ReturnLevelBytes(l.memory);
    return D3D_OK;
}

void CTexture8_OGL::Upload(uint32_t level)
{
    if (!m_device || level >= m_levels.size())
        return;
    SLevel& l = m_levels[level];
    CPixelFormat pixels;
    SGLUpload upload;
    if (!GetPixelFormat(m_format, pixels) || !FindGLUpload(pixels, upload))
        return;
    glBindTexture(GL_TEXTURE_2D, m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Without memory GL only makes storage with undefined content. Complete and WritePixels ask
    // for that solely while the level is undefined, since the same call would discard pixels the
    // driver already holds.
    const void* data = l.memory.empty() ? nullptr : l.memory.data();
    if (upload.compressed) {
        const SGLEntryPoints& gl = m_device->GetEntryPoints();
        if (gl.compressedTexImage2D)
            gl.compressedTexImage2D(GL_TEXTURE_2D, GLint(level), GLenum(upload.internalFormat), GLsizei(l.width),
                                    GLsizei(l.height), 0, GLsizei(LevelSize(m_format, l.width, l.height)), data);
    } else {
        glTexImage2D(GL_TEXTURE_2D, GLint(level), upload.internalFormat, GLsizei(l.width), GLsizei(l.height), 0,
                     GLenum(upload.externalFormat), GLenum(upload.type), data);
    }
    l.defined = true;
    // Kept apart from defined: LockRect and ReadLevel read back only levels that were given
    // pixels, not bare storage.
    l.filled = l.filled || data != nullptr;
    // The bind above replaced whatever the device had bound, so its record of bindings no longer
    // holds.
    m_device->ForgetTexture(nullptr);
}

// The rectangle must lie inside the level, which is not checked here, and the source rows must
// follow each other without gaps, width * 4 bytes each.
void CTexture8_OGL::WritePixels(uint32_t level, int x, int y, int width, int height, const uint32_t* pixels)
{
    if (!m_device || level >= m_levels.size() || width <= 0 || height <= 0)
        return;
    SLevel& l = m_levels[level];
    glBindTexture(GL_TEXTURE_2D, m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    m_device->ForgetTexture(nullptr);
    // The driver converts to the target's own format here; a render target has no level memory to
    // keep in step.
    if (IsRenderTarget()) {
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), x, y, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
        return;
    }
    CPixelFormat format;
    SGLUpload upload;
    if (!GetPixelFormat(m_format, format) || !format.IsPlain() || !FindGLUpload(format, upload))
        return;
    // Memory the level holds, because it is locked or in system memory, is changed too, or a later
    // upload of it would undo this write.
    if (!l.memory.empty()) {
        int32_t pitch = 0;
        LevelSize(m_format, l.width, 1, &pitch);
        uint8_t* destination = l.memory.data() + size_t(y) * size_t(pitch) + size_t(x) * BytesPerPixel(m_format);
        // What is left of the level from the first pixel on, given to the conversion as its limit.
        const size_t available = l.memory.size() - size_t(destination - l.memory.data());
        ConvertPixels(width, height, PixelFormatA8R8G8B8, pixels, size_t(width) * size_t(height) * 4, width * 4, format,
                      destination, available, pitch, 0, 0);
    }
    if (l.locked)
        return; // the unlock hands it over
    // If the level has memory, this uploads the new pixels with it and marks the level filled;
    // otherwise it makes bare storage, which the code below still has to fill.
    if (!l.defined)
        Upload(level); // storage to write into
    // Only the rectangle goes to the driver, in the level's own format.
    const int pitch = width * int(BytesPerPixel(m_format));
    // A 5x3 rectangle of 16-bit pixels has a pitch of 10 and takes 30 bytes, hence the alignment
    // of 1 below.
    std::vector<uint8_t> rows(size_t(pitch) * size_t(height));
    ConvertPixels(width, height, PixelFormatA8R8G8B8, pixels, size_t(width) * size_t(height) * 4, width * 4, format,
                  rows.data(), rows.size(), pitch, 0, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A write that covers the whole level skips the zeros, as it would overwrite all of them.
    if (!l.filled && (x != 0 || y != 0 || uint32_t(width) != l.width || uint32_t(height) != l.height)) {
        // Storage given nothing yet holds zeros from now on, as if created so.
        std::vector<uint8_t> zeros(LevelSize(m_format, l.width, l.height), 0);
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(l.width), GLsizei(l.height),
                        GLenum(upload.externalFormat), GLenum(upload.type), zeros.data());
    }
    glTexSubImage2D(GL_TEXTURE_2D, GLint(level), x, y, width, height, GLenum(upload.externalFormat),
                    GLenum(upload.type), rows.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // From now on a lock reads the level back instead of handing out undefined bytes.
    l.filled = true;
}

CVertexBuffer8_OGL::CVertexBuffer8_OGL(CDevice8_OGL* device, uint32_t length, uint32_t, uint32_t fvf, D3DPOOL pool)
    : CDeviceChild_OGL(device), m_bytes(length, 0), m_fvf(fvf), m_pool(pool)
{}

HRESULT CVertexBuffer8_OGL::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t)
{
    // The size is compared with what remains after the offset, because the 32-bit sum of both
    // could wrap: with 100 bytes and offset 60, a size of 50 exceeds the 40 left and is refused.
    // Size 0 asks for no particular length and passes.
    if (!data || offset > m_bytes.size() || (size != 0 && size > m_bytes.size() - offset))
        return D3DERR_INVALIDCALL;
    *data = m_bytes.data() + offset;
    return D3D_OK;
}

CIndexBuffer8_OGL::CIndexBuffer8_OGL(CDevice8_OGL* device, uint32_t length, D3DFORMAT format, D3DPOOL pool)
    : CDeviceChild_OGL(device), m_bytes(length, 0), m_format(format), m_pool(pool)
{}

HRESULT CIndexBuffer8_OGL::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t)
{
    if (!data || offset > m_bytes.size() || (size != 0 && size > m_bytes.size() - offset))
        return D3DERR_INVALIDCALL;
    *data = m_bytes.data() + offset;
    m_locked = true;
    // Any lock discards the quad count, since the flags are not looked at and the caller may
    // change every index.
    m_quadsKnown = false;
    return D3D_OK;
}

HRESULT CIndexBuffer8_OGL::Unlock()
{
    m_locked = false;
    return D3D_OK;
}

uint32_t CIndexBuffer8_OGL::GetQuadPatternQuads() const
{
    if (m_quadsKnown)
        return m_quads;
    uint32_t quads = 0;
    const size_t size = size_t(GetIndexSize());
    // Only whole groups of six are looked at: 32 bytes of 16-bit indices hold two groups of 12,
    // and the last 8 bytes are ignored.
    for (const uint8_t* p = m_bytes.data(); size_t(p - m_bytes.data()) + 6 * size <= m_bytes.size(); p += 6 * size) {
        uint32_t index[6] = {};
        for (size_t i = 0; i < 6; ++i) {
            if (size == 2) {
                uint16_t narrow;
                // Copied instead of read through a cast pointer, which keeps the access free of
                // alignment and aliasing rules.
                std::memcpy(&narrow, p + i * 2, 2);
                index[i] = narrow;
            } else {
                std::memcpy(&index[i], p + i * 4, 4);
            }
        }
        // The second quad must read 4, 6, 7, 4, 5, 6. The first group that differs ends the count,
        // so the result covers an unbroken run from the start of the buffer; with 16-bit indices
        // it cannot pass 16384 quads.
        const uint32_t b = 4 * quads;
        if (index[0] != b || index[1] != b + 2 || index[2] != b + 3 || index[3] != b || index[4] != b + 1 ||
            index[5] != b + 2)
            break;
        ++quads;
    }
    m_quads = quads;
    // While locked the caller may still be writing.
    m_quadsKnown = !m_locked;
    return quads;
}

void CIndexBuffer8_OGL::GetIndexRange(uint32_t first, uint32_t count, uint32_t& smallest, uint32_t& largest) const
{
    // Starting from the opposite extremes lets the first index set both ends: 7, 3, 9 gives 3 and
    // 9.
    smallest = 0xFFFFFFFFu;
    largest = 0;
    const size_t size = size_t(GetIndexSize());
    // Nothing here checks the range against the buffer, so the caller must keep first + count
    // within GetIndexCount.
    const uint8_t* p = m_bytes.data() + size_t(first) * size;
    for (uint32_t i = 0; i < count; ++i, p += size) {
        uint32_t index = 0;
        if (size == 2) {
            uint16_t narrow;
            std::memcpy(&narrow, p, 2);
            index = narrow;
        } else {
            std::memcpy(&index, p, 4);
        }
        smallest = std::min(smallest, index);
        largest = std::max(largest, index);
    }
    // An empty range gives 0 and 0 instead of a smallest index above the largest.
    if (count == 0)
        smallest = 0;
}

} // namespace D3D8

} // namespace Engine::Graphics
