/*
 * Converts a config to and from a container made of file ID, version, serialized fields and a
 * trailing 32-bit checksum. Everything before the checksum is stored scrambled, while the checksum
 * is computed on the plain bytes. Loading goes from ReadWholeFile to LoadFromMemory, which
 * unscrambles and verifies, and then to ReadContainer, which checks ID and version before
 * Serialize reads the fields. Saving builds the container in memory before anything goes to disk.
 * Load also records the kind of failure, which CApplicationConfig uses to decide what happens to
 * the file.
 */
#include "engine/core/ConfigFile.h"

#include "engine/core/Archive.h"
#include "engine/core/ByteOrder.h"
#include "engine/core/ConfigFileCodec.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryFile.h"
#include "engine/platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>
#include <vector>

namespace Engine {

namespace {

// The whole file, or false after logging why not; failure tells whether the
// file was missing, unreadable or of a wrong size, reason the system's text.
bool ReadWholeFile(const CString& path, std::vector<uint8_t>& bytes, CConfigFile::ELoadFailure& failure,
                   CString& reason)
{
    using ELoadFailure = CConfigFile::ELoadFailure;
    CLog& log = CLog::GetInstance();
    // A folder opens for reading here; only its reads fail.
    FILE* file = Platform::IsDirectory(path.c_str()) ? nullptr : std::fopen(path.c_str(), "rb");
    if (!file) {
        // fopen is skipped for a folder, so errno would say nothing about it and EISDIR is
        // supplied instead.
        const int error = Platform::IsDirectory(path.c_str()) ? EISDIR : errno;
        // Only ENOENT means there is no file. Other errors may hide an existing one, and
        // Unreadable makes CApplicationConfig turn saving off.
        failure = error == ENOENT ? ELoadFailure::Missing : ELoadFailure::Unreadable;
        reason = error == EISDIR ? "is a folder" : Platform::DescribeError(error).c_str();
        log.WriteLine("CConfigFile::Load(...) : Cannot open file '%s' for reading", path.c_str());
        return false;
    }
    // Stays -1 when the seek fails, so one test below catches a failed seek and a failed ftell
    // alike.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        // Saved before fclose, which may change errno.
        const int error = errno;
        std::fclose(file);
        failure = ELoadFailure::Unreadable;
        reason = Platform::DescribeError(error).c_str();
        log.WriteLine("CConfigFile::Load() : Error while reading file '%s'", path.c_str());
        return false;
    }
    // Tested before the buffer is sized, so a huge file never causes a huge allocation. No reason
    // text is set here, since there is no system error to describe.
    if (size < CConfigFile::kContainerSize || size > CConfigFile::kMaxFileSize) {
        std::fclose(file);
        failure = ELoadFailure::Damaged;
        log.WriteLine("CConfigFile::Load() : Wrong file size '%s'", path.c_str());
        return false;
    }
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        // Lack of memory says nothing about the content, so the file must not be classed as
        // damaged and renamed.
        failure = ELoadFailure::Unreadable;
        reason = "out of memory";
        log.WriteLine("CConfigFile::Load() : Cannot allocate memory '%s'", path.c_str());
        return false;
    }
    size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    // Taken before fclose, and only when the stream reports an error; 0 with a short count means
    // the file ended early.
    const int error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (read != bytes.size()) {
        // A read error says nothing of the content; a file that shrank
        // meanwhile is as damaged as a short one.
        failure = error != 0 ? ELoadFailure::Unreadable : ELoadFailure::Damaged;
        if (error != 0)
            reason = Platform::DescribeError(error).c_str();
        log.WriteLine("CConfigFile::Load() : Error while reading file '%s'", path.c_str());
        return false;
    }
    return true;
}

} // namespace

bool CConfigFile::Load(const CString& path)
{
    // Cleared first, so a successful load does not keep the failure of an earlier one.
    m_loadFailure = ELoadFailure::None;
    m_loadFailureReason = "";
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, m_loadFailure, m_loadFailureReason))
        return false;
    if (LoadFromMemory(bytes.data(), static_cast<int32_t>(bytes.size())))
        return true;
    // The file was read in full, so a refusal counts as damage: a bad checksum, a foreign ID, a
    // newer version or a failed Serialize.
    m_loadFailure = ELoadFailure::Damaged;
    return false;
}

bool CConfigFile::Save(const CString& path)
{
    // The container is completed in memory first, so a failed Serialize leaves the file at path
    // untouched.
    CMemoryFile memory;
    if (!SaveToMemory(memory)) {
        CLog::GetInstance().WriteLine("CConfigFile::Save() : Cannot save file '%s'", path.c_str());
        return false;
    }
    if (!Platform::WriteFileAtomically(path.c_str(), memory.GetBuffer(), static_cast<size_t>(memory.GetSize()))) {
        // A file that could not be made at all (no folder, no permission, a
        // read-only disk) is an open failure; anything else failed writing.
        const int error = errno;
        const bool notOpened = error == ENOENT || error == EACCES || error == EPERM || error == EROFS ||
            error == ENOTDIR || error == EISDIR || error == ENAMETOOLONG;
        if (notOpened)
            CLog::GetInstance().WriteLine("CConfigFile::Save(...) : Cannot open file '%s' for writing", path.c_str());
        else
            CLog::GetInstance().WriteLine("CConfigFile::Save() : Cannot write file '%s'", path.c_str());
        return false;
    }
    return true;
}

// After a false result the memory file may hold a partial, still unscrambled container, so callers
// must not use its content.
bool CConfigFile::SaveToMemory(CMemoryFile& file)
{
    try {
        // The container may begin after data already in the memory file; checksum and scrambling
        // cover only the bytes from here on.
        const int32_t start = file.Tell();
        CArchive archive(file, true);
        archive.WriteUInt32(m_fileID);
        archive.WriteUInt32(m_version);
        if (!Serialize(archive, m_version)) {
            CLog::GetInstance().WriteLine("CConfigFile::SaveToMemory() : Serialize() : FAILED");
            return false;
        }
        const int32_t end = file.Tell();
        std::vector<uint8_t> bytes(file.GetBuffer() + start, file.GetBuffer() + end);
        // The order matters: LoadFromMemory unscrambles first and then compares, so the checksum
        // has to be taken before scrambling.
        const uint32_t checksum = ComputeConfigChecksum(bytes.data(), bytes.size());
        ScrambleConfigBytes(bytes.data(), bytes.size());
        // The scrambled copy has the same length as the plain bytes it overwrites, so the position
        // ends where the checksum belongs.
        file.Seek(start, CAbstractFile::kFromStart);
        archive.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        archive.WriteUInt32(checksum);
        return true;
    } catch (const CException& e) {
        CLog::GetInstance().WriteLine("CConfigFile::SaveToMemory() : Exception : %s", e.what());
    } catch (const std::bad_alloc&) {
        CLog::GetInstance().WriteLine("CConfigFile::SaveToMemory() : Exception : %s", "out of memory");
    }
    return false;
}

bool CConfigFile::LoadFromMemory(const void* data, int32_t size)
{
    CLog& log = CLog::GetInstance();
    if (!data || size < kContainerSize || size > kMaxFileSize) {
        log.WriteLine("CConfigFile::LoadFromMemory() : Wrong file size %d", size);
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The last 4 bytes are the checksum: with size 100, the body is bytes 0 to 95 and the checksum
    // starts at 96.
    const int32_t bodySize = size - 4;
    // A copy, because the scrambling works in place and the caller's data is const.
    std::vector<uint8_t> body(bytes, bytes + bodySize);
    // The same function is used for saving and loading, so applying it twice must give back the
    // original bytes.
    ScrambleConfigBytes(body.data(), body.size());
    if (ComputeConfigChecksum(body.data(), body.size()) != LoadLE32(bytes + bodySize)) {
        log.WriteLine("CConfigFile::LoadFromMemory() : Invalid file CRC");
        return false;
    }
    return ReadContainer(body.data(), bodySize);
}

bool CConfigFile::ReadContainer(const uint8_t* body, int32_t size)
{
    CLog& log = CLog::GetInstance();
    try {
        CMemoryFile memory(body, size);
        CArchive archive(memory, false);
        if (archive.ReadUInt32() != m_fileID) {
            log.WriteLine("CConfigFile::LoadFromMemory(...) : Incompatible file ID!");
            return false;
        }
        const uint32_t version = archive.ReadUInt32();
        // Older versions are accepted, and Serialize below is given the version stored in the
        // file, not the current one, so that it can follow the older layout.
        if (version > m_version) {
            log.WriteLine("CConfigFile::LoadFromMemory(...) : Incompatible file version!");
            return false;
        }
        // Serialize works on this object directly, so a failure partway can leave some fields
        // already changed.
        if (!Serialize(archive, version)) {
            log.WriteLine("CConfigFile::LoadFromMemory(...) : Serialize() : FAILED");
            return false;
        }
        return true;
    } catch (const CException& e) {
        // A body that ends too early arrives here, since the archive throws on a short read.
        log.WriteLine("CConfigFile::LoadFromMemory() : Exception : %s", e.what());
    } catch (const std::bad_alloc&) {
        log.WriteLine("CConfigFile::LoadFromMemory() : Exception : %s", "out of memory");
    }
    return false;
}

} // namespace Engine
