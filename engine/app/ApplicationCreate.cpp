// Subsystem start-up and release, in the fixed order the rest of the engine
// relies on: keyboard, mouse, touch screen, accelerometer, sound, network,
// controls, builder; released in the reverse dependency order.
#include "engine/app/Application.h"

#include "engine/controls/ControlsManager.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Network.h"
#include "engine/input/CallbackDrivers.h"
#include "engine/input/DirectInputDrivers.h"
#include "engine/input/InputState.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/graphics/Graphics.h"
#include "engine/platform/Environment.h"
#include "engine/platform/Window.h"
#include "engine/resources/PlaceFile.h"
#include "engine/sound/DriverParams.h"
#include "engine/sound/SoundDriver_NoSound.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/dsound/SoundDriver_DSound.h"
#include "engine/platform/InstanceLock.h"

#include <cstdlib>
#include <string>
#include <utility>

namespace Engine {

namespace {

// Subsystems a test wants to see fail to start: ENGINE_TEST_FAIL_SUBSYSTEMS
// holds a mask (e.g. "0x10"), so that start-up failure paths run for real.
// Test builds only: a player's environment never changes how the game starts.
uint32_t SubsystemsToFail()
{
#ifdef ENGINE_TEST_HOOKS
    const std::string value = Platform::GetEnvironment(Platform::Switch::kTestFailSubsystems);
    return value.empty() ? 0 : uint32_t(std::strtoul(value.c_str(), nullptr, 0));
#else
    return 0;
#endif
}

// Runs one subsystem start inside its own log block when its bit is asked for.
uint32_t StartSubsystem(CApplication& app, uint32_t requested, uint32_t bit, const char* block,
                        uint32_t (CApplication::*start)(uint32_t))
{
    if (!(requested & bit))
        return 0;
    CLogSection section(block);
    if (SubsystemsToFail() & bit)
        return 0;
    return (app.*start)(requested);
}

} // namespace

uint32_t CApplication::OnCreate(uint32_t requested)
{
    uint32_t created = 0;
    {
        CLogSection section("Initializing Standard Application");
        created |= StartSubsystem(*this, requested, Subsystem_Keyboard, "Initializing Keyboard",
                                  &CApplication::CreateKeyboard);
        created |= StartSubsystem(*this, requested, Subsystem_Mouse, "Initializing Mouse", &CApplication::CreateMouse);
        created |= StartSubsystem(*this, requested, Subsystem_TouchScreen, "Initializing Touch Screen",
                                  &CApplication::CreateTouchScreen);
        created |= StartSubsystem(*this, requested, Subsystem_Accelerometer, "Initializing Accelerometer",
                                  &CApplication::CreateAccelerometer);
        created |= StartSubsystem(*this, requested, Subsystem_Sound, "Initializing Sound", &CApplication::CreateSound);
        created |= StartSubsystem(*this, requested, Subsystem_Internet, "Initializing Internet",
                                  &CApplication::CreateInternet);
        created |= StartSubsystem(*this, requested, Subsystem_Controls, "Initializing Controls",
                                  &CApplication::CreateControls);
        created |= StartSubsystem(*this, requested, Subsystem_ControlsBuilder, "Initializing Controls Builder",
                                  &CApplication::CreateControlsBuilder);
        created |= requested & Subsystem_Reserved;
    }
    if (!CheckCreate())
        throw CException("Engine::CApplication::OnCreate() : FAILED");
    m_createdSubsystems = created;
    return created;
}

// A driver whose Init fails is dropped and its state keeps its last values.
template <class TDriver, class TState, class... TArgs> void InstallDriver(TState& state, TArgs&&... args)
{
    auto driver = std::make_unique<TDriver>(std::forward<TArgs>(args)...);
    if (driver->Init(typename TDriver::CParams()))
        state.SetDriver(std::move(driver));
}

// The polled driver of the device when the mask asks for it; null when not
// asked for or its Init failed (the driver is then deleted).
template <class TDriver> std::unique_ptr<TDriver> PolledDriver(bool asked, bool exclusive, void* window)
{
    if (!asked)
        return nullptr;
    auto driver = std::make_unique<TDriver>();
    if (!driver->Init(typename TDriver::CParams(exclusive, window)))
        return nullptr;
    return driver;
}

uint32_t CApplication::CreateKeyboard(uint32_t requested)
{
    Input::CKeyboardState& keyboard = m_input->GetKeyboard();
    if (auto polled = PolledDriver<Input::Drivers::DirectInput::CKeyboard>(
            !(requested & Subsystem_WindowKeyboard), requested & Subsystem_ExclusiveKeyboard, m_input->GetWindow()))
        keyboard.SetDriver(std::move(polled));
    else
        InstallDriver<Input::Drivers::Callback::CKeyboard>(keyboard);
    return Subsystem_Keyboard | (requested & (Subsystem_WindowKeyboard | Subsystem_ExclusiveKeyboard));
}

uint32_t CApplication::CreateMouse(uint32_t requested)
{
    Input::CMouseState& mouse = m_input->GetMouse();
    if (auto polled = PolledDriver<Input::Drivers::DirectInput::CMouse>(
            !(requested & Subsystem_WindowMouse), requested & Subsystem_ExclusiveMouse, m_input->GetWindow())) {
        mouse.SetDriver(std::move(polled));
    } else {
        auto driver = std::make_unique<Input::Drivers::Callback::CMouse>(&mouse);
        // The system cursor relative to the main window once the renderer
        // has one, else on the desktop.
        driver->SetSystemCursorSource([this](int& x, int& y) {
            if (m_graphics && m_graphics->GetWindow())
                return m_graphics->GetWindow()->GetCursorPosition(x, y);
            return Platform::GetDesktopCursorPosition(x, y);
        });
        if (driver->Init(Input::Drivers::Callback::CMouse::CParams()))
            mouse.SetDriver(std::move(driver));
    }
    mouse.SetWindowPositions(!(requested & Subsystem_SystemCursorPositions));
    mouse.SetClipSize(GetLogicalScreenWidth(), GetLogicalScreenHeight());
    return Subsystem_Mouse |
        (requested & (Subsystem_WindowMouse | Subsystem_ExclusiveMouse | Subsystem_SystemCursorPositions));
}

uint32_t CApplication::CreateTouchScreen(uint32_t /*requested*/)
{
    auto driver = std::make_unique<Input::Drivers::Callback::CTouchScreen>();
    driver->Init(Input::Drivers::Callback::CTouchScreen::CParams());
    m_input->GetTouch().SetDriver(std::move(driver));
    return Subsystem_TouchScreen;
}

uint32_t CApplication::CreateAccelerometer(uint32_t /*requested*/)
{
    auto driver = std::make_unique<Input::Drivers::CAccelerometerDriver_NoAccelerometer>();
    driver->Init(Input::Drivers::CAccelerometerDriver_NoAccelerometer::CParams());
    m_input->GetAccelerometer().SetDriver(std::move(driver));
    return Subsystem_Accelerometer;
}

uint32_t CApplication::CreateSound(uint32_t /*requested*/)
{
    // The device driver when the sound device opens, else the silent one.
    Sound::CSoundManager& manager = Sound::CSoundManager::GetInstance();
    std::unique_ptr<Sound::CSoundDriver> driver;
    {
        auto device = std::make_unique<Sound::SoundDriver_DSound::CSoundDriver_DSound>(&manager);
        Sound::SoundDriver_DSound::CSoundDriver_DSound::CParams params;
        // Asked on the sound worker: fades pause while the window is not in front.
        params.m_IsForeground = [this] { return m_soundForeground.load(); };
        if (device->Init(params, 44100, 0))
            driver = std::move(device);
    }
    if (!driver) {
        driver = std::make_unique<Sound::SoundDriver_NoSound::CSoundDriver_NoSound>(&manager);
        if (!driver->Init(Sound::CDriverParams(), 44100, 0))
            return 0;
    }
    manager.SetDriver(driver.get());
    if (!manager.Init()) {
        manager.SetDriver(nullptr);
        return 0;
    }
    m_soundDriver = std::move(driver);
    return Subsystem_Sound;
}

uint32_t CApplication::CreateInternet(uint32_t /*requested*/)
{
    if (!StartNetwork())
        return 0;
    m_networkStarted = true;
    return Subsystem_Internet;
}

uint32_t CApplication::CreateControls(uint32_t /*requested*/)
{
    auto manager = std::make_unique<Controls::CControlsManager>(m_graphics);
    if (!manager->Init(m_graphics))
        return 0;
    m_controlsManager = std::move(manager);
    return Subsystem_Controls;
}

uint32_t CApplication::CreateControlsBuilder(uint32_t /*requested*/)
{
    m_controlsBuilder = std::make_unique<Controls::CControlsBuilder>(m_controlsManager.get());
    return Subsystem_ControlsBuilder;
}

void CApplication::OnDestroy(bool callBeforeDestroy)
{
    CLogSection section("Destroying Standard Application");
    if (callBeforeDestroy)
        OnBeforeDestroy();
    m_instanceLock.reset();
    m_controlsBuilder.reset();
    m_controlsManager.reset();
    if (m_networkStarted)
        StopNetwork();
    m_networkStarted = false;
    if (m_particleSystem) {
        if (Graphics::CPlaceFileManager* places = m_graphics ? m_graphics->GetPlaceFileManager() : nullptr)
            places->SetEffectsMaker(nullptr);
        m_particleSystem->GetFileManager().DestroyDeviceObjects();
        m_particleSystem.reset();
    }
    StopGraphicsParts();
    Sound::CSoundManager& sound = Sound::CSoundManager::GetInstance();
    if (m_soundDriver) {
        sound.ReleaseSampleManager();
        m_soundDriver->Done();
        sound.SetDriver(nullptr);
        m_soundDriver.reset();
    }
    ReleaseInputDrivers();
    // The pointer's visibility belongs to the window, which goes with it.
    DestroyGraphics();
}

void CApplication::ReleaseInputDrivers()
{
    // Mouse first, then keyboard, accelerometer, touch screen.
    if (auto driver = m_input->GetMouse().TakeDriver())
        driver->Done();
    if (auto driver = m_input->GetKeyboard().TakeDriver())
        driver->Done();
    if (auto driver = m_input->GetAccelerometer().TakeDriver())
        driver->Done();
    if (auto driver = m_input->GetTouch().TakeDriver())
        driver->Done();
}

} // namespace Engine
