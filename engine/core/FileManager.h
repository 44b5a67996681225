// The process-wide file manager: resolves relative paths in the mounted data
// packs (in mount order) and then, when allowed, as loose files under a base
// folder.
//
// Loose paths may come from data files written on Windows: '\' is read as
// '/', and a path that does not exist as written is looked up again folder
// by folder ignoring case. That look-up keeps each folder's listing until the
// folder's modification time changes (a listing taken within two seconds of
// a change is read again next time, as a second change in the same tick of
// the file system's clock would not show). Loose paths that are absolute, contain a ".."
// segment or are longer than 259 characters are refused (logged, not found),
// so that data can never reach outside the base folder.
#pragma once

#include "engine/core/String.h"

#include <memory>
#include <vector>

namespace Engine {

class CFile;
class CPakFile;

class CFileManager
{
public:
    static CFileManager& GetInstance();

    CFileManager();
    ~CFileManager();
    CFileManager(const CFileManager&) = delete;
    CFileManager& operator=(const CFileManager&) = delete;

    // Loads a pack inside the log section "Adding PAK File '<path>'" and
    // appends it to the pack list; false (and not added) when it is damaged.
    bool Mount(const CString& path);
    // Why the last Mount that failed did ("wrong pak file ID").
    const CString& GetLastMountError() const { return m_lastMountError; }
    // Opens the path into the file (packs first, then loose files); false
    // when it is nowhere. May throw when a pack has shrunk since its mount.
    [[nodiscard]] bool Open(const CString& path, CFile& file);
    // Appends every matching name: with loose files allowed, the relative
    // paths under the base folder (packs not consulted); otherwise every
    // pack's entry names as stored, in mount and index order.
    void FindFiles(const CString& pattern, std::vector<CString>& names) const;

    void SetLooseFilesAllowed(bool allowed) { m_looseFilesAllowed = allowed; }
    bool AreLooseFilesAllowed() const { return m_looseFilesAllowed; }
    // The folder loose paths are relative to; empty means the current one.
    void SetBaseFolder(const CString& folder) { m_baseFolder = folder; }
    const CString& GetBaseFolder() const { return m_baseFolder; }

    int GetPakCount() const { return int(m_packs.size()); }
    const CPakFile& GetPak(int index) const { return *m_packs[size_t(index)]; }
    // Packs normally stay mounted until exit; tools and tests start over.
    void UnmountAll();

private:
    struct SListingCache;

    bool OpenLoose(const CString& path, CFile& file) const;
    void FindLooseFiles(const CString& pattern, std::vector<CString>& names) const;
    // The existing path for a relative '/' path under the folder, matching
    // each segment exactly when it exists and otherwise ignoring case (the
    // smallest name when several match); empty when there is none.
    std::string ResolveNoCase(const std::string& folder, const std::string& relative) const;

    std::vector<std::unique_ptr<CPakFile>> m_packs;
    std::unique_ptr<SListingCache> m_pListings;
    bool m_looseFilesAllowed = false;
    CString m_baseFolder;
    CString m_lastMountError;
};

} // namespace Engine
