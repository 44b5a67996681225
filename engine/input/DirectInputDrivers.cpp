/*
 * Opens a keyboard or a mouse on the shared DirectInput object, reads its whole state on demand
 * and turns it into the arrays and deltas the input states take. InitDevice takes one use of the
 * shared object, then creates, configures and acquires the device; DoneDevice gives both back and
 * runs after a failed step, from Done and from the destructor. GetState and Poll both go through
 * ReadDevice, which tries to regain a lost device but still reports that read as failed, so the
 * caller clears its output.
 */
#include "engine/input/DirectInputDrivers.h"

#include "engine/core/DirectXDrivers.h"
#include "engine/core/Log.h"
#include "engine/core/ResultNames.h"
#include "engine/platform/PolledInput.h"

#include <cstring>

namespace Engine::Input::Drivers::DirectInput {

namespace {

using namespace Platform;

// A device that answers "input lost" to every acquire would hold the game
// in the loop for ever: it is given this many tries per read.
constexpr int kMaxReacquires = 64;

} // namespace

CDevice::~CDevice()
{
    DoneDevice();
}

bool CDevice::InitDevice(const CDriverParams& params, bool keyboard)
{
    // Parameters of another driver, or a second Init on an open device, are refused before
    // anything is counted, so a running device stays as it was.
    const auto* own = dynamic_cast<const CParams*>(&params);
    if (!own || m_device)
        return false;
    if (!CDirectXDrivers::DIInit())
        return false;
    // Set only once DIInit has succeeded, so that DoneDevice pairs each successful DIInit with one
    // DIDone.
    m_directInputUser = true;
    CLog& log = CLog::GetInstance();
    IPolledInput* directInput = CDirectXDrivers::GetDirectInput();
    uint32_t result = directInput
        ? directInput->CreateDevice(keyboard ? EPolledDevice::Keyboard : EPolledDevice::Mouse, &m_device)
        : kDIERR_NOTINITIALIZED;
    log.WriteLine(keyboard ? "CreateDevice(GUID_SysKeyboard,...) : %s" : "CreateDevice(GUID_SysMouse,...) : %s",
                  GetHResultName(result));
    if (!Succeeded(result) || !m_device) {
        // Cleared first, so that DoneDevice skips Unacquire and Release and only gives back the
        // shared object.
        m_device = nullptr;
        DoneDevice(); // the DirectInput user this driver counted
        return false;
    }
    const uint32_t format = m_device->SetDataFormat(keyboard ? EPolledFormat::Keyboard : EPolledFormat::Mouse);
    log.WriteLine("SetDataFormat(...) : %s", GetHResultName(format));
    const uint32_t level = (keyboard ? Cooperative_NoWinKey : 0u) | Cooperative_Foreground |
        (own->exclusive ? Cooperative_Exclusive : Cooperative_NonExclusive);
    const uint32_t cooperative = m_device->SetCooperativeLevel(own->window, level);
    log.WriteLine("SetCooperativeLevel(...) : %s", GetHResultName(cooperative));
    // Both results are tested together, after both calls, so a failed format still leaves the
    // cooperative level's line in the log.
    if (!Succeeded(format) || !Succeeded(cooperative)) {
        DoneDevice();
        return false;
    }
    // The result is not needed: with the foreground level this can fail while the window is in the
    // background, and ReadDevice acquires again after a failed read.
    m_device->Acquire();
    return true;
}

void CDevice::DoneDevice()
{
    // The device goes before the use of the object that made it. Each part is guarded by its own
    // member, so a second call, such as the destructor's after Done, does nothing.
    if (m_device) {
        m_device->Unacquire();
        m_device->Release();
        m_device = nullptr;
    }
    if (m_directInputUser) {
        m_directInputUser = false;
        CDirectXDrivers::DIDone();
    }
}

void CDevice::AcquireDevice()
{
    if (m_device)
        m_device->Acquire();
}

void CDevice::UnacquireDevice()
{
    if (m_device)
        m_device->Unacquire();
}

bool CDevice::ReadDevice(void* data, unsigned size)
{
    if (!m_device)
        return false;
    if (Succeeded(m_device->GetDeviceState(size, data)))
        return true;
    // Any answer but "input lost", success or another error, ends the loop. Even a regained device
    // gives false here; its state is read at the next poll.
    for (int tries = 0; tries < kMaxReacquires && m_device->Acquire() == kDIERR_INPUTLOST; ++tries) {}
    return false;
}

bool CKeyboard::GetState(uint8_t keys[256])
{
    uint8_t device[256];
    if (!ReadDevice(device, sizeof device)) {
        std::memset(keys, 0, 256);
        return false;
    }
    // Only bit 7 survives the shift: 0x80 and 0xFF give 1, 0x7F gives 0.
    for (int i = 0; i < 256; ++i)
        keys[i] = device[i] >> 7;
    return true;
}

bool CMouse::Poll(int /*x*/, int /*y*/, int /*clipWidth*/, int /*clipHeight*/, int& dx, int& dy, int& wheel,
                  uint8_t buttons[3])
{
    SPolledMouseState state;
    if (!ReadDevice(&state, sizeof state)) {
        dx = dy = wheel = 0;
        std::memset(buttons, 0, 3);
        return false;
    }
    // The device gives relative movement, so the position and clip size passed in play no part.
    dx = state.x, dy = state.y, wheel = state.z;
    for (int i = 0; i < 3; ++i)
        buttons[i] = state.buttons[i] >> 7;
    return true;
}

} // namespace Engine::Input::Drivers::DirectInput
