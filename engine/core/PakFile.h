// One mounted data pack: its header and its (descrambled) index. The pack
// file is opened once, at the first entry opened, and stays open while the
// pack or any entry opened from it lives; entries read it with positioned
// reads, so any number of them (on any threads) read independently.
#pragma once

#include "engine/core/CriticalSection.h"
#include "engine/core/PakFormat.h"
#include "engine/core/String.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine {

class CFile;
class CFileDescriptor;

class CPakFile
{
public:
    struct SHeader
    {
        uint32_t magic = 0;
        uint32_t version = 0;
        uint32_t flags = 0;
        int32_t count = 0;
    };

    CPakFile();
    ~CPakFile();
    CPakFile(const CPakFile&) = delete;
    CPakFile& operator=(const CPakFile&) = delete;

    // Reads and checks the header and the index, writing the mount log lines
    // (the caller opens the log section). False leaves the pack unusable.
    bool Load(const CString& path);
    // Why the last Load failed, in a few words ("wrong pak file ID").
    const CString& GetLastError() const { return m_lastError; }

    // Index of the first entry whose name equals the path, ignoring case and
    // the kind of folder separator; -1 when there is none.
    int Find(const char* path) const;
    // Opens entry i into the file; false when the pack file cannot be
    // opened. Throws the window's CException when the pack has shrunk.
    bool OpenEntry(int index, CFile& file) const;

    int GetEntryCount() const { return m_header.count; }
    // The stored name, at most 64 characters (a name without its terminator
    // is cut at the end of its field).
    CString GetEntryName(int index) const;
    int32_t GetEntryOffset(int index) const;
    int32_t GetEntrySize(int index) const;
    const SHeader& GetHeader() const { return m_header; }
    const CString& GetPath() const { return m_path; }

    // The lookup key of a name: lower case (A to Z only), '\' as '/'.
    static std::string MakeKey(const char* name, size_t maxLength);

private:
    void BuildLookup();
    // The open pack file, opened on first use; null when it cannot be.
    std::shared_ptr<const CFileDescriptor> GetDescriptor() const;

    bool ReadHeader(FILE* file, int64_t total);
    bool CheckEntries(int32_t dataStart, int64_t total) const;
    const uint8_t* Entry(int index) const { return m_index.data() + size_t(index) * PakFormat::kEntrySize; }

    SHeader m_header;
    std::vector<uint8_t> m_index;
    std::string m_keys; // every entry's key, one after the other
    std::unordered_map<std::string_view, int> m_lookup; // key (in m_keys) -> first entry
    CString m_path;
    CString m_lastError;
    mutable CCriticalSection m_descriptorLock;
    mutable std::shared_ptr<const CFileDescriptor> m_pDescriptor;
};

} // namespace Engine
