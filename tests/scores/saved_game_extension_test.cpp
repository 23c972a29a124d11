// The block after a saved game's own bytes: what it holds comes back whole,
// and anything else after the game (garbage, a damaged or newer block) is
// told apart so the loader can ignore it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "scores/saved_game_extension.h"

namespace {

// Exercises the block codec purely in memory, with no file or board involved. A sample is encoded,
// sometimes altered, then decoded, and the checks look at the returned status, the reason text and
// the values read. The altered blocks come from one path: encode the sample, change some bytes,
// then optionally recompute the checksum. Decoding must either fill the caller's values completely
// or leave them untouched.
void SetU32(std::string& bytes, size_t offset, uint32_t value)
{
    // Low byte first: 14 is stored as 0E 00 00 00. The at() call throws when the offset is past
    // the end, so a wrong offset fails the test instead of writing outside the string.
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The checksum made right again after a change, so that the change itself is
// what the reader meets.
void Reseal(std::string& block)
{
    // The checksum is the last four bytes and covers everything before it, tag and version
    // included. A block shorter than four bytes would make this subtraction wrap.
    const size_t end = block.size() - 4;
    SetU32(block, end, Crc32(block.data(), end));
}

// The three colours differ from each other and from 0, so a swapped or dropped one shows up.
GameExtension Sample()
{
    GameExtension e;
    e.nextCount = 3;
    e.nextColors[0] = 7;
    e.nextColors[1] = 1;
    e.nextColors[2] = 4;
    // The explicit length of 13 keeps the zero byte inside; without it the string would stop after
    // its first 8 bytes.
    e.generator = std::string("5489 12 \0\xff 99", 13);
    return e;
}

TEST(SavedGameExtension, Crc32IsTheStandardOne)
{
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32("", 0), 0u);
}

TEST(SavedGameExtension, BlockHasItsLayoutAndReadsBackWhole)
{
    const GameExtension sample = Sample();
    const std::string block = EncodeGameExtension(sample);
    // Header 12 (tag, version, length), fixed payload 20 (count, three colours, generator length),
    // generator 13, checksum 4: 49 bytes here.
    ASSERT_EQ(block.size(), 12u + 20u + sample.generator.size() + 4u);
    EXPECT_EQ(block.substr(0, 4), "TVRX");
    EXPECT_EQ(block[4], 1);
    // The length field counts the payload alone, 20 + 13 = 33, which fits its lowest byte.
    EXPECT_EQ(static_cast<unsigned char>(block[8]), 20 + sample.generator.size());

    // The block's end comes from its length field, so bytes following it must not affect the
    // result.
    for (const std::string& after : {std::string(), std::string("anything after the block"), std::string(3, '\0')}) {
        GameExtension read;
        std::string why;
        ASSERT_EQ(DecodeGameExtension(block + after, read, why), ExtensionStatus::Valid) << why;
        EXPECT_EQ(read.nextCount, 3);
        EXPECT_EQ(read.nextColors[0], 7);
        EXPECT_EQ(read.nextColors[1], 1);
        EXPECT_EQ(read.nextColors[2], 4);
        EXPECT_EQ(read.generator, sample.generator);
    }

    // No preview drawn: no colours.
    GameExtension none;
    none.generator = "g";
    // Starts out filled, so the zeros expected below prove that decoding overwrites old colours.
    GameExtension read = Sample();
    std::string why;
    ASSERT_EQ(DecodeGameExtension(EncodeGameExtension(none), read, why), ExtensionStatus::Valid) << why;
    EXPECT_EQ(read.nextCount, 0);
    EXPECT_EQ(read.nextColors[0], 0);
    EXPECT_EQ(read.generator, "g");
}

struct Trailer {
    const char* name;
    // A function, so each block is built when its case runs rather than while the table is set up.
    std::function<std::string()> bytes;
    ExtensionStatus status;
    const char* why;  // part of the reason; empty when none is given
};

class Trailers : public ::testing::TestWithParam<Trailer> {};

// Whatever follows the game that is not a whole, valid block leaves the
// reader's values alone and says what it was.
TEST_P(Trailers, AreToldApartAndChangeNothing)
{
    // These values differ from the sample's, so even a partial write before a refusal would be
    // noticed.
    GameExtension read;
    read.nextCount = 2;
    read.nextColors[0] = 5;
    read.nextColors[1] = 6;
    read.generator = "kept";
    std::string why;
    EXPECT_EQ(DecodeGameExtension(GetParam().bytes(), read, why), GetParam().status);
    EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
    EXPECT_EQ(read.nextCount, 2);
    EXPECT_EQ(read.nextColors[0], 5);
    EXPECT_EQ(read.nextColors[2], 0);
    EXPECT_EQ(read.generator, "kept");
}

// Resealing lets a change get past the checksum to the later checks; without it the old checksum
// stays, as the flipped-byte cases need.
std::string Changed(const std::function<void(std::string&)>& change, bool reseal = true)
{
    std::string block = EncodeGameExtension(Sample());
    change(block);
    if (reseal) Reseal(block);
    return block;
}

// Payload offsets used here: count at 12, colours at 16, 20 and 24, generator length at 28. The
// length 0xFFFFFFF0 plus 16 bytes of header and checksum wraps to 0 in 32 bits, so a sum that
// narrow would miss it.
INSTANTIATE_TEST_SUITE_P(
    SavedGameExtension, Trailers,
    ::testing::Values(
        Trailer{"Nothing", [] { return std::string(); }, ExtensionStatus::Absent, ""},
        Trailer{"Garbage", [] { return std::string("garbage\n"); }, ExtensionStatus::NotABlock, ""},
        Trailer{"HalfATag", [] { return std::string("TV"); }, ExtensionStatus::NotABlock, ""},
        Trailer{"TagOnly", [] { return std::string("TVRX"); }, ExtensionStatus::Damaged, "cut short"},
        Trailer{"CutBeforeTheChecksum", [] { return EncodeGameExtension(Sample()).substr(0, 30); },
                ExtensionStatus::Damaged, "says it holds"},
        Trailer{"LengthPastTheEnd", [] { return Changed([](std::string& b) { SetU32(b, 8, 0xFFFFFFF0u); }, false); },
                ExtensionStatus::Damaged, "says it holds"},
        Trailer{"PayloadByteFlipped", [] { return Changed([](std::string& b) { b[14] ^= 0x10; }, false); },
                ExtensionStatus::Damaged, "checksum"},
        Trailer{"ChecksumByteFlipped", [] { return Changed([](std::string& b) { b.back() ^= 1; }, false); },
                ExtensionStatus::Damaged, "checksum"},
        Trailer{"VersionTwo", [] { return Changed([](std::string& b) { SetU32(b, 4, 2); }); }, ExtensionStatus::Newer,
                "version 2"},
        Trailer{"FourNextBalls", [] { return Changed([](std::string& b) { SetU32(b, 12, 4); }); },
                ExtensionStatus::Damaged, "4 next balls"},
        Trailer{"NegativeCount", [] { return Changed([](std::string& b) { SetU32(b, 12, 0xFFFFFFFFu); }); },
                ExtensionStatus::Damaged, "-1 next balls"},
        Trailer{"ColourEight", [] { return Changed([](std::string& b) { SetU32(b, 20, 8); }); },
                ExtensionStatus::Damaged, "colour 8 for next ball 2"},
        // One next ball, and a second colour where none belongs.
        Trailer{"ColourBeyondTheCount", [] { return Changed([](std::string& b) { SetU32(b, 12, 1); }); },
                ExtensionStatus::Damaged, "colour 1 for next ball 2"},
        Trailer{"GeneratorLongerThanThePayload", [] { return Changed([](std::string& b) { SetU32(b, 28, 14); }); },
                ExtensionStatus::Damaged, "generator state of 14 bytes"},
        Trailer{"PayloadTooShort",
                [] {
                    // Sixteen bytes with a payload length of 0. Version and checksum are made
                    // right, leaving the absent 20 fixed bytes as the only reason to refuse it.
                    std::string b = std::string("TVRX") + std::string(8, '\0') + std::string(4, '\0');
                    SetU32(b, 4, 1);
                    Reseal(b);
                    return b;
                },
                ExtensionStatus::Damaged, "holds only 0 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
