/*
 * Stores and loads the standard config body through one Serialize entry point, which picks the
 * direction from the archive. StoreBody and LoadBody must handle the same fields in the same
 * order, because the body carries no field tags. The profile list, when there is one, comes last
 * and serializes itself.
 */
#include "engine/core/StdGameConfigFile.h"

#include "engine/core/Archive.h"

#include <cmath>

namespace Engine {

namespace {

constexpr int32_t kCounterReservedBytes = 8;

// A volume outside 0..1 (or not a number) cannot come from the options
// dialog; such a value takes the nearest sane one.
float SaneVolume(float volume, float fallback)
{
    // NaN fails both comparisons below and would pass through the clamp unchanged.
    if (std::isnan(volume))
        return fallback;
    return volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
}

} // namespace

bool CStdGameConfigFile::Serialize(CArchive& archive, uint32_t version)
{
    if (archive.IsStoring()) {
        StoreBody(archive, version);
        return true;
    }
    return LoadBody(archive, version);
}

void CStdGameConfigFile::StoreBody(CArchive& archive, uint32_t version)
{
    archive.WriteUInt32(GetFileID());
    archive.WriteUInt32(version);
    archive.WriteByteBool(m_fullScreen);
    archive.WriteByteBool(m_secondFlag);
    archive.WriteByteBool(m_32BitColor);
    archive.WriteFloat(m_soundVolume);
    archive.WriteFloat(m_musicVolume);
    archive.WriteInt32(m_counter);
    const uint8_t reserved[kCounterReservedBytes] = {};
    archive.Write(reserved, kCounterReservedBytes);
    // A missing list leaves no marker in the body, so the config that loads must have a list
    // exactly when the storing one did.
    if (m_pProfiles)
        m_pProfiles->Serialize(archive, version);
}

bool CStdGameConfigFile::LoadBody(CArchive& archive, uint32_t version)
{
    // A mismatch returns before any setting is changed.
    if (archive.ReadUInt32() != GetFileID() || archive.ReadUInt32() != version)
        return false;
    m_fullScreen = archive.ReadByteBool();
    m_secondFlag = archive.ReadByteBool();
    m_32BitColor = archive.ReadByteBool();
    m_soundVolume = SaneVolume(archive.ReadFloat(), 0.5f);
    m_musicVolume = SaneVolume(archive.ReadFloat(), 0.5f);
    m_counter = archive.ReadInt32();
    uint8_t reserved[kCounterReservedBytes];
    // The reserved bytes are read only to move past them to the profile list.
    archive.Read(reserved, kCounterReservedBytes);
    if (m_pProfiles)
        m_pProfiles->Serialize(archive, version);
    return true;
}

} // namespace Engine
