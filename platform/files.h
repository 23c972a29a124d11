// Whole-file reads and writes: reads that never wait on a pipe or swallow a
// device, writes that never leave a half-written file behind.
#pragma once

#include <cstddef>
#include <string>

// Replaces the file at path with bytes: writes a new file beside it in the
// same folder, flushes it to the disk and renames it over the old one, so
// the old file stays whole until the new one is complete. A path that names
// a symbolic link replaces the file the link points to. On failure returns
// false with why (the system's reason), removes the new file and leaves any
// old one as it was.
bool ReplaceFile(const std::string& path, const std::string& bytes, std::string& why);

// What ReplaceFile flushes the new file with (fsync). A test puts a failing
// one in its place to see the old file kept; returns the one it replaces.
using FileSyncCall = int (*)(int fd);
FileSyncCall SetFileSyncCall(FileSyncCall call);

// Removes the file at path; a file that is not there counts as removed. On
// failure returns false with why (the system's reason).
bool RemoveFile(const std::string& path, std::string& why);

enum class ReadStatus {
    Read,
    CannotOpen,  // the system refused: why holds its reason, errno its number
    NotAFile,    // a folder, a device, a pipe
    TooLarge,    // more than maxBytes
};

// The one way the game reads a whole file that a player may have replaced:
// opened without waiting (a pipe nobody writes to is no file), checked to be
// a regular file on the opened descriptor, and read only up to maxBytes, so
// that /dev/zero, a FIFO or a huge sparse file costs neither time nor
// memory. Anything but ReadStatus::Read comes with why, a sentence without
// its full stop; bytes is then empty.
ReadStatus ReadSmallFile(const std::string& path, size_t maxBytes, std::string& bytes, std::string& why);

// An exclusive lock (flock) on an existing file or folder, held for as long
// as the object lives, so that two running games take turns at a shared
// file: they lock the folder it lies in. A lock that another game holds is
// waited for a few seconds at most; then busy() is true. A lock that cannot
// be had leaves held() false with why.
class FileLock {
public:
    FileLock(const std::string& path, std::string& why);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }
    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    bool busy_ = false;
};

// Zero-filled memory straight from the system, paid for only where it is
// touched; null when the system has none. Freed with ReleaseZeroPages and
// the same size.
void* ReserveZeroPages(size_t bytes);
void ReleaseZeroPages(void* pages, size_t bytes);
