// The polled input device: the keyboard's 256 key bytes and the mouse's
// movement, wheel and buttons read whole at each poll, in the shape of the
// DirectInput objects whose place it takes (results are DirectInput's codes,
// so the log names them). The system implementation follows SDL's key,
// button, motion and wheel events (keys through the scancode table of
// KeyCodes.h) and hands each poll one tick's share of what came since the
// last: no edge is lost between two polls (see InputEdgeQueue.h).
//
// Cooperative levels: foreground devices read nothing while their window
// does not have the focus, and report DIERR_INPUTLOST once when it comes
// back, so their user acquires them again. Exclusive devices hide and
// confine the pointer (relative mouse mode) or grab the keyboard while they
// are acquired and the window has the focus. Main thread only.
#pragma once

#include <cstdint>

namespace Engine::Platform {

// Result codes (DirectInput's values).
constexpr uint32_t kDI_OK = 0x00000000u;
constexpr uint32_t kDIERR_GENERIC = 0x80004005u;
constexpr uint32_t kDIERR_OTHERAPPHASPRIO = 0x80070005u; // E_ACCESSDENIED
constexpr uint32_t kDIERR_NOTACQUIRED = 0x8007000Cu;
constexpr uint32_t kDIERR_INPUTLOST = 0x8007001Eu;
constexpr uint32_t kDIERR_INVALIDPARAM = 0x80070057u;
constexpr uint32_t kDIERR_NOTINITIALIZED = 0x80070015u;

inline bool Succeeded(uint32_t result)
{
    return (result & 0x80000000u) == 0;
}

enum class EPolledDevice
{
    Keyboard, // GUID_SysKeyboard
    Mouse, // GUID_SysMouse
};

enum class EPolledFormat
{
    Keyboard, // 256 key bytes, bit 7 set while the key is down
    Mouse, // SPolledMouseState
};

// Cooperative-level flags (DirectInput's DISCL values).
enum ECooperativeLevel : uint32_t
{
    Cooperative_Exclusive = 0x1,
    Cooperative_NonExclusive = 0x2,
    Cooperative_Foreground = 0x4,
    Cooperative_Background = 0x8,
    Cooperative_NoWinKey = 0x10,
};

// The mouse's 20 bytes: movement since the last poll on three axes (the
// wheel counts 120 per notch, away from the user positive) and eight
// buttons (left, right, middle, ...), bit 7 set while down.
struct SPolledMouseState
{
    int32_t x = 0, y = 0, z = 0;
    uint8_t buttons[8] = {};
};
static_assert(sizeof(SPolledMouseState) == 20, "the mouse's data format is 20 bytes");

class IPolledInputDevice
{
public:
    virtual uint32_t SetDataFormat(EPolledFormat format) = 0;
    // window: the main window (an IWindow) whose focus the level follows.
    virtual uint32_t SetCooperativeLevel(void* window, uint32_t flags) = 0;
    virtual uint32_t Acquire() = 0;
    virtual uint32_t Unacquire() = 0;
    // size: the data format's size in bytes.
    virtual uint32_t GetDeviceState(uint32_t size, void* data) = 0;
    // Drops one reference; the references left.
    virtual uint32_t Release() = 0;

protected:
    virtual ~IPolledInputDevice() = default;
};

class IPolledInput
{
public:
    virtual uint32_t CreateDevice(EPolledDevice device, IPolledInputDevice** created) = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IPolledInput() = default;
};

// The "DirectInputCreateA" entry point of the "dinput.dll" device layer.
using PolledInputCreateFunction = uint32_t (*)(void* module, uint32_t version, IPolledInput** created);
uint32_t CreatePolledInput(void* module, uint32_t version, IPolledInput** created);

} // namespace Engine::Platform
