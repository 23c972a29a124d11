// What a saved game keeps beyond the board, the flight and the clock: the
// next colours and the random generator's state, so that a loaded game shows
// the same preview and spawns the same balls as the game that was saved.
//
// It is one block after the game's own bytes, which stay as they always
// were, so a reader that knows only those still loads the file:
//
//   offset  size  field
//   0       4     tag "TVRX"
//   4       4     version (uint32, 1)
//   8       4     payload length L (uint32)
//   12      L     payload
//   12 + L  4     CRC-32 (IEEE, as zlib computes it) of bytes 0 .. 12 + L
//
// Payload, version 1: next count (int32, 0..3), the three next colours
// (int32; the first `count` in 1..7, the rest 0), the generator state's
// length G (uint32), then its G bytes as the board's generator writes them.
//
// Anything after the game's bytes that is not such a block is ignored, as is
// anything after the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct GameExtension {
    int32_t nextCount = 0;
    int32_t nextColors[3] = {0, 0, 0};
    std::string generator;  // opaque here; the board reads it
};

// The block for these values.
std::string EncodeGameExtension(const GameExtension& extension);

enum class ExtensionStatus {
    Valid,
    Absent,     // nothing after the game's bytes
    NotABlock,  // bytes there, but not starting with the tag
    Damaged,    // the tag, but a length, checksum or value that does not hold
    Newer,      // a version this game does not know
};

// Reads the block at the start of `trailing` (the bytes after the game's
// own). Anything but Valid leaves `extension` as it was; Damaged and Newer
// come with why, a sentence without its full stop, for the log.
ExtensionStatus DecodeGameExtension(const std::string& trailing, GameExtension& extension, std::string& why);

// CRC-32 (the IEEE polynomial, reflected, as in zlib and PNG).
uint32_t Crc32(const char* data, size_t size);

// The most a block may take in a file, header and checksum included.
constexpr size_t kLargestGameExtension = 64 * 1024;
