// The ordered list of player profiles kept in the config file, with the
// current profile (one of the list, or none).
//
// The list holds a reference to each profile. Profiles made while reading
// come from CreateProfile, which the application's list supplies.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"
#include "engine/core/StdGamePlayerProfile.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace Engine {

class CArchive;

class CStdGamePlayerProfiles : public CReferenced
{
public:
    CStdGamePlayerProfiles() = default;
    ~CStdGamePlayerProfiles() override = default;
    CStdGamePlayerProfiles(const CStdGamePlayerProfiles&) = delete;
    CStdGamePlayerProfiles& operator=(const CStdGamePlayerProfiles&) = delete;

    // A new empty profile of the application's kind.
    virtual ref_ptr<CStdGamePlayerProfile> CreateProfile() = 0;

    int GetCount() const { return static_cast<int>(m_profiles.size()); }
    // Null when the index is out of range.
    CStdGamePlayerProfile* GetProfile(int index) const;
    CStdGamePlayerProfile* GetCurrentProfile() const { return m_pCurrent; }

    // Position in the list, -1 when absent.
    int GetProfileIndex(const CStdGamePlayerProfile* profile) const;
    // As GetProfileIndex; absent throws "CStdGamePlayerProfiles::
    // GetProfileIndexSafe(...) : FAILED : Can't find profile index (Name = '..')".
    int GetProfileIndexSafe(const CStdGamePlayerProfile* profile) const;

    // Inserts at index; a negative index or one above the count appends.
    // Null, or a profile already in the list, changes nothing.
    void InsertProfile(CStdGamePlayerProfile* profile, int index);
    // Takes the entry out and hands its reference to the caller (null for an
    // index out of range); when it was current, no profile is current.
    ref_ptr<CStdGamePlayerProfile> RemoveProfile(int index);
    void RemoveAll();

    // Null clears; a profile not in the list throws (GetProfileIndexSafe).
    void SetCurrentProfile(CStdGamePlayerProfile* profile);
    // A negative index clears; an index at or above the count throws.
    void SetCurrentProfileIndex(int index);

    // Whether some profile has this name, ignoring the case of a to z; an
    // empty name matches only an empty name.
    bool IsProfileNameUsed(const CString& name) const;

    // The profile-list part of the config body: u32 count, the profiles, then
    // the current index (i32, -1 for none). Reading replaces the list; the
    // stored count is only trusted as far as the bytes left can hold it, and
    // profiles are added one at a time as they are read.
    void Serialize(CArchive& archive, uint32_t version);

private:
    void Store(CArchive& archive, uint32_t version);
    void Load(CArchive& archive, uint32_t version);

    std::vector<ref_ptr<CStdGamePlayerProfile>> m_profiles;
    CStdGamePlayerProfile* m_pCurrent = nullptr; // one of m_profiles, or null
};

} // namespace Engine
