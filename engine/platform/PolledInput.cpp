#include "engine/platform/PolledInput.h"

#include "engine/platform/KeyCodes.h"
#include "engine/platform/VideoSubsystem.h"
#include "engine/platform/Window.h"

#include <SDL.h>

#include <cstring>

namespace Engine::Platform {

namespace {

// Wheel notches between two polls, summed by one event watch while mouse
// devices exist.
int g_wheel = 0;
int g_mouseDevices = 0;

int WatchWheel(void* /*unused*/, SDL_Event* event)
{
    if (event->type == SDL_MOUSEWHEEL)
        g_wheel += (event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event->wheel.y : event->wheel.y) * 120;
    return 0;
}

class CDevice : public IPolledInputDevice
{
public:
    explicit CDevice(EPolledDevice kind) : m_kind(kind)
    {
        if (m_kind == EPolledDevice::Mouse && g_mouseDevices++ == 0)
            SDL_AddEventWatch(WatchWheel, nullptr);
    }

    uint32_t SetDataFormat(EPolledFormat format) override
    {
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
        if (exclusive == ((flags & Cooperative_NonExclusive) != 0) ||
            foreground == ((flags & Cooperative_Background) != 0) || !owner || !owner->GetNativeHandle())
            return kDIERR_INVALIDPARAM;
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
        if (!m_acquired) {
            m_acquired = true;
            m_lost = false;
            Discard();
        }
        Grab(true);
        return kDI_OK;
    }

    uint32_t Unacquire() override
    {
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
        Unacquire();
        if (m_kind == EPolledDevice::Mouse && --g_mouseDevices == 0)
            SDL_DelEventWatch(WatchWheel, nullptr);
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
        if (!m_exclusive || !m_window)
            return;
        on = on && m_acquired && HasFocus();
        if (m_kind == EPolledDevice::Mouse)
            SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
        else
            SDL_SetWindowKeyboardGrab(m_window, on ? SDL_TRUE : SDL_FALSE);
    }

    // Movement that came before the device was acquired is not its own.
    void Discard()
    {
        if (m_kind != EPolledDevice::Mouse)
            return;
        SDL_PumpEvents();
        SDL_GetRelativeMouseState(nullptr, nullptr);
        g_wheel = 0;
    }

    static void ReadKeyboard(uint8_t keys[256])
    {
        std::memset(keys, 0, 256);
        SDL_PumpEvents();
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        for (int scancode = 0; scancode < count; ++scancode) {
            if (!state[scancode])
                continue;
            const int code = ScancodeToDirectInputKey(scancode);
            if (code >= 0 && code < 256)
                keys[code] = 0x80;
        }
    }

    static void ReadMouse(SPolledMouseState& out)
    {
        out = SPolledMouseState();
        SDL_PumpEvents();
        int dx = 0, dy = 0;
        const Uint32 buttons = SDL_GetRelativeMouseState(&dx, &dy);
        out.x = dx, out.y = dy, out.z = g_wheel;
        g_wheel = 0;
        const Uint32 masks[3] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK};
        for (int i = 0; i < 3; ++i)
            out.buttons[i] = (buttons & masks[i]) ? 0x80 : 0;
    }

    EPolledDevice m_kind;
    uint32_t m_references = 1;
    SDL_Window* m_window = nullptr;
    bool m_formatSet = false, m_exclusive = false, m_foreground = false;
    bool m_acquired = false, m_lost = false;
};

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
    if (version < 0x0500)
        return 0x8007047Eu; // DIERR_OLDDIRECTINPUTVERSION
    if (!StartVideoSubsystem())
        return kDIERR_NOTINITIALIZED;
    *created = new CPolledInput;
    return kDI_OK;
}

} // namespace Engine::Platform
