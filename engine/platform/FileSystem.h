// File-system calls the core's file code and the config writers need that
// have no standard-library form with the guarantees we want: atomic
// replacement with fsync, directory creation with a given mode, listing, and
// read-only descriptors read with positioned reads (several readers can
// share one descriptor, as none of them moves a file position).
//
// Paths are UTF-8 byte strings, as the kernel takes them. Functions returning
// bool leave errno describing the failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Platform {

struct SDirectoryEntry
{
    std::string name; // file name only, never "." or ".."
    bool isDirectory = false; // symbolic links count as what they point to
};

// True when path names a regular file (after following symbolic links).
bool FileExists(const std::string& path);
// True when path names a directory (after following symbolic links).
bool IsDirectory(const std::string& path);

// Creates path and every missing parent. Only folders this call creates get
// `mode` (exactly, whatever the umask); existing ones are left alone. True
// when path is a directory afterwards.
bool CreateDirectories(const std::string& path, unsigned mode = 0755);

// rename(2): replaces an existing target atomically on one file system.
bool RenameFile(const std::string& from, const std::string& to);
// Renames only when nothing has the target name; false (errno EEXIST) when
// something has.
bool RenameFileNoReplace(const std::string& from, const std::string& to);
// Removes a file (not a directory); false when it did not exist.
bool RemoveFile(const std::string& path);

// Why path cannot be read as a file: empty when it opens for reading and is
// not a folder, "is a folder" for a directory, else the system's text for
// the failure ("No such file or directory", "Permission denied", ...).
std::string DescribeReadProblem(const std::string& path);
// The system's text for an errno value.
std::string DescribeError(int error);

// The entries of a folder sorted by name (byte order), without "." and "..".
// False (and an empty list) when the folder cannot be read.
bool ListDirectory(const std::string& path, std::vector<SDirectoryEntry>& entries);

// Opens a regular file for reading (close-on-exec) and gives its size; -1
// when it cannot be opened or is not a regular file (errno ENOENT, EISDIR...).
int OpenFileForReading(const char* path, int64_t& size);
// Reads up to count bytes at offset without moving any file position,
// retrying interrupted and partial reads; fewer bytes only at the end of the
// file. -1 on an error.
int64_t ReadFileAt(int descriptor, void* buffer, size_t count, int64_t offset);
// The current size of an open file; -1 on an error.
int64_t GetOpenFileSize(int descriptor);
void CloseFile(int descriptor);
// The modification time of a file or folder in nanoseconds since the epoch
// (as the file system keeps it); false when it cannot be read.
bool GetModificationTime(const char* path, int64_t& nanoseconds);

// Replaces the file at path with exactly `size` bytes of `data`, so that a
// crash or power loss at any moment leaves either the old or the new content,
// never a truncated file: the data goes to "<path>.tmp", is flushed to disk,
// renamed over path, and the folder entry is flushed too. An existing
// target's permission bits are kept. On failure the target is untouched and
// the temporary file removed.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, const void* data, size_t size);

} // namespace Engine::Platform
