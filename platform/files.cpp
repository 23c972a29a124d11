#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/opened_files.h"

namespace {

std::string Reason(int error) { return std::strerror(error); }

FileSyncCall fileSync = &fsync;

// A size limit as a player reads it.
std::string Amount(size_t bytes)
{
    constexpr size_t kKB = 1024, kMB = 1024 * 1024;
    if (bytes >= kMB && bytes % kMB == 0) return std::to_string(bytes / kMB) + " MB";
    if (bytes >= kKB && bytes % kKB == 0) return std::to_string(bytes / kKB) + " KB";
    return std::to_string(bytes) + " bytes";
}

// The folder part of a path ("." for a bare name) and the name in it.
void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A new, empty file of our own beside the target; -1 with errno set when
// none could be made.
int CreateSibling(const std::string& folder, const std::string& name, std::string& made)
{
    static unsigned counter = 0;
    // Keep the temporary name within the file system's limit on names.
    const std::string stem = name.substr(0, 180);
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = folder + "/." + stem + "." + std::to_string(getpid()) + "." + std::to_string(++counter) + ".tmp";
        const int fd = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool ReplaceFile(const std::string& path, const std::string& bytes, std::string& why)
{
    if (path.empty()) {
        why = Reason(ENOENT);
        return false;
    }
    // Saving over a link keeps the link and replaces what it points to; a
    // link to nothing yet is replaced itself.
    std::string target = path;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* resolved = realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    std::string folder, name;
    SplitPath(target, folder, name);

    std::string temporary;
    const int fd = CreateSibling(folder, name, temporary);
    if (fd < 0) {
        why = Reason(errno);
        return false;
    }
    // The new file keeps the permissions of the one it replaces.
    if (stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) fchmod(fd, info.st_mode & 07777);

    int error = 0;
    if (!WriteAll(fd, bytes) || fileSync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        why = Reason(error);
        return false;
    }
    // Make the rename itself last across a crash.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

FileSyncCall SetFileSyncCall(FileSyncCall call)
{
    const FileSyncCall before = fileSync;
    fileSync = call ? call : &fsync;
    return before;
}

ReadStatus ReadSmallFile(const std::string& path, size_t maxBytes, std::string& bytes, std::string& why)
{
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        why = Reason(error);
        errno = error;
        return ReadStatus::CannotOpen;
    }
    NoteFileOpened(path.c_str());
    ReadStatus status = ReadStatus::Read;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        why = Reason(errno);
        status = ReadStatus::CannotOpen;
    } else if (!S_ISREG(info.st_mode)) {
        why = S_ISDIR(info.st_mode) ? "It is a folder" : "It is not a regular file";
        status = ReadStatus::NotAFile;
    } else if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        // Refused before a byte is read: a sparse file can claim terabytes.
        status = ReadStatus::TooLarge;
    } else {
        bytes.reserve(static_cast<size_t>(info.st_size));
    }
    char buffer[4096];
    while (status == ReadStatus::Read) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = Reason(errno);
            status = ReadStatus::CannotOpen;
        } else if (n == 0) {
            break;
        } else if (static_cast<size_t>(n) > maxBytes - bytes.size()) {
            // A file that grows while it is read.
            status = ReadStatus::TooLarge;
        } else {
            bytes.append(buffer, static_cast<size_t>(n));
        }
    }
    if (status == ReadStatus::TooLarge) why = "It is larger than " + Amount(maxBytes);
    if (status != ReadStatus::Read) bytes.clear();
    close(fd);
    return status;
}

FileLock::FileLock(const std::string& path, std::string& why)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = Reason(errno);
        return;
    }
    // Another game holds it only while it writes; one that holds it for
    // seconds is stuck, and waiting on it would freeze this game too.
    constexpr int kTries = 250;
    const struct timespec pause = {0, 20 * 1000 * 1000};
    int error = EWOULDBLOCK;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        error = errno;
        if (error != EWOULDBLOCK && error != EINTR) break;
        nanosleep(&pause, nullptr);
    }
    busy_ = error == EWOULDBLOCK || error == EINTR;
    why = busy_ ? "Another running game keeps it locked" : Reason(error);
    close(fd);
}

FileLock::~FileLock()
{
    // Closing the descriptor releases the lock.
    if (fd_ >= 0) close(fd_);
}

void* ReserveZeroPages(size_t bytes)
{
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : pages;
}

void ReleaseZeroPages(void* pages, size_t bytes)
{
    if (pages) munmap(pages, bytes);
}

bool RemoveFile(const std::string& path, std::string& why)
{
    if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    why = Reason(errno);
    return false;
}
