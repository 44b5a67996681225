// A keyboard event queued for the controls by the application's window calls.
#pragma once

#include <cstdint>

namespace Engine::Controls {

struct CControlKeyEvent
{
    enum EKind : int32_t
    {
        KeyDown = 0,
        KeyUp = 1,
        Character = 2,
        // Not keys: the window lost the focus, or the pointer left it, here.
        // The manager queues them in place of a capture cancel that keys
        // before it must not outrun.
        Deactivation = 3,
        PointerLeft = 4,
    };

    int32_t kind = KeyDown;
    int32_t key = 0; // DirectInput scan code
    char16_t character = 0; // UTF-16 unit, for Character events
    // The modifier flags (MOD_SHIFT, MOD_ALT, MOD_CTRL) as they were at this
    // event; the manager's queue sets them from the keys it was given.
    int32_t flags = 0;
};

} // namespace Engine::Controls
