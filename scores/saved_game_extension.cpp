/*
 * Packs the next colours and the generator's state into a block that can follow the game in a
 * saved file, and reads one back. Encoding builds the payload first, because its length goes into
 * the header, and ends with a checksum over header and payload. Decoding goes from the outside in:
 * tag, length, checksum, version, then the fields, so no field is interpreted before the bytes are
 * known to be intact. Numbers are little-endian whatever the machine.
 */
#include "scores/saved_game_extension.h"

#include <array>
#include <cstring>

namespace {

constexpr char kTag[4] = {'T', 'V', 'R', 'X'};
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderBytes = 12;  // tag, version, length
constexpr size_t kChecksumBytes = 4;
constexpr size_t kFixedPayload = 20;  // count, three colours, generator length
constexpr int kMostNext = 3;
constexpr int kColors = 7;

void PutU32(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

uint32_t U32At(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended where char
    // is signed and set all the higher bits.
    for (int i = 0; i < 4; ++i) value |= uint32_t(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return value;
}

const std::array<uint32_t, 256>& CrcTable()
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // One step per bit, lowest first. For n = 128 seven shifts leave 1, and the eighth
            // step gives 0xEDB88320.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

}  // namespace

uint32_t Crc32(const char* data, size_t size)
{
    const auto& table = CrcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Checks nothing: a count outside 0 to 3, or a non-zero colour in an unused slot, gives a block
// that decoding refuses.
std::string EncodeGameExtension(const GameExtension& extension)
{
    std::string payload;
    PutU32(payload, static_cast<uint32_t>(extension.nextCount));
    for (int32_t color : extension.nextColors) PutU32(payload, static_cast<uint32_t>(color));
    PutU32(payload, static_cast<uint32_t>(extension.generator.size()));
    payload += extension.generator;

    std::string block(kTag, sizeof kTag);
    PutU32(block, kVersion);
    PutU32(block, static_cast<uint32_t>(payload.size()));
    block += payload;
    PutU32(block, Crc32(block.data(), block.size()));
    return block;
}

// Fills why only for Damaged and Newer, and changes extension only when it returns Valid. Bytes
// after the checksum are ignored.
ExtensionStatus DecodeGameExtension(const std::string& trailing, GameExtension& extension, std::string& why)
{
    if (trailing.empty()) return ExtensionStatus::Absent;
    if (trailing.size() < sizeof kTag || std::memcmp(trailing.data(), kTag, sizeof kTag) != 0)
        return ExtensionStatus::NotABlock;
    if (trailing.size() < kHeaderBytes + kChecksumBytes) {
        why = "the block after the game is cut short at " + std::to_string(trailing.size()) + " bytes";
        return ExtensionStatus::Damaged;
    }
    const uint32_t length = U32At(trailing, 8);
    // The size check above keeps this subtraction from wrapping. With 50 bytes, length may be at
    // most 34.
    if (length > trailing.size() - kHeaderBytes - kChecksumBytes) {
        why = "the block after the game says it holds " + std::to_string(length) + " bytes; the file has " +
              std::to_string(trailing.size() - kHeaderBytes - kChecksumBytes);
        return ExtensionStatus::Damaged;
    }
    const size_t end = kHeaderBytes + length;
    // Tested before the version, so a damaged version number counts as Damaged, not Newer.
    if (Crc32(trailing.data(), end) != U32At(trailing, end)) {
        why = "the block after the game fails its checksum";
        return ExtensionStatus::Damaged;
    }
    const uint32_t version = U32At(trailing, 4);
    if (version != kVersion) {
        why = "the block after the game is of version " + std::to_string(version) + "; this game reads version " +
              std::to_string(kVersion);
        return ExtensionStatus::Newer;
    }

    GameExtension read;
    if (length < kFixedPayload) {
        why = "the block after the game holds only " + std::to_string(length) + " bytes";
        return ExtensionStatus::Damaged;
    }
    const size_t p = kHeaderBytes;
    read.nextCount = static_cast<int32_t>(U32At(trailing, p));
    if (read.nextCount < 0 || read.nextCount > kMostNext) {
        why = "the block after the game has " + std::to_string(read.nextCount) + " next balls";
        return ExtensionStatus::Damaged;
    }
    for (int i = 0; i < kMostNext; ++i) {
        const auto color = static_cast<int32_t>(U32At(trailing, p + 4 + 4 * i));
        // Unused slots must hold 0: with a count of 2, the colours 3, 5, 0 pass and 3, 5, 1 do
        // not.
        const bool fits = i < read.nextCount ? color >= 1 && color <= kColors : color == 0;
        if (!fits) {
            why = "the block after the game has colour " + std::to_string(color) + " for next ball " +
                  std::to_string(i + 1);
            return ExtensionStatus::Damaged;
        }
        read.nextColors[i] = color;
    }
    const uint32_t generatorBytes = U32At(trailing, p + 16);
    // The generator's state must fill the rest of the payload exactly; its content is left to the
    // caller to judge.
    if (generatorBytes != length - kFixedPayload) {
        why = "the block after the game has a generator state of " + std::to_string(generatorBytes) +
              " bytes in a payload of " + std::to_string(length);
        return ExtensionStatus::Damaged;
    }
    read.generator = trailing.substr(p + kFixedPayload, generatorBytes);
    extension = read;
    return ExtensionStatus::Valid;
}
