// A scripted polled input device put under "dinput.dll" in place of the
// platform's for the length of a scope: it counts objects, devices and
// acquires, answers reads and acquires from scripts, and hands out the key
// bytes and mouse state a test sets. Main thread only.
#pragma once

#include "engine/platform/DeviceLayers.h"
#include "engine/platform/PolledInput.h"

#include <cstring>
#include <deque>
#include <vector>

namespace EngineTest {

// A test fills in an SInputScript through Script(), and code that then loads "dinput.dll" gets
// Create as its entry point. Create makes a CObject, the object makes CDevices, and these take
// their answers from the script and write their counts back to it. They reach it through one
// static pointer, set for the life of the CScriptedInputLayer, so objects and devices must be
// finished with before the layer goes out of scope.
struct SInputScript
{
    uint32_t createObject = Engine::Platform::kDI_OK;
    uint32_t createDevice = Engine::Platform::kDI_OK;
    uint32_t setFormat = Engine::Platform::kDI_OK;
    uint32_t setLevel = Engine::Platform::kDI_OK;
    std::deque<uint32_t> reads; // results of the next reads; then DI_OK
    std::deque<uint32_t> acquires; // results of the next acquires; then DI_OK

    uint8_t keys[256] = {};
    Engine::Platform::SPolledMouseState mouse;

    // The made counts rise only on success, so after a full shutdown each should equal its
    // released count.
    int objectsMade = 0, objectsReleased = 0;
    int devicesMade = 0, devicesReleased = 0;
    int acquireCalls = 0;
    std::vector<uint32_t> levels; // the cooperative levels asked for
    std::vector<void*> windows; // the windows they were asked on
};

class CScriptedInputLayer
{
public:
    // available: whether the layer loads (false: as without a display).
    explicit CScriptedInputLayer(bool available = true, bool withEntry = true)
    {
        // Set before the layer is installed, because Create and all it makes read the script
        // through this pointer.
        s_script = &m_script;
        Engine::Platform::SDeviceLayer layer;
        layer.available = [available] { return available; };
        if (withEntry)
            layer.entries.push_back({"DirectInputCreateA", reinterpret_cast<void*>(&Create)});
        else
            layer.entries.push_back({"SomethingElse", reinterpret_cast<void*>(&Create)});
        m_previous = Engine::Platform::ReplaceDeviceLayer("dinput.dll", std::move(layer));
    }
    ~CScriptedInputLayer()
    {
        // The earlier layer goes back first, so that no new lookup finds Create once the pointer
        // is null.
        Engine::Platform::ReplaceDeviceLayer("dinput.dll", std::move(m_previous));
        s_script = nullptr;
    }
    CScriptedInputLayer(const CScriptedInputLayer&) = delete;
    CScriptedInputLayer& operator=(const CScriptedInputLayer&) = delete;

    SInputScript& Script() { return m_script; }

private:
    class CDevice : public Engine::Platform::IPolledInputDevice
    {
    public:
        explicit CDevice(bool keyboard) : m_keyboard(keyboard) {}
        uint32_t SetDataFormat(Engine::Platform::EPolledFormat) override { return s_script->setFormat; }
        uint32_t SetCooperativeLevel(void* window, uint32_t flags) override
        {
            // Recorded before the scripted result is returned, so refused requests show up too.
            s_script->levels.push_back(flags);
            s_script->windows.push_back(window);
            return s_script->setLevel;
        }
        uint32_t Acquire() override
        {
            ++s_script->acquireCalls;
            return Next(s_script->acquires);
        }
        uint32_t Unacquire() override { return Engine::Platform::kDI_OK; }
        uint32_t GetDeviceState(uint32_t size, void* data) override
        {
            // Each read uses up one result, whatever its size, and all devices share the queue:
            // with one failure queued, a keyboard read followed by a mouse read fails only the
            // keyboard.
            const uint32_t result = Next(s_script->reads);
            if (Engine::Platform::Succeeded(result)) {
                // Data is copied only when the size suits the kind of device; otherwise the buffer
                // stays as it was, though the result still reports success.
                if (m_keyboard && size == 256)
                    std::memcpy(data, s_script->keys, 256);
                else if (!m_keyboard && size == sizeof(Engine::Platform::SPolledMouseState))
                    std::memcpy(data, &s_script->mouse, size);
            }
            return result;
        }
        uint32_t Release() override
        {
            ++s_script->devicesReleased;
            // There is no reference count: the first Release ends the device, and the pointer must
            // not be used afterwards.
            delete this;
            return 0;
        }

    private:
        bool m_keyboard;
    };

    class CObject : public Engine::Platform::IPolledInput
    {
    public:
        uint32_t CreateDevice(Engine::Platform::EPolledDevice device,
                              Engine::Platform::IPolledInputDevice** created) override
        {
            // A scripted failure returns before anything is counted or created, leaving *created
            // untouched.
            if (!Engine::Platform::Succeeded(s_script->createDevice))
                return s_script->createDevice;
            ++s_script->devicesMade;
            *created = new CDevice(device == Engine::Platform::EPolledDevice::Keyboard);
            return Engine::Platform::kDI_OK;
        }
        uint32_t Release() override
        {
            ++s_script->objectsReleased;
            delete this;
            return 0;
        }
    };

    // Takes the queue by reference and removes what it returns: a queue of A, B answers A, then B,
    // then kDI_OK from there on.
    static uint32_t Next(std::deque<uint32_t>& results)
    {
        if (results.empty())
            return Engine::Platform::kDI_OK;
        const uint32_t result = results.front();
        results.pop_front();
        return result;
    }

    static uint32_t Create(void*, uint32_t, Engine::Platform::IPolledInput** created)
    {
        if (!Engine::Platform::Succeeded(s_script->createObject))
            return s_script->createObject;
        ++s_script->objectsMade;
        *created = new CObject;
        return Engine::Platform::kDI_OK;
    }

    // Static because Create is a plain function with no argument that leads to the layer; hence
    // only one layer may be alive at a time.
    static inline SInputScript* s_script = nullptr;
    SInputScript m_script;
    Engine::Platform::SDeviceLayer m_previous;
};

} // namespace EngineTest
