/*
 * Wraps POSIX file calls so that success and failure come back as return values, with errno
 * carrying the reason where the code takes care to preserve it. The central path is the atomic
 * write: the bytes go into a sibling temporary file, are flushed, renamed over the target, and
 * then the folder itself is flushed. Directory creation walks the path level by level, and the
 * read helpers work on a plain descriptor that the caller owns and must close. No state is kept
 * between calls.
 */
#include "engine/platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine::Platform {

namespace {

bool StatIs(const std::string& path, mode_t type)
{
    struct stat st
    {};
    // The mask isolates the file-type bits, so permission bits in st_mode cannot disturb the
    // comparison.
    return !path.empty() && stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

// mkdir for one level; EEXIST is fine when a directory is there.
bool MakeOneDirectory(const std::string& path, unsigned mode)
{
    if (mkdir(path.c_str(), mode_t(mode)) == 0)
        return chmod(path.c_str(), mode_t(mode)) == 0; // the umask must not widen or narrow it
    if (errno != EEXIST)
        return false;
    if (IsDirectory(path))
        return true;
    // The name is taken by something other than a directory. IsDirectory may have changed errno
    // meanwhile, so the reason is set afresh.
    errno = ENOTDIR;
    return false;
}

bool WriteAllBytes(int fd, const char* data, size_t size)
{
    // write may accept only part of the data: of 10 bytes with 4 taken, the next turn starts at
    // byte 4 with 6 left. An interrupted call has written nothing and is simply repeated.
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

// "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/", since cutting at slash 0 would
// leave an empty name.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a rename durable. Best effort: the rename already happened, and some
// file systems refuse fsync on a folder.
void SyncFolder(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Writes and flushes the temporary file; keeps the target's permission bits
// when it exists, else the usual 0666 less the umask.
bool WriteTemporary(const std::string& tmp, const std::string& target, const void* data, size_t size)
{
    struct stat st
    {};
    bool keepMode = stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // A leftover from an interrupted write would make the O_EXCL open below fail, so it goes
    // first; finding none is the usual case.
    if (unlink(tmp.c_str()) != 0 && errno != ENOENT)
        return false;
    // O_EXCL | O_NOFOLLOW: a link planted at the temporary name is never followed.
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // The order matters: the mode is set and the bytes are flushed before the caller renames, so
    // the target's name never points at unflushed content. fchmod is needed because the mode given
    // to open is cut by the umask; 07777 drops the file-type bits.
    bool ok = (!keepMode || fchmod(fd, st.st_mode & 07777) == 0) &&
        WriteAllBytes(fd, static_cast<const char*>(data), size) && fsync(fd) == 0;
    int savedErrno = errno;
    // A failed close counts as a failed write. If an earlier step failed, its errno is the one to
    // report, so it is restored after close.
    if (close(fd) != 0 && ok)
        return false;
    errno = savedErrno;
    return ok;
}

} // namespace

bool FileExists(const std::string& path)
{
    return StatIs(path, S_IFREG);
}

bool IsDirectory(const std::string& path)
{
    return StatIs(path, S_IFDIR);
}

// "a/b//c" makes "a", then "a/b", skips the empty level at the second slash, and makes the whole
// path last. A failure part way leaves the levels already made in place.
bool CreateDirectories(const std::string& path, unsigned mode)
{
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    // Every prefix ending before a '/' is a level; the root needs no mkdir.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        if (path[pos - 1] == '/')
            continue; // "a//b"
        if (!MakeOneDirectory(path.substr(0, pos), mode))
            return false;
    }
    // With a trailing slash the loop has already made the last level; "/" alone also ends here
    // without any mkdir.
    return path.back() == '/' || MakeOneDirectory(path, mode);
}

bool RenameFile(const std::string& from, const std::string& to)
{
    return rename(from.c_str(), to.c_str()) == 0;
}

bool RenameFileNoReplace(const std::string& from, const std::string& to)
{
    // The kernel checks for the target and renames in one step, so nothing can take the name in
    // between, as it could after a separate existence test.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these two errors mean that the flag is not supported; others, EEXIST among them, are
    // real answers and go to the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link cannot replace anything.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    return unlink(from.c_str()) == 0;
}

std::string DescribeError(int error)
{
    char buffer[256];
    // The GNU strerror_r returns its text, which need not be in buffer.
    return strerror_r(error, buffer, sizeof(buffer));
}

std::string DescribeReadProblem(const std::string& path)
{
    if (IsDirectory(path))
        return "is a folder";
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe. An empty
    // path skips the open and is reported as ENOENT.
    const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return DescribeError(path.empty() ? ENOENT : errno);
    close(fd);
    return std::string();
}

bool RemoveFile(const std::string& path)
{
    return unlink(path.c_str()) == 0;
}

bool ListDirectory(const std::string& path, std::vector<SDirectoryEntry>& entries)
{
    entries.clear();
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return false;
    // Entry names are relative to the listed folder, so the stat for links needs the folder in
    // front: "maps" becomes "maps/", while "maps/" stays as it is.
    std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isDirectory = entry->d_type == DT_DIR;
        // The type from readdir saves a stat for ordinary entries. Links, and file systems that
        // give no type, need one to learn what the name leads to.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
            isDirectory = IsDirectory(prefix + name);
        entries.push_back({std::move(name), isDirectory});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const SDirectoryEntry& a, const SDirectoryEntry& b) { return a.name < b.name; });
    return true;
}

int OpenFileForReading(const char* path, int64_t& size)
{
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    struct stat st
    {};
    if (fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode)) {
        int savedErrno = errno;
        // st starts zeroed, so a mode other than 0 means that fstat worked and the file is of the
        // wrong kind; errno then holds nothing useful and is chosen here.
        if (st.st_mode != 0)
            savedErrno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(descriptor);
        errno = savedErrno;
        return -1;
    }
    size = int64_t(st.st_size);
    return descriptor;
}

// For 100 bytes of which the first pread gives 60, the next asks for 40 at offset + 60. An error
// after a partial read still returns -1, so the buffer's content must not be used then.
int64_t ReadFileAt(int descriptor, void* buffer, size_t count, int64_t offset)
{
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t got = pread(descriptor, out + done, count - done, off_t(offset) + off_t(done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += size_t(got);
    }
    return int64_t(done);
}

int64_t GetOpenFileSize(int descriptor)
{
    struct stat st
    {};
    return fstat(descriptor, &st) == 0 ? int64_t(st.st_size) : -1;
}

void CloseFile(int descriptor)
{
    // A negative descriptor is ignored, so the -1 of a failed open may be passed in.
    if (descriptor >= 0)
        close(descriptor);
}

bool GetModificationTime(const char* path, int64_t& nanoseconds)
{
    struct stat st
    {};
    if (stat(path, &st) != 0)
        return false;
    // The seconds are widened before the multiplication: 2 s and 500 ns give 2000000500.
    nanoseconds = int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
    return true;
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size)
{
    // A trailing slash names a folder; "saves/" would otherwise put the temporary file inside it
    // as "saves/.tmp".
    if (path.empty() || path.back() == '/') {
        errno = EISDIR;
        return false;
    }
    // The temporary file sits beside the target because rename is atomic only within one file
    // system.
    std::string tmp = path + ".tmp";
    if (!WriteTemporary(tmp, path, data, size) || rename(tmp.c_str(), path.c_str()) != 0) {
        // unlink may overwrite errno, and the caller needs the reason for the first failure.
        int savedErrno = errno;
        unlink(tmp.c_str());
        errno = savedErrno;
        return false;
    }
    // The new content is already in place here, so a folder that cannot be flushed does not turn
    // the result into a failure.
    SyncFolder(FolderOf(path));
    return true;
}

} // namespace Engine::Platform
