#include "engine/core/FileManager.h"

#include "engine/core/CriticalSection.h"
#include "engine/core/File.h"
#include "engine/core/FileDescriptor.h"
#include "engine/core/Log.h"
#include "engine/core/PakFile.h"
#include "engine/core/PakFormat.h"
#include "engine/core/Path.h"
#include "engine/platform/Ascii.h"
#include "engine/platform/FileSystem.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_map>

namespace Engine {

namespace fs = std::filesystem;

namespace {

std::string FoldCase(const std::string& name)
{
    std::string folded = name;
    for (char& c : folded)
        c = Platform::ToLowerAscii(c);
    return folded;
}

// Listings taken this soon after the folder changed are not trusted: a
// second change within the same tick of a coarse file-system clock would
// leave the modification time as it was.
constexpr int64_t kSettleNanoseconds = 2000000000;

int64_t NowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One folder's names: exactly as stored, and by folded case (the smallest
// name for each folded one).
struct SFolderListing
{
    int64_t modified = 0;
    bool settled = false;
    std::unordered_map<std::string, std::string> exact; // name -> name
    std::unordered_map<std::string, std::string> folded; // folded name -> smallest name
};

} // namespace

CFileManager& CFileManager::GetInstance()
{
    static CFileManager manager;
    return manager;
}

struct CFileManager::SListingCache
{
    // Beyond this many folders the cache starts over, so that a program
    // walking ever new folders does not grow it without end.
    static constexpr size_t kMaxFolders = 4096;

    CCriticalSection lock;
    std::unordered_map<std::string, SFolderListing> folders;

    // The folder's listing, read again when the folder has changed; null
    // when the folder cannot be read.
    const SFolderListing* Get(const std::string& folder)
    {
        int64_t modified = 0;
        if (!Platform::GetModificationTime(folder.c_str(), modified)) {
            folders.erase(folder);
            return nullptr;
        }
        auto found = folders.find(folder);
        if (found != folders.end() && found->second.settled && found->second.modified == modified)
            return &found->second;
        std::vector<Platform::SDirectoryEntry> entries;
        if (!Platform::ListDirectory(folder, entries)) {
            if (found != folders.end())
                folders.erase(found);
            return nullptr;
        }
        if (found == folders.end()) {
            if (folders.size() >= kMaxFolders)
                folders.clear();
            found = folders.emplace(folder, SFolderListing()).first;
        }
        SFolderListing& listing = found->second;
        listing.modified = modified;
        listing.settled = NowNanoseconds() - modified > kSettleNanoseconds;
        listing.exact.clear();
        listing.folded.clear();
        // Sorted by name, so the first name of each folded one is the smallest.
        for (const Platform::SDirectoryEntry& entry : entries) {
            listing.exact.emplace(entry.name, entry.name);
            listing.folded.emplace(FoldCase(entry.name), entry.name);
        }
        return &listing;
    }
};

CFileManager::CFileManager() : m_pListings(std::make_unique<SListingCache>()) {}
CFileManager::~CFileManager() = default;

std::string CFileManager::ResolveNoCase(const std::string& folder, const std::string& relative) const
{
    CCriticalSectionLock lock(m_pListings->lock);
    std::string current = folder;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string segment = relative.substr(start, end - start);
        start = end + 1;
        if (segment.empty() || segment == ".")
            continue;
        const SFolderListing* listing = m_pListings->Get(current);
        if (!listing)
            return std::string();
        auto exact = listing->exact.find(segment);
        const std::string* name = nullptr;
        if (exact != listing->exact.end()) {
            name = &exact->second;
        } else {
            auto folded = listing->folded.find(FoldCase(segment));
            if (folded == listing->folded.end())
                return std::string();
            name = &folded->second;
        }
        if (current.empty() || current.back() != '/')
            current += '/';
        current += *name;
    }
    return current;
}

bool CFileManager::Mount(const CString& path)
{
    const CString section = CString("Adding PAK File '") + path.c_str() + "'";
    CLogSection logSection(section.c_str());
    auto pak = std::make_unique<CPakFile>();
    if (!pak->Load(path)) {
        m_lastMountError = pak->GetLastError();
        return false;
    }
    m_packs.push_back(std::move(pak));
    return true;
}

void CFileManager::UnmountAll()
{
    m_packs.clear();
}

bool CFileManager::Open(const CString& path, CFile& file)
{
    for (const auto& pak : m_packs) {
        const int index = pak->Find(path.c_str());
        if (index >= 0)
            return pak->OpenEntry(index, file);
    }
    if (!m_looseFilesAllowed)
        return false;
    return OpenLoose(path, file);
}

const CPakFile* CFileManager::FindPak(const CString& path) const
{
    for (const auto& pak : m_packs)
        if (pak->Find(path.c_str()) >= 0)
            return pak.get();
    return nullptr;
}

bool CFileManager::OpenLoose(const CString& path, CFile& file) const
{
    CLog& log = CLog::GetInstance();
    if (path.GetLength() > PakFormat::kMaxPath) {
        log.WriteLine("CFileManager::Open(...) : Path is too long (%d characters)", path.GetLength());
        return false;
    }
    std::string relative(path.c_str());
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (!IsContainedPath(relative.c_str())) {
        log.WriteLine("CFileManager::Open(...) : Refused path outside the data folder '%s'", path.c_str());
        return false;
    }
    const std::string folder = m_baseFolder.GetLength() == 0 ? std::string(".") : std::string(m_baseFolder.c_str());
    std::string name = m_baseFolder.GetLength() == 0 ? relative : folder + "/" + relative;
    int64_t size = 0;
    // One open answers whether the file exists, is a regular file and how
    // large it is; only a miss goes folder by folder.
    std::shared_ptr<CFileDescriptor> source = CFileDescriptor::Open(name.c_str(), size);
    if (!source) {
        name = ResolveNoCase(folder, relative);
        if (name.empty())
            return false;
        source = CFileDescriptor::Open(name.c_str(), size);
        if (!source)
            return false;
    }
    if (size > int64_t(INT32_MAX)) {
        log.WriteLine("CFileManager::Open(...) : File is larger than 2 GiB '%s'", path.c_str());
        return false;
    }
    file.Attach(std::move(source), size, 0, -1, false);
    return true;
}

void CFileManager::FindFiles(const CString& pattern, std::vector<CString>& names) const
{
    if (m_looseFilesAllowed) {
        FindLooseFiles(pattern, names);
        return;
    }
    for (const auto& pak : m_packs) {
        for (int i = 0; i < pak->GetEntryCount(); ++i) {
            const CString name = pak->GetEntryName(i);
            if (MatchWildcard(name.c_str(), pattern.c_str()))
                names.push_back(name);
        }
    }
}

void CFileManager::FindLooseFiles(const CString& pattern, std::vector<CString>& names) const
{
    const fs::path base = m_baseFolder.GetLength() == 0 ? fs::path(".") : fs::path(m_baseFolder.c_str());
    // Folders still to list, relative to the base; the most recent first.
    std::vector<std::string> pending{std::string()};
    while (!pending.empty()) {
        const std::string folder = pending.back();
        pending.pop_back();
        std::vector<std::pair<std::string, bool>> entries; // name, is folder
        std::error_code error;
        for (fs::directory_iterator it(folder.empty() ? base : base / folder, error), end; !error && it != end;
             it.increment(error)) {
            std::error_code kindError;
            // Linked folders are not followed: a link cycle would never end.
            const bool isFolder = it->is_directory(kindError) && !it->is_symlink(kindError);
            entries.emplace_back(it->path().filename().string(), isFolder);
        }
        std::sort(entries.begin(), entries.end());
        for (const auto& [name, isFolder] : entries) {
            const std::string relative = folder.empty() ? name : folder + "/" + name;
            if (isFolder)
                pending.push_back(relative);
            else if (MatchWildcard(relative.c_str(), pattern.c_str()))
                names.emplace_back(relative.c_str());
        }
    }
}

} // namespace Engine
