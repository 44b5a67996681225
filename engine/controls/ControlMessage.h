// The one record that carries every input and notification event to a
// control, and the operations that send it.
#pragma once

#include <cstdint>

namespace Engine::Controls {

class CBaseControl;
class CTimer;

enum EControlMessageCode : int32_t
{
    CM_DRAG = 1, // any message to a control while its caption or frame drag runs
    CM_COMMAND = 7,
    CM_NOTIFY = 8,
    CM_TIMER = 9,
    CM_CREATE = 10,
    CM_DESTROY = 11,
    CM_CHILDCREATED = 12,
    CM_MOUSEMOVE = 14,
    CM_NCMOUSEMOVE = 15,
    CM_MOUSEENTER = 16,
    CM_MOUSELEAVE = 17,
    CM_LBUTTONDOWN = 18,
    CM_LBUTTONUP = 19,
    CM_RBUTTONDOWN = 20,
    CM_RBUTTONUP = 21,
    CM_MBUTTONDOWN = 22,
    CM_MBUTTONUP = 23,
    CM_NCLBUTTONDOWN = 24,
    CM_NCLBUTTONUP = 25,
    CM_NCRBUTTONDOWN = 26,
    CM_NCRBUTTONUP = 27,
    CM_NCMBUTTONDOWN = 28,
    CM_NCMBUTTONUP = 29,
    CM_KEYDOWN = 31,
    CM_KEYUP = 32,
    CM_CHAR = 33,
    CM_CAPTURERELEASED = 34,
    CM_CAPTUREGAINED = 35,
    CM_CAPTURECANCELLED = 36,
    CM_KILLFOCUS = 37,
    CM_SETFOCUS = 38,
    CM_MENUCANCELLED = 39,
    CM_SETCURSOR = 40,
};

// Modifier flags of input messages.
enum EControlModifier : int32_t
{
    MOD_SHIFT = 1,
    MOD_ALT = 2,
    MOD_CTRL = 4,
};

// Non-client hit-test codes the drag machinery reads.
enum EHitTest : int32_t
{
    HT_CLIENT = 1,
    HT_CAPTION = 2,
    HT_CAPTIONBUTTON1 = 3,
    HT_CAPTIONBUTTON2 = 4,
    HT_CAPTIONBUTTON3 = 5,
    HT_LEFT = 13,
    HT_RIGHT = 14,
    HT_TOP = 15,
    HT_TOPLEFT = 16,
    HT_TOPRIGHT = 17,
    HT_BOTTOM = 18,
    HT_BOTTOMLEFT = 19,
    HT_BOTTOMRIGHT = 20,
};

struct CControlMessage
{
    int32_t code = 0;
    int32_t savedCode = 0; // the real code while a drag redirect delivers it as CM_DRAG
    int32_t x = 0, y = 0; // client-relative for client messages, else window-relative
    char16_t character = 0;
    int32_t key = 0; // DirectInput scan code; 0 for character messages
    int32_t flags = 0; // EControlModifier
    int32_t hit = 0;
    int32_t notifyCode = 0;
    int32_t senderId = 0;
    int32_t commandId = 0;
    int32_t commandParam = 0;
    CTimer* timer = nullptr;
    CBaseControl* control = nullptr; // not owned; meaning per code
    CBaseControl* secondControl = nullptr;
    CBaseControl* target = nullptr; // receiver of a posted message
};

// Delivers the message at once; false for a dead or null target. While the
// target's drag runs the message arrives as CM_DRAG with its own code saved.
bool SendMessage(CBaseControl* target, CControlMessage& message);
bool SendCommandMessage(CBaseControl* target, CBaseControl* sender, int32_t parameter);
bool SendNotifyMessage(CBaseControl* target, CBaseControl* sender, int32_t notifyCode,
                       CBaseControl* secondControl = nullptr);

} // namespace Engine::Controls
