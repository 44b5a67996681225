// The engine's player profile: the player's name. The game derives its
// profile with the progress it keeps and writes its fields after the name.
//
// Profiles are shared through ref_ptr: the profile list holds one reference
// per entry, so a profile taken out of the list lives on for whoever still
// holds it and is freed with the last reference, never leaked or left
// dangling.
#pragma once

#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>

namespace Engine {

class CArchive;

class CStdGamePlayerProfile : public CReferenced
{
public:
    CStdGamePlayerProfile() = default;
    ~CStdGamePlayerProfile() override = default;

    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }

    // Writes or reads the name; a derived profile calls this first and then
    // handles its own fields. The version is the config file's.
    virtual void Serialize(CArchive& archive, uint32_t version);

private:
    CString m_name;
};

} // namespace Engine
