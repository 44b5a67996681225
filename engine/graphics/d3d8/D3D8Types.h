// The records, enumerations and result codes of the Direct3D 8-shaped device
// interface the D3D8 renderer is written against. The names follow the
// renderer's vocabulary and the numbers are the interface's standard values;
// only what the renderer uses is here.
#pragma once

#include <cstdint>

namespace Engine::Graphics::D3D8 {

using HRESULT = int32_t;
using D3DCOLOR = uint32_t; // 0xAARRGGBB

// The sign bit alone decides, so a positive code other than D3D_OK also counts as success.
constexpr bool Succeeded(HRESULT result)
{
    return result >= 0;
}
constexpr bool Failed(HRESULT result)
{
    return result < 0;
}

// The prefix has the top bit set, which makes each result negative and so a failure: 2152 is 0x868
// and gives 0x88760868. Codes must stay below 0x10000 or they would disturb the prefix.
constexpr HRESULT MakeD3DError(uint32_t code)
{
    return HRESULT(0x88760000u | code);
}

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MakeD3DError(2072);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = MakeD3DError(2087);
constexpr HRESULT D3DERR_NOTFOUND = MakeD3DError(2150);
// While this is reported the device cannot be reset yet; D3DERR_DEVICENOTRESET says that Reset may
// now be tried.
constexpr HRESULT D3DERR_DEVICELOST = MakeD3DError(2152);
constexpr HRESULT D3DERR_DEVICENOTRESET = MakeD3DError(2153);
constexpr HRESULT D3DERR_NOTAVAILABLE = MakeD3DError(2154);
constexpr HRESULT D3DERR_INVALIDDEVICE = MakeD3DError(2155);
constexpr HRESULT D3DERR_INVALIDCALL = MakeD3DError(2156);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeD3DError(380);
// A general system code outside the 0x8876 range, so it is written out in full.
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);

constexpr uint32_t D3D_SDK_VERSION = 120;
constexpr uint32_t D3DADAPTER_DEFAULT = 0;
constexpr uint32_t D3DENUM_NO_WHQL_LEVEL = 2;
// D3DXCreateTexture treats this like 0 levels and works out the whole chain.
constexpr uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;

// The first character lands in the lowest byte: 'D', 'X', 'T', '1' gives 0x31545844. Going through
// uint8_t keeps a negative char from spreading its sign into the higher bytes. It is constexpr
// because enumerators below are made with it.
constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// Colour names list the channels from the highest bit down, so A1R5G5B5 keeps alpha in 0x8000. The
// values are sparse and the DXT ones are huge, so they cannot serve as array indices. A new format
// also needs its size in BytesPerPixel or a place in IsCompressed.
enum D3DFORMAT : uint32_t
{
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_D32 = 71,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D16 = 80,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    D3DFMT_DXT1 = MakeFourCC('D', 'X', 'T', '1'),
    // DXT2 and DXT4 share the block layouts of DXT3 and DXT5 but hold colour already multiplied by
    // alpha.
    D3DFMT_DXT2 = MakeFourCC('D', 'X', 'T', '2'),
    D3DFMT_DXT3 = MakeFourCC('D', 'X', 'T', '3'),
    D3DFMT_DXT4 = MakeFourCC('D', 'X', 'T', '4'),
    D3DFMT_DXT5 = MakeFourCC('D', 'X', 'T', '5'),
};

enum D3DDEVTYPE : uint32_t
{
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
    D3DDEVTYPE_SW = 3,
};

enum D3DRESOURCETYPE : uint32_t
{
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

// Resources in the default pool must be released before the device's Reset and made again after
// it; managed ones survive it.
enum D3DPOOL : uint32_t
{
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_SCRATCH = 3,
};

enum D3DMULTISAMPLE_TYPE : uint32_t
{
    D3DMULTISAMPLE_NONE = 0,
};

enum D3DSWAPEFFECT : uint32_t
{
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
    D3DSWAPEFFECT_COPY_VSYNC = 4,
};

enum D3DBACKBUFFER_TYPE : uint32_t
{
    D3DBACKBUFFER_TYPE_MONO = 0,
};

// Draw calls count primitives, not vertices: a quad is 2 primitives either way, but takes 6
// vertices as a list and 4 as a strip or fan.
enum D3DPRIMITIVETYPE : uint32_t
{
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

enum D3DTRANSFORMSTATETYPE : uint32_t
{
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    // Further texture stages follow on from here, so stage 2 is 18.
    D3DTS_TEXTURE0 = 16,
    D3DTS_WORLD = 256,
};

enum D3DRENDERSTATETYPE : uint32_t
{
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_FOGCOLOR = 34,
    D3DRS_FOGTABLEMODE = 35,
    // Render states travel as uint32_t, so fog start, end and density are passed as the bits of a
    // float: 1.0f goes over as 0x3F800000.
    D3DRS_FOGSTART = 36,
    D3DRS_FOGEND = 37,
    D3DRS_FOGDENSITY = 38,
    D3DRS_STENCILENABLE = 52,
    D3DRS_STENCILFAIL = 53,
    D3DRS_STENCILZFAIL = 54,
    D3DRS_STENCILPASS = 55,
    D3DRS_STENCILFUNC = 56,
    D3DRS_STENCILREF = 57,
    D3DRS_STENCILMASK = 58,
    D3DRS_STENCILWRITEMASK = 59,
    // The constant colour that a stage reads through D3DTA_TFACTOR.
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_FOGVERTEXMODE = 140,
    D3DRS_COLORVERTEX = 141,
    D3DRS_LOCALVIEWER = 142,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_DIFFUSEMATERIALSOURCE = 145,
    D3DRS_SPECULARMATERIALSOURCE = 146,
    D3DRS_AMBIENTMATERIALSOURCE = 147,
    D3DRS_EMISSIVEMATERIALSOURCE = 148,
    D3DRS_COLORWRITEENABLE = 168,
};

enum D3DTEXTURESTAGESTATETYPE : uint32_t
{
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    // Holds a coordinate set in the low 16 bits and one of the D3DTSS_TCI values above them.
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
};

// Each operation has a capability bit at 1 << (value - 1): MODULATE is 4 and its D3DTEXOPCAPS bit
// is 0x008, DOTPRODUCT3 is 24 and its bit is 0x800000.
enum D3DTEXTUREOP : uint32_t
{
    // Ends the chain of stages: this stage and those after it do nothing.
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_SUBTRACT = 10,
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
    D3DTOP_BLENDCURRENTALPHA = 16,
    D3DTOP_DOTPRODUCT3 = 24,
};

// Texture arguments.
constexpr uint32_t D3DTA_DIFFUSE = 0;
// The result of the stage before; in stage 0 it is the diffuse colour.
constexpr uint32_t D3DTA_CURRENT = 1;
constexpr uint32_t D3DTA_TEXTURE = 2;
constexpr uint32_t D3DTA_TFACTOR = 3;
constexpr uint32_t D3DTA_SPECULAR = 4;

enum D3DTEXTUREADDRESS : uint32_t
{
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
};

enum D3DTEXTUREFILTERTYPE : uint32_t
{
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
};

// Numbered from 1, with the matching D3DPBLENDCAPS bit at 1 << (value - 1): SRCALPHA is 5 and its
// bit is 0x010. Ordinary transparency pairs SRCALPHA for the source with INVSRCALPHA for the
// destination.
enum D3DBLEND : uint32_t
{
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
};

// Less one, the value is a set of bits for less (1), equal (2) and greater (4): LESSEQUAL is 1 + 2
// + 1 = 4, and ALWAYS is 7 + 1 = 8.
enum D3DCMPFUNC : uint32_t
{
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

// The SAT forms stop at the ends of the range, while INCR and DECR wrap: 255 in an 8-bit stencil
// goes to 0 with INCR.
enum D3DSTENCILOP : uint32_t
{
    D3DSTENCILOP_KEEP = 1,
    D3DSTENCILOP_ZERO = 2,
    D3DSTENCILOP_REPLACE = 3,
    D3DSTENCILOP_INCRSAT = 4,
    D3DSTENCILOP_DECRSAT = 5,
    D3DSTENCILOP_INVERT = 6,
    D3DSTENCILOP_INCR = 7,
    D3DSTENCILOP_DECR = 8,
};

// Names the winding that is dropped, not the one that is drawn. No culling is 1, not 0.
enum D3DCULL : uint32_t
{
    D3DCULL_NONE = 1,
    D3DCULL_CW = 2,
    D3DCULL_CCW = 3,
};

enum D3DSHADEMODE : uint32_t
{
    D3DSHADE_FLAT = 1,
    D3DSHADE_GOURAUD = 2,
};

enum D3DFOGMODE : uint32_t
{
    D3DFOG_NONE = 0,
    D3DFOG_EXP = 1,
    D3DFOG_EXP2 = 2,
    D3DFOG_LINEAR = 3,
};

// COLOR1 is the vertex's diffuse colour and COLOR2 its specular one.
enum D3DMATERIALCOLORSOURCE : uint32_t
{
    D3DMCS_MATERIAL = 0,
    D3DMCS_COLOR1 = 1,
    D3DMCS_COLOR2 = 2,
};

enum D3DTEXTURETRANSFORMFLAGS : uint32_t
{
    D3DTTFF_DISABLE = 0,
    D3DTTFF_COUNT1 = 1,
    D3DTTFF_COUNT2 = 2,
    D3DTTFF_COUNT3 = 3,
    D3DTTFF_COUNT4 = 4,
};

constexpr uint32_t D3DTSS_TCI_PASSTHRU = 0;
// Combined with a coordinate set by or: 0x10001 generates coordinates from the normal and uses set
// 1 for its wrap mode.
constexpr uint32_t D3DTSS_TCI_CAMERASPACENORMAL = 0x10000;
constexpr uint32_t D3DTSS_TCI_CAMERASPACEPOSITION = 0x20000;
constexpr uint32_t D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000;

enum D3DLIGHTTYPE : uint32_t
{
    D3DLIGHT_POINT = 1,
    D3DLIGHT_SPOT = 2,
    D3DLIGHT_DIRECTIONAL = 3,
};

// Flexible vertex format bits.
constexpr uint32_t D3DFVF_XYZ = 0x002;
// Marks positions already in screen space, which skip the transforms; it replaces D3DFVF_XYZ
// rather than joining it.
constexpr uint32_t D3DFVF_XYZRHW = 0x004;
constexpr uint32_t D3DFVF_NORMAL = 0x010;
constexpr uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr uint32_t D3DFVF_SPECULAR = 0x080;
// These are a count held from bit 8 up, not separate flags: TEX1 | TEX2 equals TEX3. A position, a
// diffuse colour and one coordinate set make 0x142.
constexpr uint32_t D3DFVF_TEX1 = 0x100;
constexpr uint32_t D3DFVF_TEX2 = 0x200;
constexpr uint32_t D3DFVF_TEX3 = 0x300;
constexpr uint32_t D3DFVF_TEX4 = 0x400;

// Resource usage.
constexpr uint32_t D3DUSAGE_RENDERTARGET = 0x1;
constexpr uint32_t D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr uint32_t D3DUSAGE_WRITEONLY = 0x8;
constexpr uint32_t D3DUSAGE_DYNAMIC = 0x200;

// Lock flags.
constexpr uint32_t D3DLOCK_READONLY = 0x10;
constexpr uint32_t D3DLOCK_NOSYSLOCK = 0x800;
// A promise not to touch data that pending draws may still use, so the lock need not wait. DISCARD
// instead gives up the whole old contents.
constexpr uint32_t D3DLOCK_NOOVERWRITE = 0x1000;
constexpr uint32_t D3DLOCK_DISCARD = 0x2000;

// Clear flags.
constexpr uint32_t D3DCLEAR_TARGET = 0x1;
constexpr uint32_t D3DCLEAR_ZBUFFER = 0x2;
constexpr uint32_t D3DCLEAR_STENCIL = 0x4;

// Device creation flags.
constexpr uint32_t D3DCREATE_FPU_PRESERVE = 0x02;
constexpr uint32_t D3DCREATE_MULTITHREADED = 0x04;
constexpr uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;

constexpr uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr uint32_t D3DPRESENT_INTERVAL_ONE = 1;
constexpr uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

// Capability bits.
// The device rasterises in hardware.
constexpr uint32_t D3DDEVCAPS_HWRASTERIZATION = 0x00080000;
// Equal in value to D3DDEVCAPS_HWRASTERIZATION but tested in Caps2, where the other belongs to
// DevCaps.
constexpr uint32_t D3DCAPS2_CANRENDERWINDOWED = 0x00080000;
constexpr uint32_t D3DPBLENDCAPS_ZERO = 0x001;
constexpr uint32_t D3DPBLENDCAPS_ONE = 0x002;
constexpr uint32_t D3DPBLENDCAPS_SRCCOLOR = 0x004;
constexpr uint32_t D3DPBLENDCAPS_INVSRCCOLOR = 0x008;
constexpr uint32_t D3DPBLENDCAPS_SRCALPHA = 0x010;
constexpr uint32_t D3DPBLENDCAPS_INVSRCALPHA = 0x020;
constexpr uint32_t D3DPBLENDCAPS_DESTALPHA = 0x040;
constexpr uint32_t D3DPBLENDCAPS_INVDESTALPHA = 0x080;
constexpr uint32_t D3DPBLENDCAPS_DESTCOLOR = 0x100;
constexpr uint32_t D3DPBLENDCAPS_INVDESTCOLOR = 0x200;
constexpr uint32_t D3DPBLENDCAPS_SRCALPHASAT = 0x400;
constexpr uint32_t D3DTEXOPCAPS_SELECTARG1 = 0x002;
constexpr uint32_t D3DTEXOPCAPS_SELECTARG2 = 0x004;
constexpr uint32_t D3DTEXOPCAPS_MODULATE = 0x008;
constexpr uint32_t D3DTEXOPCAPS_MODULATE2X = 0x010;
constexpr uint32_t D3DTEXOPCAPS_MODULATE4X = 0x020;
constexpr uint32_t D3DTEXOPCAPS_ADD = 0x040;
constexpr uint32_t D3DTEXOPCAPS_ADDSIGNED = 0x080;
constexpr uint32_t D3DTEXOPCAPS_SUBTRACT = 0x200;
constexpr uint32_t D3DTEXOPCAPS_BLENDDIFFUSEALPHA = 0x800;
constexpr uint32_t D3DTEXOPCAPS_BLENDTEXTUREALPHA = 0x1000;
constexpr uint32_t D3DTEXOPCAPS_BLENDCURRENTALPHA = 0x8000;
constexpr uint32_t D3DTEXOPCAPS_DOTPRODUCT3 = 0x800000;

// Right and bottom are exclusive, so the width is right - left.
struct RECT
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct POINT
{
    int32_t x = 0, y = 0;
};

struct D3DDISPLAYMODE
{
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t RefreshRate = 0;
    D3DFORMAT Format = D3DFMT_UNKNOWN;
};

struct D3DPRESENT_PARAMETERS
{
    uint32_t BackBufferWidth = 0;
    uint32_t BackBufferHeight = 0;
    D3DFORMAT BackBufferFormat = D3DFMT_UNKNOWN;
    uint32_t BackBufferCount = 0;
    D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
    // No enumerator is 0, so the default is not a valid effect and the caller has to choose one.
    D3DSWAPEFFECT SwapEffect = D3DSWAPEFFECT(0);
    void* hDeviceWindow = nullptr;
    int32_t Windowed = 0;
    int32_t EnableAutoDepthStencil = 0;
    D3DFORMAT AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    uint32_t Flags = 0;
    uint32_t FullScreen_RefreshRateInHz = 0;
    uint32_t FullScreen_PresentationInterval = 0;
};

// The capabilities the renderer reads.
struct D3DCAPS8
{
    D3DDEVTYPE DeviceType = D3DDEVTYPE_HAL;
    uint32_t AdapterOrdinal = 0;
    uint32_t Caps = 0;
    uint32_t Caps2 = 0;
    uint32_t DevCaps = 0;
    uint32_t RasterCaps = 0;
    uint32_t SrcBlendCaps = 0;
    uint32_t DestBlendCaps = 0;
    uint32_t TextureCaps = 0;
    uint32_t MaxTextureWidth = 0;
    uint32_t MaxTextureHeight = 0;
    uint32_t MaxTextureRepeat = 0;
    uint32_t TextureOpCaps = 0;
    uint32_t MaxTextureBlendStages = 0;
    uint32_t MaxSimultaneousTextures = 0;
};

struct D3DADAPTER_IDENTIFIER8
{
    char Driver[512] = {};
    char Description[512] = {};
    // Low and high halves of one 64-bit version; the high part decides first in a comparison.
    uint32_t DriverVersionLowPart = 0;
    uint32_t DriverVersionHighPart = 0;
    uint32_t VendorId = 0;
    uint32_t DeviceId = 0;
    uint32_t SubSysId = 0;
    uint32_t Revision = 0;
    uint8_t DeviceIdentifier[16] = {};
    uint32_t WHQLLevel = 0;
};

struct D3DSURFACE_DESC
{
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    D3DRESOURCETYPE Type = D3DRTYPE_SURFACE;
    uint32_t Usage = 0;
    D3DPOOL Pool = D3DPOOL_DEFAULT;
    uint32_t Size = 0;
    D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
    uint32_t Width = 0;
    uint32_t Height = 0;
};

struct D3DLOCKED_RECT
{
    // Bytes from one row to the next, which may exceed the row's pixels; for DXT formats a row is
    // a row of blocks. Step by this rather than by a computed width.
    int32_t Pitch = 0;
    void* pBits = nullptr;
};

struct D3DVIEWPORT8
{
    uint32_t X = 0, Y = 0, Width = 0, Height = 0;
    float MinZ = 0, MaxZ = 1;
};

// Indexed by row, then column. With row vectors a translation sits in row 3, where the projection
// helpers put their depth offset. The default is all zeros, not the identity, and those helpers
// rely on it to clear the cells they do not set.
struct D3DMATRIX
{
    float m[4][4] = {};
};

struct D3DCOLORVALUE
{
    float r = 0, g = 0, b = 0, a = 0;
};

struct D3DVECTOR
{
    float x = 0, y = 0, z = 0;
};

struct D3DLIGHT8
{
    D3DLIGHTTYPE Type = D3DLIGHT_POINT;
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DVECTOR Position;
    D3DVECTOR Direction;
    float Range = 0;
    float Falloff = 0;
    float Attenuation0 = 0, Attenuation1 = 0, Attenuation2 = 0;
    // Inner and outer cone angles in radians, used by spot lights only.
    float Theta = 0, Phi = 0;
};

struct D3DMATERIAL8
{
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power = 0;
};

// Bytes per pixel of an uncompressed format; 0 for the others.
uint32_t BytesPerPixel(D3DFORMAT format);
// True for the five DXT formats; check it before using BytesPerPixel, which gives 0 for them.
bool IsCompressed(D3DFORMAT format);
// Bytes of one level of the format's size (block rows for compressed ones).
uint32_t LevelSize(D3DFORMAT format, uint32_t width, uint32_t height, int32_t* pitch = nullptr);

} // namespace Engine::Graphics::D3D8
