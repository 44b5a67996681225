// The "dsound.dll" device layer: the counted device objects its creation
// function hands out, and the loan of a caller's device in place of the
// system one.
#include "engine/platform/AudioDevice.h"
#include "engine/platform/DeviceLayers.h"

#include <SDL.h>

namespace Engine::Platform {

namespace {

// Owns the system device, or only points at a lent one.
class CAudioDeviceObject : public IAudioDeviceObject
{
public:
    // m_device is declared before m_owned, so owned.get() reads the pointer before the move
    // empties the unique_ptr. m_live stays null, and the destructor then has no loan to count
    // down.
    explicit CAudioDeviceObject(std::unique_ptr<IAudioDevice> owned) : m_device(owned.get()), m_owned(std::move(owned))
    {}
    CAudioDeviceObject(IAudioDevice& lent, int* live) : m_device(&lent), m_live(live) { ++*m_live; }
    ~CAudioDeviceObject() override
    {
        if (m_live)
            --*m_live;
    }

    const SAudioFormat& GetOutputFormat() const override { return m_device->GetOutputFormat(); }
    std::unique_ptr<IAudioBuffer> CreateBuffer(const SAudioFormat& format, uint32_t bytes) override
    {
        return m_device->CreateBuffer(format, bytes);
    }
    std::unique_ptr<IAudioBuffer> DuplicateBuffer(IAudioBuffer& original) override
    {
        return m_device->DuplicateBuffer(original);
    }
    // There is one reference per object and no AddRef here, so the first Release destroys it. The
    // object must come from new, as both creation functions do, and may not be touched afterwards.
    uint32_t Release() override
    {
        delete this;
        return 0;
    }

private:
    IAudioDevice* m_device;
    std::unique_ptr<IAudioDevice> m_owned;
    int* m_live = nullptr;
};

// The order matters: the result pointer is checked first, then cleared, so that each later failure
// leaves the caller with null instead of a stale pointer. Only a null deviceId, the default
// device, passes.
uint32_t CheckCreateArguments(const void* deviceId, IAudioDeviceObject** created, void* outer)
{
    if (!created)
        return kDSERR_INVALIDPARAM;
    *created = nullptr;
    if (outer)
        return kDSERR_NOAGGREGATION;
    if (deviceId)
        return kDSERR_NODRIVER;
    return kDS_OK;
}

struct SLoan
{
    IAudioDevice* device = nullptr;
    // Every lent object keeps the address of this count and lowers it when destroyed, so the loan
    // has to outlive them.
    int live = 0;
    SDeviceLayer previous;
};

SLoan* g_loan = nullptr;

uint32_t CreateLentAudioDevice(const void* deviceId, IAudioDeviceObject** created, void* outer)
{
    const uint32_t checked = CheckCreateArguments(deviceId, created, outer);
    if (checked != kDS_OK)
        return checked;
    if (!g_loan)
        return kDSERR_NODRIVER;
    *created = new CAudioDeviceObject(*g_loan->device, &g_loan->live);
    return kDS_OK;
}

} // namespace

uint32_t CreateSystemAudioDevice(const void* deviceId, IAudioDeviceObject** created, void* outer)
{
    const uint32_t checked = CheckCreateArguments(deviceId, created, outer);
    if (checked != kDS_OK)
        return checked;
    // The error text is dropped here, since callers of this entry point only get a result code.
    std::unique_ptr<IAudioDevice> device = OpenSystemAudioDevice(nullptr);
    if (!device)
        return kDSERR_NODRIVER;
    *created = new CAudioDeviceObject(std::move(device));
    return kDS_OK;
}

// Starts the audio subsystem and stops it again without opening a device. SDL counts these calls,
// so a device that is already running keeps its subsystem.
bool IsAudioOutputAvailable()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return true;
}

// The loan is filled in before the layer is replaced, because CreateLentAudioDevice reads g_loan
// as soon as it can be reached.
CAudioDeviceLoan::CAudioDeviceLoan(IAudioDevice& device)
{
    g_loan = new SLoan;
    g_loan->device = &device;
    SDeviceLayer layer;
    layer.entries.push_back({"DirectSoundCreate", reinterpret_cast<void*>(&CreateLentAudioDevice)});
    g_loan->previous = ReplaceDeviceLayer("dsound.dll", std::move(layer));
}

// Teardown runs in reverse: the previous layer goes back first, so no lookup leads to the lent
// entry once g_loan is freed.
CAudioDeviceLoan::~CAudioDeviceLoan()
{
    ReplaceDeviceLayer("dsound.dll", std::move(g_loan->previous));
    delete g_loan;
    g_loan = nullptr;
}

int CAudioDeviceLoan::GetLiveObjects() const
{
    return g_loan ? g_loan->live : 0;
}

} // namespace Engine::Platform
