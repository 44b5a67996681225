/*
 * Keeps the ordered profiles and a plain pointer to the current one, and moves both through the
 * archive. The list owns the references, so every path that removes entries also has to clear a
 * current pointer to them. On disk the current profile is an index: Store looks it up from the
 * pointer, and Load turns it back into one after the profiles have been read.
 */
#include "engine/core/StdGamePlayerProfiles.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/platform/Ascii.h"

namespace Engine {

namespace {

// stricmp in the C locale: only a to z fold.
bool EqualNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const char ca = Platform::ToLowerAscii(*a);
        const char cb = Platform::ToLowerAscii(*b);
        if (ca != cb)
            return false;
        // Both strings end here together. A shorter string already differed at its terminator, so
        // neither is read past its end.
        if (ca == '\0')
            return true;
    }
}

} // namespace

CStdGamePlayerProfile* CStdGamePlayerProfiles::GetProfile(int index) const
{
    return index >= 0 && index < GetCount() ? m_profiles[index].get_raw() : nullptr;
}

int CStdGamePlayerProfiles::GetProfileIndex(const CStdGamePlayerProfile* profile) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_profiles[i].get_raw() == profile)
            return i;
    return -1;
}

int CStdGamePlayerProfiles::GetProfileIndexSafe(const CStdGamePlayerProfile* profile) const
{
    // Null skips the search and fails like an absent profile, with an empty name in the message.
    int index = profile ? GetProfileIndex(profile) : -1;
    if (index < 0)
        throw CException(FormatString(
            "CStdGamePlayerProfiles::GetProfileIndexSafe(...) : FAILED : Can't find profile index (Name = '%s')",
            profile ? profile->GetName().c_str() : ""));
    return index;
}

void CStdGamePlayerProfiles::InsertProfile(CStdGamePlayerProfile* profile, int index)
{
    // Keeping entries unique lets GetProfileIndex give one definite position for a pointer.
    if (!profile || GetProfileIndex(profile) >= 0)
        return;
    // An index equal to the count is valid and appends: with 3 profiles, 3 stays and 4 becomes 3.
    if (index < 0 || index > GetCount())
        index = GetCount();
    m_profiles.insert(m_profiles.begin() + index, ref_ptr<CStdGamePlayerProfile>(profile));
}

ref_ptr<CStdGamePlayerProfile> CStdGamePlayerProfiles::RemoveProfile(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    // This extra reference keeps the profile alive through the erase, for the comparison below and
    // for the caller.
    ref_ptr<CStdGamePlayerProfile> removed = m_profiles[index];
    m_profiles.erase(m_profiles.begin() + index);
    if (m_pCurrent == removed.get_raw())
        m_pCurrent = nullptr;
    return removed;
}

void CStdGamePlayerProfiles::RemoveAll()
{
    m_pCurrent = nullptr;
    m_profiles.clear();
}

void CStdGamePlayerProfiles::SetCurrentProfile(CStdGamePlayerProfile* profile)
{
    // Called only for its throw, before the assignment, so a rejected profile leaves the current
    // one as it was.
    if (profile)
        GetProfileIndexSafe(profile);
    m_pCurrent = profile;
}

void CStdGamePlayerProfiles::SetCurrentProfileIndex(int index)
{
    if (index < 0) {
        m_pCurrent = nullptr;
        return;
    }
    if (index >= GetCount())
        throw CException(FormatString(
            "CStdGamePlayerProfiles::SetCurrentProfileIndex(...) : FAILED : Index %d is out of range (count %d)", index,
            GetCount()));
    m_pCurrent = m_profiles[index].get_raw();
}

bool CStdGamePlayerProfiles::IsProfileNameUsed(const CString& name) const
{
    for (const auto& profile : m_profiles)
        if (EqualNoCase(profile->GetName().c_str(), name.c_str()))
            return true;
    return false;
}

void CStdGamePlayerProfiles::Serialize(CArchive& archive, uint32_t version)
{
    if (archive.IsStoring())
        Store(archive, version);
    else
        Load(archive, version);
}

void CStdGamePlayerProfiles::Store(CArchive& archive, uint32_t version)
{
    archive.WriteUInt32(static_cast<uint32_t>(m_profiles.size()));
    for (const auto& profile : m_profiles)
        profile->Serialize(archive, version);
    // The index is written after the profiles, since Load can only resolve it once the list is
    // filled.
    archive.WriteInt32(m_pCurrent ? GetProfileIndexSafe(m_pCurrent) : -1);
}

void CStdGamePlayerProfiles::Load(CArchive& archive, uint32_t version)
{
    // The old list goes before the count is checked, so a load that throws does not bring it back.
    RemoveAll();
    uint32_t count = archive.ReadUInt32();
    // Every profile takes at least its name's length byte, and the current
    // index follows: a count the rest of the file cannot hold is damage, and
    // must not size anything.
    CAbstractFile* file = archive.GetFile();
    // Signed 64-bit values keep the subtraction of the 4 index bytes from wrapping when fewer are
    // left. With 7 bytes left a count of 3 passes; with 6 it throws.
    int64_t left = int64_t(file->GetSize()) - file->Tell();
    if (int64_t(count) > left - 4)
        throw CException(FormatString(
            "CStdGamePlayerProfiles::Serialize(...) : FAILED : Profile count %u does not fit in %lld bytes", count,
            static_cast<long long>(left)));
    for (uint32_t i = 0; i < count; ++i) {
        // The virtual call gives the application's own profile type, whose Serialize can then read
        // its extra fields.
        ref_ptr<CStdGamePlayerProfile> profile = CreateProfile();
        if (!profile)
            throw CException("CStdGamePlayerProfiles::Serialize(...) : FAILED : Can't create profile");
        profile->Serialize(archive, version);
        m_profiles.push_back(profile);
    }
    int32_t current = archive.ReadInt32();
    // An index outside the list, including the stored -1, means no current profile and is not an
    // error.
    m_pCurrent = current >= 0 && current < GetCount() ? m_profiles[current].get_raw() : nullptr;
}

} // namespace Engine
