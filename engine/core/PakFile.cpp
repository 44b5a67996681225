/*
 * Mounts a pack and serves its entries by name. Load reads the header, then the index, descrambles
 * it, checks every entry against the file's size and only then builds the lookup map; m_path is
 * set last. Find folds a path the same way as the stored names and gives an index, which OpenEntry
 * turns into a window on a shared descriptor. That descriptor is separate from the FILE used by
 * Load, which is closed when Load returns.
 */
#include "engine/core/PakFile.h"

#include "engine/core/ByteOrder.h"
#include "engine/core/File.h"
#include "engine/core/FileDescriptor.h"
#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"

#include <cstdio>
#include <cstring>

namespace Engine {

namespace {

// Leaves the file at its start again, where ReadHeader begins. A failure gives -1, which
// ReadHeader rejects.
int64_t FileSize(FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return -1;
    return size;
}

// Closes the pack file however the load ends.
struct SFileCloser
{
    FILE* file;
    ~SFileCloser()
    {
        if (file)
            std::fclose(file);
    }
};

// Works on ASCII letters only, whatever the locale: "Data\Map.TXT" becomes "data/map.txt".
char FoldKeyChar(char c)
{
    if (c >= 'A' && c <= 'Z')
        return char(c - 'A' + 'a');
    return c == '\\' ? '/' : c;
}

// Folds at most maxLength characters of name into out; the key's length.
size_t FoldKey(const char* name, size_t maxLength, char* out)
{
    // No terminator is written to out, so callers must keep the returned length.
    size_t length = 0;
    for (; length < maxLength && name[length] != '\0'; ++length)
        out[length] = FoldKeyChar(name[length]);
    return length;
}

} // namespace

CPakFile::CPakFile() = default;
CPakFile::~CPakFile() = default;

std::string CPakFile::MakeKey(const char* name, size_t maxLength)
{
    std::string key;
    for (size_t i = 0; i < maxLength && name[i] != '\0'; ++i)
        key += FoldKeyChar(name[i]);
    return key;
}

bool CPakFile::Load(const CString& path)
{
    CLog& log = CLog::GetInstance();
    log.Write("Opening '%s' : ", path.c_str());
    if (path.GetLength() > PakFormat::kMaxPath) {
        log.AppendLine("Path is too long");
        m_lastError = "path is too long";
        return false;
    }
    // A folder opens for reading and fails only when read: say what it is.
    const std::string problem = Platform::DescribeReadProblem(path.c_str());
    SFileCloser closer{problem.empty() ? std::fopen(path.c_str(), "rb") : nullptr};
    if (!closer.file) {
        m_lastError = problem.empty() ? "cannot be opened" : problem.c_str();
        log.AppendLine("Can't open file (%s)", m_lastError.c_str());
        return false;
    }
    log.AppendLine("OK");
    const int64_t total = FileSize(closer.file);
    if (!ReadHeader(closer.file, total))
        return false;
    // ReadHeader has already held the count to what the file can contain, so a corrupt count can't
    // cause a huge allocation here.
    const size_t indexSize = size_t(m_header.count) * PakFormat::kEntrySize;
    m_index.resize(indexSize);
    if (indexSize > 0 && std::fread(m_index.data(), 1, indexSize, closer.file) != indexSize) {
        log.WriteLine("Unexpected end of file in the index");
        m_lastError = "unexpected end of file in the index";
        return false;
    }
    // Must come before CheckEntries and BuildLookup, which read names, offsets and sizes straight
    // from m_index.
    if (m_header.flags & PakFormat::kFlagScrambledIndex)
        PakFormat::ScrambleIndex(m_index.data(), m_index.size());
    // Fits in 32 bits because the index lies within a file of at most INT32_MAX bytes. With 2
    // entries it is 16 + 2 * 73 = 162.
    const int32_t dataStart = PakFormat::kHeaderSize + int32_t(indexSize);
    log.WriteLine("Data started at offset : %d", dataStart);
    log.WriteLine("Total PAK file size : %d", int32_t(total));
    if (!CheckEntries(dataStart, total)) {
        log.WriteLine("Corrupted file index!");
        m_lastError = "corrupted file index";
        return false;
    }
    BuildLookup();
    m_path = path;
    return true;
}

void CPakFile::BuildLookup()
{
    // The keys are laid out first, so that the map's views never move.
    std::vector<size_t> lengths(size_t(m_header.count));
    // Sized for the longest possible keys, then cut to what was used. Names "A.txt" and "b\c" end
    // up as "a.txtb/c" with lengths 5 and 3, and the second loop walks the same lengths to cut the
    // views.
    m_keys.assign(size_t(m_header.count) * PakFormat::kNameSize, '\0');
    size_t used = 0;
    for (int i = 0; i < m_header.count; ++i) {
        lengths[size_t(i)] = FoldKey(reinterpret_cast<const char*>(Entry(i)), PakFormat::kNameSize, &m_keys[used]);
        used += lengths[size_t(i)];
    }
    m_keys.resize(used);
    m_lookup.reserve(size_t(m_header.count));
    used = 0;
    for (int i = 0; i < m_header.count; ++i) {
        // emplace keeps an existing key, so of two entries with equal names the first one wins.
        m_lookup.emplace(std::string_view(m_keys.data() + used, lengths[size_t(i)]), i);
        used += lengths[size_t(i)];
    }
}

bool CPakFile::ReadHeader(FILE* file, int64_t total)
{
    CLog& log = CLog::GetInstance();
    log.Write("Reading header : ");
    uint8_t bytes[PakFormat::kHeaderSize];
    if (total < 0 || std::fread(bytes, 1, sizeof(bytes), file) != sizeof(bytes)) {
        log.AppendLine("Unexpected end of file");
        m_lastError = "unexpected end of file in the header";
        return false;
    }
    m_header.magic = LoadLE32(bytes);
    m_header.version = LoadLE32(bytes + 4);
    m_header.flags = LoadLE32(bytes + 8);
    m_header.count = int32_t(LoadLE32(bytes + 12));
    if (m_header.magic != PakFormat::kMagic) {
        log.AppendLine("Wrong pak file ID");
        m_lastError = "wrong pak file ID";
        return false;
    }
    // The stored count is unsigned; a value above INT32_MAX turns negative in the cast and is
    // caught here.
    if (m_header.count < 0) {
        log.AppendLine("Invalid number of files");
        m_lastError = "invalid number of files";
        return false;
    }
    log.AppendLine("Found %d file(s), Version 0x%08x", m_header.count, m_header.version);
    // Entry offsets and sizes are 32-bit, and the count must fit the file
    // before anything is allocated for it.
    if (total > INT32_MAX) {
        log.WriteLine("PAK file is larger than 2 GiB");
        m_lastError = "larger than 2 GiB";
        return false;
    }
    // Dividing the space left avoids multiplying an unchecked count. A file of 1000 bytes has room
    // for (1000 - 16) / 73 = 13 entries, so a count of 14 is refused.
    if (int64_t(m_header.count) > (total - PakFormat::kHeaderSize) / PakFormat::kEntrySize) {
        log.WriteLine("Unexpected end of file in the index");
        m_lastError = "unexpected end of file in the index";
        return false;
    }
    return true;
}

bool CPakFile::CheckEntries(int32_t dataStart, int64_t total) const
{
    for (int i = 0; i < m_header.count; ++i) {
        // Held in 64 bits so that offset + size can't overflow. An empty entry may sit exactly at
        // the end of the file.
        const int64_t offset = GetEntryOffset(i);
        const int64_t size = GetEntrySize(i);
        // A negative size or one reaching past the end would serve bytes of
        // other files (or of nothing).
        if (offset < dataStart || offset > total || size < 0 || offset + size > total)
            return false;
    }
    return true;
}

int CPakFile::Find(const char* path) const
{
    if (!path)
        return -1;
    // One character more than a path may have tells an overlong one.
    char key[PakFormat::kMaxPath + 1];
    // A path of 260 characters or more fills the whole buffer and gives length 260, which is
    // refused rather than matched by its cut form.
    const size_t length = FoldKey(path, sizeof(key), key);
    if (length > size_t(PakFormat::kMaxPath))
        return -1;
    const auto found = m_lookup.find(std::string_view(key, length));
    return found == m_lookup.end() ? -1 : found->second;
}

std::shared_ptr<const CFileDescriptor> CPakFile::GetDescriptor() const
{
    // The lock keeps two threads from each opening the pack on first use. A failed open leaves the
    // pointer null, so the next call tries again.
    CCriticalSectionLock lock(m_descriptorLock);
    if (!m_pDescriptor) {
        int64_t size = 0;
        m_pDescriptor = CFileDescriptor::Open(m_path.c_str(), size);
    }
    return m_pDescriptor;
}

bool CPakFile::OpenEntry(int index, CFile& file) const
{
    if (index < 0 || index >= m_header.count)
        return false;
    std::shared_ptr<const CFileDescriptor> descriptor = GetDescriptor();
    if (!descriptor)
        return false;
    // The size now, not at the mount: a pack that has shrunk since must not
    // hand out windows past its end.
    const int64_t size = descriptor->GetSize();
    file.Attach(std::move(descriptor), size, GetEntryOffset(index), GetEntrySize(index),
                (m_header.flags & PakFormat::kFlagSubstitutedBytes) != 0);
    return true;
}

// The index isn't checked here or in the two getters below; it must be from 0 to the count minus
// one.
CString CPakFile::GetEntryName(int index) const
{
    const char* name = reinterpret_cast<const char*>(Entry(index));
    const void* end = std::memchr(name, '\0', PakFormat::kNameSize);
    const int length = end ? int(static_cast<const char*>(end) - name) : PakFormat::kNameSize;
    return CString(name, length);
}

int32_t CPakFile::GetEntryOffset(int index) const
{
    // The field starts at byte 65 of a 73-byte entry, so it is generally unaligned and is loaded
    // through LoadLE32. Values above INT32_MAX come out negative, and CheckEntries refuses them.
    return int32_t(LoadLE32(Entry(index) + PakFormat::kOffsetOffset));
}

int32_t CPakFile::GetEntrySize(int index) const
{
    return int32_t(LoadLE32(Entry(index) + PakFormat::kSizeOffset));
}

} // namespace Engine
