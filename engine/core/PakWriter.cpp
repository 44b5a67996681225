#include "engine/core/PakWriter.h"

#include "engine/core/PakFormat.h"

#include <cstdio>
#include <cstring>

namespace Engine {

namespace {

void StoreLE32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}

} // namespace

bool CPakWriter::AddFile(const CString& name, const void* bytes, size_t size)
{
    if (name.GetLength() == 0 || name.GetLength() >= PakFormat::kNameSize)
        return false;
    const int64_t room = INT32_MAX - PakFormat::kHeaderSize - int64_t(m_files.size() + 1) * PakFormat::kEntrySize;
    if (int64_t(size) > room - m_total)
        return false;
    const auto* first = static_cast<const uint8_t*>(bytes);
    m_files.push_back({name, std::vector<uint8_t>(first, first + size)});
    m_total += int64_t(size);
    return true;
}

std::vector<uint8_t> CPakWriter::Build() const
{
    const size_t count = m_files.size();
    const size_t dataStart = PakFormat::kHeaderSize + count * PakFormat::kEntrySize;
    std::vector<uint8_t> image(dataStart + size_t(m_total), 0);
    StoreLE32(&image[0], PakFormat::kMagic);
    StoreLE32(&image[4], m_version);
    StoreLE32(&image[8], m_flags);
    StoreLE32(&image[12], uint32_t(count));
    size_t offset = dataStart;
    for (size_t i = 0; i < count; ++i) {
        const SFile& file = m_files[i];
        uint8_t* entry = &image[PakFormat::kHeaderSize + i * PakFormat::kEntrySize];
        std::memcpy(entry + PakFormat::kNameOffset, file.name.c_str(), size_t(file.name.GetLength()));
        StoreLE32(entry + PakFormat::kOffsetOffset, uint32_t(offset));
        StoreLE32(entry + PakFormat::kSizeOffset, uint32_t(file.bytes.size()));
        for (size_t b = 0; b < file.bytes.size(); ++b) {
            const uint8_t plain = file.bytes[b];
            image[offset + b] = (m_flags & PakFormat::kFlagSubstitutedBytes) ? PakFormat::kPlainToStored[plain] : plain;
        }
        offset += file.bytes.size();
    }
    if (m_flags & PakFormat::kFlagScrambledIndex)
        PakFormat::ScrambleIndex(&image[PakFormat::kHeaderSize], count * PakFormat::kEntrySize);
    return image;
}

bool CPakWriter::Save(const CString& path) const
{
    const std::vector<uint8_t> image = Build();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    return std::fclose(file) == 0 && written;
}

} // namespace Engine
