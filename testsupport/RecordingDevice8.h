// A Direct3D object and device that draw nothing: every call is logged with
// its arguments as one line ("SetRenderState(27, 1)"), and the answers come
// from a script the test fills: caps, the desktop mode, the formats that
// CheckDeviceFormat accepts, results for the next calls of a method, and the
// sequence TestCooperativeLevel reports. Resources hold real memory, so locks
// and copies work. Like the real device, Reset is refused while a
// default-pool resource or a reference to the device's own surfaces is alive.
#pragma once

#include "engine/graphics/d3d8/D3D8Device.h"
#include "engine/platform/DeviceLayers.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Engine::Graphics::D3D8 {

class CRecordingSurface;

struct SRecordingScript
{
    SRecordingScript();

    D3DCAPS8 caps;
    HRESULT capsResult = D3D_OK;
    D3DDISPLAYMODE desktopMode;
    std::vector<D3DDISPLAYMODE> modes;
    // Formats CheckDeviceFormat accepts.
    std::set<uint32_t> textureFormats;
    D3DADAPTER_IDENTIFIER8 identifier;
    uint32_t availableTextureMem = 64u << 20;
    // Answers of TestCooperativeLevel, in order; D3D_OK once used up.
    std::deque<HRESULT> cooperativeLevels;
    // Answers for the next calls of a method by name, in order; D3D_OK
    // once used up.
    std::map<std::string, std::deque<HRESULT>> results;
    // Runs after CopyRects has copied; a test paints what a real device
    // would have drawn.
    std::function<void(IDirect3DSurface8* source, IDirect3DSurface8* destination)> onCopyRects;

    std::vector<std::string> log;

    void FailNext(const std::string& method, HRESULT result, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            results[method].push_back(result);
    }
    // The logged calls of one method, in order.
    std::vector<std::string> Calls(const std::string& method) const;
    // Default-pool resources and extra references to the device's own
    // surfaces that are alive.
    int liveDefaultPoolObjects = 0;
};

// The names objects carry in the log: "texture#1", "surface#2", "vb#3",
// "ib#4", "backbuffer", "depth"; "null" for none.
std::string RecordedName(IUnknown8* object);

class CRecordingDirect3D8 : public IDirect3D8
{
public:
    explicit CRecordingDirect3D8(std::shared_ptr<SRecordingScript> script) : m_script(std::move(script)) {}

    uint32_t GetAdapterModeCount(uint32_t adapter) override;
    HRESULT EnumAdapterModes(uint32_t adapter, uint32_t mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER8* identifier) override;
    HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
    HRESULT CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, void* focusWindow, uint32_t behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override;

private:
    std::shared_ptr<SRecordingScript> m_script;
};

class CRecordingDevice8 : public IDirect3DDevice8
{
public:
    CRecordingDevice8(std::shared_ptr<SRecordingScript> script, const D3DPRESENT_PARAMETERS& parameters);
    ~CRecordingDevice8() override;

    HRESULT TestCooperativeLevel() override;
    uint32_t GetAvailableTextureMem() override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* destination, void* window, const void* dirtyRegion) override;
    HRESULT GetBackBuffer(uint32_t index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
    HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture8** texture) override;
    HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** buffer) override;
    HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** buffer) override;
    HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface) override;
    HRESULT CreateImageSurface(uint32_t width, uint32_t height, D3DFORMAT format, IDirect3DSurface8** surface) override;
    HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, uint32_t count,
                      IDirect3DSurface8* destination, const POINT* destinationPoints) override;
    HRESULT SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depthStencil) override;
    HRESULT GetRenderTarget(IDirect3DSurface8** target) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(uint32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color, float z,
                  uint32_t stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT SetLight(uint32_t index, const D3DLIGHT8* light) override;
    HRESULT LightEnable(uint32_t index, int32_t enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) override;
    HRESULT SetTexture(uint32_t stage, IDirect3DBaseTexture8* texture) override;
    HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) override;
    HRESULT SetVertexShader(uint32_t fvf) override;
    HRESULT SetStreamSource(uint32_t stream, IDirect3DVertexBuffer8* buffer, uint32_t stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, uint32_t baseVertex) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, uint32_t minIndex, uint32_t vertexCount, uint32_t startIndex,
                                 uint32_t primitiveCount) override;
    HRESULT SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, IDirect3DSurface8* image) override;
    void SetCursorPosition(int32_t x, int32_t y, uint32_t flags) override;
    int32_t ShowCursor(int32_t show) override;

    const D3DPRESENT_PARAMETERS& GetParameters() const { return m_parameters; }
    // The last values set, for tests that look at the state rather than the log.
    uint32_t GetRenderState(D3DRENDERSTATETYPE state) const;
    uint32_t GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type) const;
    const D3DMATRIX* GetTransform(D3DTRANSFORMSTATETYPE state) const;
    const D3DVIEWPORT8& GetViewport() const { return m_viewport; }

private:
    HRESULT Answer(const char* method);
    void Log(const std::string& line);
    void MakeOwnSurfaces();
    void DropOwnSurfaces();

    std::shared_ptr<SRecordingScript> m_script;
    D3DPRESENT_PARAMETERS m_parameters;
    CRecordingSurface* m_backBuffer = nullptr;
    CRecordingSurface* m_depth = nullptr;
    IDirect3DSurface8* m_renderTarget = nullptr;
    IDirect3DSurface8* m_depthTarget = nullptr;
    std::map<uint32_t, uint32_t> m_renderStates;
    std::map<uint64_t, uint32_t> m_stageStates;
    std::map<uint32_t, D3DMATRIX> m_transforms;
    D3DVIEWPORT8 m_viewport;
    bool m_cursorShown = false;
};

// A script behind the "d3d8.dll" layer for the life of this object, the
// layer loaded through the loader (one user); the previous layer comes
// back afterwards.
class CRecordingProvider
{
public:
    CRecordingProvider();
    ~CRecordingProvider();
    CRecordingProvider(const CRecordingProvider&) = delete;
    CRecordingProvider& operator=(const CRecordingProvider&) = delete;

    SRecordingScript& Script() { return *m_script; }
    std::shared_ptr<SRecordingScript> GetScript() const { return m_script; }

private:
    std::shared_ptr<SRecordingScript> m_script;
    Platform::SDeviceLayer m_previous;
    bool m_loaded = false;
};

} // namespace Engine::Graphics::D3D8
