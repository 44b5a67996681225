// The polled keyboard and mouse drivers: each reads its device whole at
// every poll through the shared DirectInput object (CDirectXDrivers, the
// polled input device of the platform layer) instead of being fed by window
// messages. Chosen by the application's start-up mask; a driver whose Init
// fails is deleted and the window-message driver takes its place.
#pragma once

#include "engine/input/KeyboardDriver.h"
#include "engine/input/MouseDriver.h"

namespace Engine::Platform {
class IPolledInputDevice;
}

namespace Engine::Input::Drivers::DirectInput {

// What the keyboard and the mouse share: the device's life and the
// re-acquire rule after a failed read.
class CDevice
{
public:
    class CParams : public CDriverParams
    {
    public:
        CParams(bool exclusive_, void* window_) : exclusive(exclusive_), window(window_) {}
        bool exclusive;
        void* window; // the main window (the input state's window record)
    };

protected:
    CDevice() = default;
    ~CDevice();
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    bool InitDevice(const CDriverParams& params, bool keyboard);
    void DoneDevice();
    void AcquireDevice();
    void UnacquireDevice();
    // The device's state, or false after a failed read (the device is then
    // acquired again while it answers that the input was lost).
    bool ReadDevice(void* data, unsigned size);

    Platform::IPolledInputDevice* m_device = nullptr;
    bool m_directInputUser = false;
};

class CKeyboard : public CKeyboardDriver, private CDevice
{
public:
    using CParams = CDevice::CParams;

    ~CKeyboard() override = default;
    bool Init(const CDriverParams& params) override { return InitDevice(params, true); }
    void Done() override { DoneDevice(); }
    void Acquire() override { AcquireDevice(); }
    void Unacquire() override { UnacquireDevice(); }
    // 1 for every key whose device byte has bit 7 set; after a failed read
    // all 0 and false.
    bool GetState(uint8_t keys[256]) override;
};

class CMouse : public CMouseDriver, private CDevice
{
public:
    using CParams = CDevice::CParams;

    ~CMouse() override = default;
    bool Init(const CDriverParams& params) override { return InitDevice(params, false); }
    void Done() override { DoneDevice(); }
    void Acquire() override { AcquireDevice(); }
    void Unacquire() override { UnacquireDevice(); }
    // The device's movement and wheel since the last poll and its first
    // three buttons; after a failed read no movement, no buttons and false.
    bool Poll(int x, int y, int clipWidth, int clipHeight, int& dx, int& dy, int& wheel, uint8_t buttons[3]) override;
};

} // namespace Engine::Input::Drivers::DirectInput
