// The application's profile list: a CStdGamePlayerProfiles whose new
// profiles come from the application's CreatePlayerProfile.
#pragma once

#include "engine/core/ConfigFactory.h"
#include "engine/core/StdGamePlayerProfiles.h"

namespace Engine {

class CPlayerProfiles : public CStdGamePlayerProfiles
{
public:
    // The factory must outlive the list (the application owns both).
    explicit CPlayerProfiles(IConfigFactory& factory) : m_factory(factory) {}

    ref_ptr<CStdGamePlayerProfile> CreateProfile() override { return m_factory.CreatePlayerProfile(); }

private:
    IConfigFactory& m_factory;
};

} // namespace Engine
