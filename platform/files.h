// Whole-file reads and writes that never leave a half-written file behind.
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

// Removes the file at path; a file that is not there counts as removed. On
// failure returns false with why (the system's reason).
bool RemoveFile(const std::string& path, std::string& why);

enum class ReadStatus {
    Read,
    CannotOpen,  // the system refused: why holds its reason
    NotAFile,    // a folder, a device, a pipe
    TooLarge,    // more than maxBytes
};

// Reads a regular file of at most maxBytes into bytes. Anything but
// ReadStatus::Read comes with why, a sentence without its full stop; bytes is
// then unspecified. Pipes and devices are turned away without waiting on
// them.
ReadStatus ReadSmallFile(const std::string& path, size_t maxBytes, std::string& bytes, std::string& why);
