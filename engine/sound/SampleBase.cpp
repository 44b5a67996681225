/*
 * Stores the name and takes over the driver's side from the caller.
 */
#include "engine/sound/SampleBase.h"

#include <utility>

namespace Engine::Sound {

CSampleBase::CSampleBase(const CString& name, std::unique_ptr<CSampleImpl> impl)
    : m_name(name), m_pImpl(std::move(impl))
{}

CSampleBase::~CSampleBase() = default;

} // namespace Engine::Sound
