/*
 * Collects whole files in memory and lays them out as a pack: header, index, then data. BuildIndex
 * assigns offsets by a running sum in the order of m_files, so Build and Save must store the bytes
 * in that same order. Both use BuildIndex and StoreBytes, which keeps their output the same.
 */
#include "engine/core/PakWriter.h"

#include "engine/core/ByteOrder.h"
#include "engine/core/PakFormat.h"

#include <cstdio>
#include <cstring>

namespace Engine {

bool CPakWriter::AddFile(const CString& name, const void* bytes, size_t size)
{
    if (name.GetLength() == 0 || name.GetLength() >= PakFormat::kNameSize)
        return false;
    // Counts the new file's index entry too, as it pushes all data back by 73 bytes. For the first
    // file the room is 2147483647 - 16 - 73 = 2147483558 bytes.
    const int64_t room = INT32_MAX - PakFormat::kHeaderSize - int64_t(m_files.size() + 1) * PakFormat::kEntrySize;
    if (int64_t(size) > room - m_total)
        return false;
    const auto* first = static_cast<const uint8_t*>(bytes);
    m_files.push_back({name, std::vector<uint8_t>(first, first + size)});
    m_total += int64_t(size);
    return true;
}

std::vector<uint8_t> CPakWriter::BuildIndex() const
{
    const size_t count = m_files.size();
    const size_t dataStart = PakFormat::kHeaderSize + count * PakFormat::kEntrySize;
    // The zero fill supplies each name's terminator and padding, since only the characters are
    // copied below.
    std::vector<uint8_t> head(dataStart, 0);
    StoreLE32(&head[0], PakFormat::kMagic);
    StoreLE32(&head[4], m_version);
    StoreLE32(&head[8], m_flags);
    StoreLE32(&head[12], uint32_t(count));
    // Two files of 10 and 20 bytes give a data start of 162 and offsets 162 and 172.
    size_t offset = dataStart;
    for (size_t i = 0; i < count; ++i) {
        const SFile& file = m_files[i];
        uint8_t* entry = &head[PakFormat::kHeaderSize + i * PakFormat::kEntrySize];
        std::memcpy(entry + PakFormat::kNameOffset, file.name.c_str(), size_t(file.name.GetLength()));
        StoreLE32(entry + PakFormat::kOffsetOffset, uint32_t(offset));
        StoreLE32(entry + PakFormat::kSizeOffset, uint32_t(file.bytes.size()));
        offset += file.bytes.size();
    }
    // Done once all entries are filled in. The header stays plain, because the reader needs its
    // flags to know that the index is scrambled.
    if (m_flags & PakFormat::kFlagScrambledIndex)
        PakFormat::ScrambleIndex(&head[PakFormat::kHeaderSize], count * PakFormat::kEntrySize);
    return head;
}

// Substitution maps byte to byte, so sizes and offsets hold either way; out needs room for all the
// file's bytes.
void CPakWriter::StoreBytes(const SFile& file, uint8_t* out) const
{
    const bool substitute = (m_flags & PakFormat::kFlagSubstitutedBytes) != 0;
    for (size_t b = 0; b < file.bytes.size(); ++b)
        out[b] = substitute ? PakFormat::kPlainToStored[file.bytes[b]] : file.bytes[b];
}

std::vector<uint8_t> CPakWriter::Build() const
{
    std::vector<uint8_t> image = BuildIndex();
    size_t offset = image.size();
    image.resize(offset + size_t(m_total));
    for (const SFile& file : m_files) {
        StoreBytes(file, image.data() + offset);
        offset += file.bytes.size();
    }
    return image;
}

bool CPakWriter::Save(const CString& path) const
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const std::vector<uint8_t> head = BuildIndex();
    bool written = std::fwrite(head.data(), 1, head.size(), out) == head.size();
    std::vector<uint8_t> stored;
    for (size_t i = 0; written && i < m_files.size(); ++i) {
        stored.resize(m_files[i].bytes.size());
        StoreBytes(m_files[i], stored.data());
        written = std::fwrite(stored.data(), 1, stored.size(), out) == stored.size();
    }
    // fclose comes first so that it runs even after a failed write; it also flushes buffered data,
    // so its own failure counts.
    return std::fclose(out) == 0 && written;
}

} // namespace Engine
