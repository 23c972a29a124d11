/*
 * Opens the file first and checks the open descriptor afterwards, so type and size belong to the
 * very file that is read. A refusal after opening sets the reason and still reaches the one close
 * at the end.
 */
#include "engine/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/opened_files.h"

bool ReadRegularFile(const char* path, size_t limit, std::string& bytes, std::string& problem)
{
    bytes.clear();
    // Without O_NONBLOCK, opening a pipe that has no writer would wait here, before fstat could
    // refuse it.
    const int fd = path ? open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    if (fd < 0) {
        problem = !path || errno == ENOENT ? "not found" : std::strerror(errno);
        return false;
    }
    NoteFileOpened(path);
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (!ok) {
        problem = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        problem = "not a regular file";
        ok = false;
    } else if (size_t(st.st_size) > limit) {
        // A limit of 1048576 reads "1 MB", one of 65536 "64 KB".
        problem = limit % (1u << 20) == 0 ? "larger than " + std::to_string(limit >> 20) + " MB"
                                          : "larger than " + std::to_string(limit >> 10) + " KB";
        ok = false;
    }
    if (ok) {
        bytes.resize(size_t(st.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = read(fd, &bytes[done], bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += size_t(n);
        }
        // If the file shrank after fstat, this cuts off the zero bytes that the first resize left.
        bytes.resize(done);
    }
    close(fd);
    return ok;
}
