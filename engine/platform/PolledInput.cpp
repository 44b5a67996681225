/*
 * Keeps a list of live devices fed by a single SDL event watch. The watch offers every event to
 * each device, an acquired device queues those of its kind, and GetDeviceState takes one frame
 * from that queue into the caller's buffer. Acquire succeeds only after a data format and a window
 * have been set, and reading succeeds only after Acquire. A foreground device that is polled
 * without the focus is marked lost, and must be acquired again once the focus is back. The list
 * has no lock and relies on the main-thread rule.
 */
#include "engine/platform/PolledInput.h"

#include "engine/platform/InputEdgeQueue.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/VideoSubsystem.h"
#include "engine/platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Engine::Platform {

namespace {

class CDevice;

// The live devices, fed by one event watch while any exists: a device
// hands over its events one tick at a time, so that no key or button edge
// between two polls is lost (see InputEdgeQueue.h).
std::vector<CDevice*> g_devices;

int WatchEvents(void* /*unused*/, SDL_Event* event);

class CDevice : public IPolledInputDevice
{
public:
    // The queue has one slot per key code or mouse button, matching the 256-byte and 8-byte arrays
    // that ReadKeyboard and ReadMouse pass to TakeFrame.
    explicit CDevice(EPolledDevice kind)
        : m_kind(kind), m_events(kind == EPolledDevice::Keyboard ? 256 : 8,
                                 kind == EPolledDevice::Keyboard ? CInputEdgeQueue::EMotion::Absolute
                                                                 : CInputEdgeQueue::EMotion::Relative)
    {
        // One watch serves all devices, because WatchEvents walks the list itself; a watch per
        // device would deliver each event several times.
        if (g_devices.empty())
            SDL_AddEventWatch(WatchEvents, nullptr);
        g_devices.push_back(this);
    }

    // What the device sees of an event while it is acquired.
    void OnEvent(const SDL_Event& event)
    {
        // Events outside an acquisition are dropped here; Discard makes up for them at the next
        // Acquire by reading what is held down at that moment.
        if (!m_acquired)
            return;
        if (m_kind == EPolledDevice::Keyboard) {
            if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
                const int code = ScancodeToDirectInputKey(event.key.keysym.scancode);
                if (event.type == SDL_KEYDOWN)
                    m_events.Press(code);
                else
                    m_events.Release(code);
            }
            return;
        }
        switch (event.type) {
        case SDL_MOUSEMOTION:
            m_events.Move(event.motion.xrel, event.motion.yrel);
            break;
        case SDL_MOUSEBUTTONDOWN:
            m_events.Press(MouseButtonIndex(event.button.button));
            break;
        case SDL_MOUSEBUTTONUP:
            m_events.Release(MouseButtonIndex(event.button.button));
            break;
        case SDL_MOUSEWHEEL:
            // SDL negates the wheel values when the direction is flipped, so they are turned back:
            // a notch away from the user gives 120, whether it comes as y = 1 normal or y = -1
            // flipped.
            m_events.Wheel((event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y) * 120);
            break;
        default:
            break;
        }
    }

    uint32_t SetDataFormat(EPolledFormat format) override
    {
        // Passes when both sides are the keyboard or neither is, so a mouse format on a keyboard
        // device is refused.
        if ((format == EPolledFormat::Keyboard) != (m_kind == EPolledDevice::Keyboard))
            return kDIERR_INVALIDPARAM;
        m_formatSet = true;
        return kDI_OK;
    }

    uint32_t SetCooperativeLevel(void* window, uint32_t flags) override
    {
        auto* owner = static_cast<IWindow*>(window);
        const bool exclusive = (flags & Cooperative_Exclusive) != 0;
        const bool foreground = (flags & Cooperative_Foreground) != 0;
        // Exactly one flag of each pair must be set, since with both or neither the two sides
        // compare equal. For example 0x5 (exclusive, foreground) passes, while 0x3 fails on its
        // first pair.
        if (exclusive == ((flags & Cooperative_NonExclusive) != 0) ||
            foreground == ((flags & Cooperative_Background) != 0) || !owner || !owner->GetNativeHandle())
            return kDIERR_INVALIDPARAM;
        // Grab works from m_window and m_exclusive, so changing them during an acquisition could
        // leave the old window grabbed with nothing to release it.
        if (m_acquired)
            return kDIERR_ACQUIRED;
        m_window = static_cast<SDL_Window*>(owner->GetNativeHandle());
        m_exclusive = exclusive;
        m_foreground = foreground;
        return kDI_OK;
    }

    uint32_t Acquire() override
    {
        if (!m_formatSet || !m_window)
            return kDIERR_INVALIDPARAM;
        if (m_foreground && !HasFocus())
            return kDIERR_OTHERAPPHASPRIO;
        // Acquiring an already acquired device keeps its queued events and a pending m_lost; only
        // the grab is renewed.
        if (!m_acquired) {
            m_lost = false;
            // Comes before m_acquired is set: Discard pumps events, and OnEvent must still drop
            // them, or a press would count both in the starting state and in the queue.
            Discard();
            m_acquired = true;
        }
        Grab(true);
        return kDI_OK;
    }

    uint32_t Unacquire() override
    {
        // The result 1 has its top bit clear, so Succeeded accepts it.
        if (!m_acquired)
            return kDI_OK + 1; // DI_NOEFFECT
        m_acquired = false;
        Grab(false);
        return kDI_OK;
    }

    uint32_t GetDeviceState(uint32_t size, void* data) override
    {
        const uint32_t expected = m_kind == EPolledDevice::Keyboard ? 256u : uint32_t(sizeof(SPolledMouseState));
        if (!data || size != expected)
            return kDIERR_INVALIDPARAM;
        if (!m_acquired)
            return kDIERR_NOTACQUIRED;
        // m_acquired stays true here, so each poll without the focus ends in this branch. The
        // first poll after the focus returns reports kDIERR_INPUTLOST below and drops the
        // acquisition; later polls give kDIERR_NOTACQUIRED until Acquire is called.
        if (m_foreground && !HasFocus()) {
            // Nothing is read without the focus; the device is lost.
            m_lost = true;
            Grab(false);
            return kDIERR_NOTACQUIRED;
        }
        if (m_lost) {
            m_lost = false;
            m_acquired = false;
            return kDIERR_INPUTLOST;
        }
        // Renewed at each read because a background device keeps reading without the focus, and
        // its grab has to follow the focus as it goes and comes back.
        Grab(true);
        if (m_kind == EPolledDevice::Keyboard)
            ReadKeyboard(static_cast<uint8_t*>(data));
        else
            ReadMouse(*static_cast<SPolledMouseState*>(data));
        return kDI_OK;
    }

    uint32_t Release() override
    {
        if (--m_references > 0)
            return m_references;
        // Gives back the pointer or keyboard while the window is still known. The device must then
        // leave g_devices before it is deleted, or the watch would call into freed memory.
        Unacquire();
        g_devices.erase(std::remove(g_devices.begin(), g_devices.end(), this), g_devices.end());
        if (g_devices.empty())
            SDL_DelEventWatch(WatchEvents, nullptr);
        delete this;
        return 0;
    }

private:
    static constexpr uint32_t kDIERR_ACQUIRED = 0x800700AAu;

    bool HasFocus() const { return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_INPUT_FOCUS) != 0; }

    // An exclusive device holds the pointer or the keyboard while acquired
    // with the focus.
    void Grab(bool on)
    {
        // A device that is not exclusive never touches the grab, so it cannot undo one held by
        // another device.
        if (!m_exclusive || !m_window)
            return;
        // Switching off always goes through; switching on needs both the acquisition and the
        // focus, so callers may ask for it freely.
        on = on && m_acquired && HasFocus();
        if (m_kind == EPolledDevice::Mouse)
            SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
        else
            SDL_SetWindowKeyboardGrab(m_window, on ? SDL_TRUE : SDL_FALSE);
    }

    // Events that came before the device was acquired are not its own: it
    // starts from the keys and buttons down now.
    void Discard()
    {
        // SDL's key and button state changes only as events are pumped, so without this the state
        // read below could be out of date.
        SDL_PumpEvents();
        uint8_t state[256] = {};
        if (m_kind == EPolledDevice::Keyboard) {
            int count = 0;
            const Uint8* keys = SDL_GetKeyboardState(&count);
            for (int scancode = 0; scancode < count; ++scancode) {
                const int code = ScancodeToDirectInputKey(scancode);
                // Scancodes whose code falls outside the 256 key bytes are left out, which also
                // keeps the write inside state.
                if (keys[scancode] && code >= 0 && code < 256)
                    state[code] = 1;
            }
        } else {
            const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
            for (uint8_t button = SDL_BUTTON_LEFT; button <= SDL_BUTTON_X2; ++button) {
                const int index = MouseButtonIndex(button);
                if (index >= 0 && (buttons & SDL_BUTTON(button)))
                    state[index] = 1;
            }
        }
        m_events.Reset(state);
    }

    // One tick's share of what came since the last read.
    void ReadKeyboard(uint8_t keys[256])
    {
        // Pumping runs the event watch, so whatever has just arrived is in the queue before the
        // frame is taken.
        SDL_PumpEvents();
        m_events.TakeFrame(keys);
        for (int i = 0; i < 256; ++i)
            keys[i] = keys[i] ? 0x80 : 0;
    }

    void ReadMouse(SPolledMouseState& out)
    {
        out = SPolledMouseState();
        SDL_PumpEvents();
        uint8_t buttons[8] = {};
        const CInputEdgeQueue::SFrame frame = m_events.TakeFrame(buttons);
        out.x = frame.x, out.y = frame.y, out.z = frame.wheel;
        for (int i = 0; i < 8; ++i)
            out.buttons[i] = buttons[i] ? 0x80 : 0;
    }

    EPolledDevice m_kind;
    CInputEdgeQueue m_events;
    // Starts at one for the caller of CreateDevice; the device deletes itself when Release brings
    // it to zero.
    uint32_t m_references = 1;
    SDL_Window* m_window = nullptr;
    bool m_formatSet = false, m_exclusive = false, m_foreground = false;
    // m_lost matters only during an acquisition, and a fresh Acquire clears it.
    bool m_acquired = false, m_lost = false;
};

int WatchEvents(void* /*unused*/, SDL_Event* event)
{
    for (CDevice* device : g_devices)
        device->OnEvent(*event);
    // SDL ignores the result of an event watch, so the events still reach the normal queue.
    return 0;
}

class CPolledInput : public IPolledInput
{
public:
    uint32_t CreateDevice(EPolledDevice device, IPolledInputDevice** created) override
    {
        if (!created)
            return kDIERR_INVALIDPARAM;
        *created = new CDevice(device);
        return kDI_OK;
    }

    // The video subsystem started for this object stops with it.
    uint32_t Release() override
    {
        delete this;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return 0;
    }
};

} // namespace

uint32_t CreatePolledInput(void* /*module*/, uint32_t version, IPolledInput** created)
{
    if (!created)
        return kDIERR_INVALIDPARAM;
    *created = nullptr;
    // Tested before the video subsystem is started, so a refused version leaves nothing to stop.
    if (version < 0x0500)
        return 0x8007047Eu; // DIERR_OLDDIRECTINPUTVERSION
    if (!StartVideoSubsystem())
        return kDIERR_NOTINITIALIZED;
    *created = new CPolledInput;
    return kDI_OK;
}

} // namespace Engine::Platform
