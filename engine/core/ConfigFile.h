// The container of the application's config file: file ID, version, the body
// the derived class serialises, and a checksum, with the ID, version and
// body scrambled (see ConfigFileCodec.h).
//
// Layout (little-endian): u32 file ID, u32 version, body, u32 checksum. The
// checksum covers the unscrambled bytes before it and is itself stored as it
// is. Files of an older version load (the body reader gets the stored
// version); newer versions and other IDs are refused.
//
// Saving is crash-safe: the file is built in memory and then replaces the old
// one atomically, so an interrupted save leaves the previous file intact.
#pragma once

#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>

namespace Engine {

class CArchive;
class CMemoryFile;

class CConfigFile : public CReferenced
{
public:
    // Whole files above this size are refused as damaged: a config holds a
    // few settings and a handful of profiles.
    static constexpr int32_t kMaxFileSize = 16 * 1024 * 1024;
    // File ID, version and checksum.
    static constexpr int32_t kContainerSize = 12;

    CConfigFile(uint32_t fileID, uint32_t version) : m_fileID(fileID), m_version(version) {}
    ~CConfigFile() override = default;

    uint32_t GetFileID() const { return m_fileID; }
    uint32_t GetVersion() const { return m_version; }

    // Why the last Load failed: the file is not there, it could not be
    // opened or read (permissions, a folder, an I/O error: its content is
    // unknown and may be sound), or its content is damaged or foreign.
    enum class ELoadFailure
    {
        None,
        Missing,
        Unreadable,
        Damaged,
    };

    // Reads the whole file from disk and runs LoadFromMemory. Every failure
    // is logged and gives false; the object may then hold part of the file
    // and should be replaced by a fresh one.
    virtual bool Load(const CString& path);
    ELoadFailure GetLoadFailure() const { return m_loadFailure; }
    // The system's reason when the file was missing or unreadable.
    const CString& GetLoadFailureReason() const { return m_loadFailureReason; }
    // SaveToMemory, then an atomic replacement of the file at path.
    virtual bool Save(const CString& path);

    // Checks and reads a whole file image.
    bool LoadFromMemory(const void* data, int32_t size);
    // Appends the whole file image at the memory file's position.
    bool SaveToMemory(CMemoryFile& file);

    // Writes or reads the body. On reading, version is the stored one (at
    // most GetVersion()); false means the body does not belong to this
    // config.
    virtual bool Serialize(CArchive& archive, uint32_t version) = 0;

private:
    bool ReadContainer(const uint8_t* body, int32_t size);

    uint32_t m_fileID;
    uint32_t m_version;
    ELoadFailure m_loadFailure = ELoadFailure::None;
    CString m_loadFailureReason;
};

} // namespace Engine
