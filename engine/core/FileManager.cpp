#include "engine/core/FileManager.h"

#include "engine/core/File.h"
#include "engine/core/Log.h"
#include "engine/core/PakFile.h"
#include "engine/core/PakFormat.h"
#include "engine/core/Path.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace Engine {

namespace fs = std::filesystem;

namespace {

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The entry of the folder whose name equals the given one ignoring case
// (the smallest such name when several do); empty when none does.
fs::path FindNoCase(const fs::path& folder, const std::string& name)
{
    std::error_code error;
    std::string best;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string candidate = it->path().filename().string();
        if (EqualNoCase(candidate, name) && (best.empty() || candidate < best))
            best = candidate;
    }
    return best.empty() ? fs::path() : folder / best;
}

// The existing file for a relative '/' path under the folder, matching each
// segment exactly when it exists and otherwise ignoring case.
fs::path ResolveNoCase(const fs::path& folder, const std::string& relative)
{
    fs::path current = folder;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string segment = relative.substr(start, end - start);
        start = end + 1;
        if (segment.empty() || segment == ".")
            continue;
        std::error_code error;
        if (fs::exists(current / segment, error)) {
            current /= segment;
            continue;
        }
        current = FindNoCase(current, segment);
        if (current.empty())
            return current;
    }
    return current;
}

bool IsRegularFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

} // namespace

CFileManager& CFileManager::GetInstance()
{
    static CFileManager manager;
    return manager;
}

CFileManager::CFileManager() = default;
CFileManager::~CFileManager() = default;

bool CFileManager::Mount(const CString& path)
{
    const CString section = CString("Adding PAK File '") + path.c_str() + "'";
    CLogSection logSection(section.c_str());
    auto pak = std::make_unique<CPakFile>();
    if (!pak->Load(path))
        return false;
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
    const fs::path folder = m_baseFolder.GetLength() == 0 ? fs::path(".") : fs::path(m_baseFolder.c_str());
    fs::path name = m_baseFolder.GetLength() == 0 ? fs::path(relative) : folder / relative;
    if (!IsRegularFile(name)) {
        name = ResolveNoCase(folder, relative);
        if (name.empty() || !IsRegularFile(name))
            return false;
    }
    FILE* handle = std::fopen(name.c_str(), "rb");
    if (!handle)
        return false;
    std::error_code error;
    const auto size = fs::file_size(name, error);
    if (error || size > uintmax_t(INT32_MAX)) {
        log.WriteLine("CFileManager::Open(...) : File is larger than 2 GiB '%s'", path.c_str());
        std::fclose(handle);
        return false;
    }
    file.Attach(handle, 0, -1, false);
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
