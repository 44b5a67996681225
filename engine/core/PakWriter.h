// Builds an "FPAK" data pack: the pack tool, the tests, the fuzz seeds and
// the benchmarks all write packs through it, so they agree with the reader.
#pragma once

#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace Engine {

class CPakWriter
{
public:
    // Flags: PakFormat::kFlagScrambledIndex, PakFormat::kFlagSubstitutedBytes.
    explicit CPakWriter(uint32_t flags = 0, uint32_t version = 1) : m_flags(flags), m_version(version) {}

    // Adds a file under the name (stored as given, at most 64 characters);
    // false when the name does not fit or the pack would pass 2 GiB.
    bool AddFile(const CString& name, const void* bytes, size_t size);
    // The whole pack image, entries in the order they were added.
    std::vector<uint8_t> Build() const;
    // Writes the pack to the path a file at a time; false when it cannot.
    bool Save(const CString& path) const;

    int GetFileCount() const { return int(m_files.size()); }

private:
    struct SFile
    {
        CString name;
        std::vector<uint8_t> bytes;
    };

    // Header and index, scrambled when flagged.
    std::vector<uint8_t> BuildIndex() const;
    // The file's bytes as stored (substituted when flagged).
    void StoreBytes(const SFile& file, uint8_t* out) const;

    uint32_t m_flags;
    uint32_t m_version;
    std::vector<SFile> m_files;
    int64_t m_total = 0; // bytes of all files added
};

} // namespace Engine
