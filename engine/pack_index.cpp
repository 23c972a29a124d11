/*
 * Parses a zip directory from the end of the file backwards: the end record gives the directory's
 * place, each directory entry gives a local header's place, and that gives the place of the data.
 * Each offset and length is checked against the part of the file it must lie in before it is used.
 * One entry that doesn't fit refuses the whole pack, and the caller then turns to libzip.
 */
#include "engine/pack_index.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace engine {

namespace {

constexpr uint32_t kLocalHeader = 0x04034b50u, kDirectoryEntry = 0x02014b50u, kEndOfDirectory = 0x06054b50u;
constexpr size_t kLocalHeaderSize = 30, kDirectoryEntrySize = 46, kEndSize = 22;
// Larger directories than any pack of pictures has are not read here.
constexpr uint32_t kLargestDirectory = 1u << 24;
constexpr uint16_t kEncrypted = 1u << 0, kStrongEncryption = 1u << 6, kDirectoryEncrypted = 1u << 13;

uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const unsigned char* p)
{
    // Widened before shifting: a top byte of 0x80 or more shifted by 24 would overflow a signed
    // int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Within 0x20 to 0x7E, UTF-8 and the old zip code page agree, so a name can be kept as raw bytes
// without conversion.
bool PlainName(const unsigned char* p, size_t n)
{
    if (n == 0) return false;
    for (size_t i = 0; i < n; ++i)
        if (p[i] < 0x20 || p[i] > 0x7E) return false;
    return true;
}

// Adds entries as it goes, so a false return can leave some behind; ReadPackIndex clears them.
bool ReadWhole(int fd, std::vector<PackIndexEntry>& entries)
{
    entries.clear();
    struct stat st;
    // The least size keeps fileSize - kEndSize below from wrapping.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) < kEndSize) return false;
    const uint64_t fileSize = uint64_t(st.st_size);
    unsigned char end[kEndSize];
    // The end record is looked for in the last 22 bytes only, which is why an archive comment
    // can't be read here.
    if (!ReadPackBytes(fd, end, kEndSize, fileSize - kEndSize) || Le32(end) != kEndOfDirectory) return false;
    const uint16_t disk = Le16(end + 4), directoryDisk = Le16(end + 6), onDisk = Le16(end + 8), total = Le16(end + 10);
    const uint32_t directorySize = Le32(end + 12), directoryOffset = Le32(end + 16);
    const uint16_t commentLength = Le16(end + 20);
    // The directory must end exactly where the end record starts. The sum is taken in 64 bits so
    // that a huge offset can't wrap round to a match, and the size is capped before memory is
    // allocated for it.
    if (disk != 0 || directoryDisk != 0 || onDisk != total || total == 0xFFFF || commentLength != 0 ||
        directorySize > kLargestDirectory || uint64_t(directoryOffset) + directorySize != fileSize - kEndSize)
        return false;
    std::vector<unsigned char> directory(directorySize);
    if (directorySize && !ReadPackBytes(fd, directory.data(), directorySize, directoryOffset)) return false;

    size_t at = 0;
    std::vector<unsigned char> local;
    for (uint16_t i = 0; i < total; ++i) {
        // `at` never passes directorySize, so the subtraction can't wrap.
        if (directorySize - at < kDirectoryEntrySize) return false;
        const unsigned char* d = directory.data() + at;
        const uint16_t needed = Le16(d + 6), flags = Le16(d + 8), method = Le16(d + 10);
        const uint32_t crc = Le32(d + 16), compressed = Le32(d + 20), size = Le32(d + 24);
        const uint16_t nameLength = Le16(d + 28), extraLength = Le16(d + 30), entryComment = Le16(d + 32);
        const uint16_t startDisk = Le16(d + 34);
        const uint32_t localOffset = Le32(d + 42);
        // A stored entry grows only by the cipher's 12-byte header: size 100 must come with
        // compressed 112.
        if (Le32(d) != kDirectoryEntry || needed > 20 || method != 0 || (flags & kEncrypted) == 0 ||
            (flags & (kStrongEncryption | kDirectoryEncrypted)) != 0 || extraLength != 0 || entryComment != 0 ||
            startDisk != 0 || compressed != uint64_t(size) + 12 || size == 0xFFFFFFFFu)
            return false;
        if (directorySize - at - kDirectoryEntrySize < nameLength || !PlainName(d + kDirectoryEntrySize, nameLength))
            return false;
        PackIndexEntry e;
        e.name.assign(reinterpret_cast<const char*>(d + kDirectoryEntrySize), nameLength);
        e.crc = crc;
        e.compressedSize = compressed;
        e.size = size;
        e.dosTime = Le16(d + 12);
        at += kDirectoryEntrySize + nameLength;

        // The local header: the same entry, stored the same way, its bytes
        // wholly before the directory.
        local.resize(kLocalHeaderSize + nameLength);
        // The local header has a fixed part and a name, read together. Its CRC and sizes aren't
        // compared; the entry keeps the directory's.
        if (uint64_t(localOffset) + local.size() > directoryOffset ||
            !ReadPackBytes(fd, local.data(), local.size(), localOffset))
            return false;
        const unsigned char* l = local.data();
        if (Le32(l) != kLocalHeader || Le16(l + 6) != flags || Le16(l + 8) != method || Le16(l + 26) != nameLength ||
            Le16(l + 28) != 0 || std::memcmp(l + kLocalHeaderSize, e.name.data(), nameLength) != 0)
            return false;
        // A header at offset 0 with a 5-byte name puts the data at 35.
        e.dataOffset = uint64_t(localOffset) + local.size();
        if (e.dataOffset + compressed > directoryOffset) return false;
        entries.push_back(std::move(e));
    }
    // Bytes left over mean the entry count and the directory's size disagree.
    return at == directorySize;
}

}  // namespace

bool ReadPackBytes(int fd, void* into, size_t n, uint64_t at)
{
    auto* p = static_cast<unsigned char*>(into);
    while (n > 0) {
        // pread leaves the descriptor's own position alone, so reads don't depend on what was read
        // before. A short read goes round again; end of file or an error fails.
        const ssize_t got = pread(fd, p, n, off_t(at));
        if (got <= 0) return false;
        p += got;
        n -= size_t(got);
        at += uint64_t(got);
    }
    return true;
}

bool ReadPackIndex(int fd, std::vector<PackIndexEntry>& entries)
{
    if (ReadWhole(fd, entries)) return true;
    entries.clear();
    return false;
}

}  // namespace engine
