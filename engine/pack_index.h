// The directory of a resource pack read straight from the file, for the
// common pack: every entry stored and under the traditional cipher, the
// file laid out plainly. Anything else is libzip's to read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct PackIndexEntry {
    std::string name;
    uint64_t dataOffset = 0;  // where the entry's bytes (the cipher's header first) start
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t crc = 0;
    uint16_t dosTime = 0;  // its top byte ends the cipher's header in packs written as Info-ZIP does
};

// The entries in the order of the directory (libzip's indices), or false for
// any file this does not read whole: an archive comment, several disks,
// 64-bit sizes, extra fields, names other than printable ASCII, an entry
// that is not stored under the traditional cipher, local headers that
// disagree with the directory, anything cut off or out of place.
bool ReadPackIndex(int fd, std::vector<PackIndexEntry>& entries);

// `n` bytes of the pack from offset `at`; false when they do not read whole.
bool ReadPackBytes(int fd, void* into, size_t n, uint64_t at);

}  // namespace engine
