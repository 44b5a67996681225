// The message of the engine exception an action throws, for tests that check
// exact failure texts.
#pragma once

#include "engine/core/Exception.h"

#include <functional>
#include <string>

namespace EngineTest {

inline std::string ThrownMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Engine::CException& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

} // namespace EngineTest
