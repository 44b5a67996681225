// Subsystem start-up and release, in the fixed order the rest of the engine
// relies on: keyboard, mouse, touch screen, accelerometer, sound, network,
// controls, builder; released in the reverse dependency order.
#include "engine/app/Application.h"

#include "engine/controls/ControlsManager.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/platform/Environment.h"
#include "engine/platform/InstanceLock.h"

#include <cstdlib>
#include <string>

namespace Engine {

namespace {

// Subsystems a test wants to see fail to start: ENGINE_TEST_FAIL_SUBSYSTEMS
// holds a mask (e.g. "0x10"), so that start-up failure paths run for real.
uint32_t SubsystemsToFail()
{
    const std::string value = Platform::GetEnvironment("ENGINE_TEST_FAIL_SUBSYSTEMS");
    return value.empty() ? 0 : uint32_t(std::strtoul(value.c_str(), nullptr, 0));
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

uint32_t CApplication::CreateKeyboard(uint32_t requested)
{
    return Subsystem_Keyboard | (requested & (Subsystem_WindowKeyboard | Subsystem_ExclusiveKeyboard));
}

uint32_t CApplication::CreateMouse(uint32_t requested)
{
    return Subsystem_Mouse |
           (requested & (Subsystem_WindowMouse | Subsystem_ExclusiveMouse | Subsystem_SystemCursorPositions));
}

uint32_t CApplication::CreateTouchScreen(uint32_t /*requested*/)
{
    return Subsystem_TouchScreen;
}

uint32_t CApplication::CreateAccelerometer(uint32_t /*requested*/)
{
    return Subsystem_Accelerometer;
}

uint32_t CApplication::CreateSound(uint32_t /*requested*/)
{
    return Subsystem_Sound;
}

uint32_t CApplication::CreateInternet(uint32_t /*requested*/)
{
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
    m_networkStarted = false;
}

} // namespace Engine
