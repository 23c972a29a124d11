// Pictures are recognised and sized from their headers before anything is
// decoded.
#include "engine/picture_header.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine_fixture.h"

namespace {

// Builds small headers in memory, one builder for each picture format, and runs ReadPictureHeader
// over them as named cases. Each case pairs the bytes with the format, size and problem text
// expected back. No pixel data is needed, since the reader gets nothing but these bytes and their
// length.
struct HeaderCase {
    const char* name;
    std::string bytes;
    PictureFormat format;
    // Wide enough for both an unsigned PNG width of 0xFFFFFFFF and a negative BMP width of -3.
    long long width, height;
    const char* problem;  // empty: may be decoded
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

// Most significant byte first, as PNG stores numbers: 800 becomes 00 00 03 20.
std::string Big32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string Little16(uint32_t v) { return {char(v), char(v >> 8)}; }
std::string Little32(uint32_t v) { return Little16(v) + Little16(v >> 16); }

// Width starts at byte 16 and height at byte 20, so the PngCutOff case, cut to 20 bytes, loses the
// whole height.
std::string PngHead(uint32_t w, uint32_t h)
{
    return std::string("\x89PNG\r\n\x1a\n", 8) + Big32(13) + "IHDR" + Big32(w) + Big32(h) +
           std::string("\x08\x06\0\0\0", 5);
}

// The comment segment's length of 5 counts its own two bytes plus "abc"; a reader must skip by it
// to reach the frame header. There the height comes before the width. Passing 0xC2 as sof makes
// the frame progressive.
std::string JpegHead(uint16_t w, uint16_t h, uint8_t sof = 0xC0)
{
    // A comment segment before the frame header, as cameras write them.
    return std::string("\xFF\xD8", 2) +
           std::string(
               "\xFF\xFE\x00\x05"
               "abc",
               7) +
           "\xFF" + char(sof) + std::string("\x00\x11\x08", 3) + char(h >> 8) + char(h) + char(w >> 8) + char(w) +
           std::string(12, '\x01');
}

// The fields take 26 bytes and the padding 28, giving the 54 bytes that the pixel offset names: a
// 14-byte file header and a 40-byte info header. A negative height means rows stored top down, so
// -16 is expected back as 16.
std::string BmpHead(int32_t w, int32_t h)
{
    return "BM" + Little32(0) + Little32(0) + Little32(54) + Little32(40) + Little32(uint32_t(w)) +
           Little32(uint32_t(h)) + std::string(28, '\0');
}

// TGA has no signature at its start, so these 18 bytes can be recognised only by plausible field
// values; changing the type to 7 is enough to make the format Unknown.
std::string TgaHead(uint16_t w, uint16_t h, uint8_t type = 2, uint8_t depth = 32)
{
    return std::string("\0\0", 2) + char(type) + std::string(9, '\0') + Little16(w) + Little16(h) + char(depth) + '\0';
}

class PictureHeaderCase : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(PictureHeaderCase, GivesFormatSizeAndWhyNot)
{
    const HeaderCase& c = GetParam();
    const PictureHeader h = ReadPictureHeader(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(h.format, c.format);
    if (c.format != PictureFormat::Unknown) {
        EXPECT_EQ(h.width, c.width);
        EXPECT_EQ(h.height, c.height);
    }
    // A problem is matched as a substring, so a case may give just part of the message; an empty
    // one demands that no problem is reported at all.
    if (*c.problem) {
        EXPECT_NE(h.problem.find(c.problem), std::string::npos) << h.problem;
    } else {
        EXPECT_EQ(h.problem, "");
    }
}

// The names become part of the test names, so they must be unique and purely alphanumeric. A side
// of exactly 8192 is still accepted.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureHeaderCase,
    ::testing::Values(
        HeaderCase{"Png", PngHead(800, 600), PictureFormat::Png, 800, 600, ""},
        HeaderCase{"PngAtTheLimit", PngHead(8192, 1), PictureFormat::Png, 8192, 1, ""},
        HeaderCase{"PngHuge", PngHead(100000, 100000), PictureFormat::Png, 100000, 100000,
                   "PNG picture of 100000x100000 pixels, larger than the texture limit of 8192x8192"},
        HeaderCase{"PngWidest", PngHead(0xFFFFFFFF, 1), PictureFormat::Png, 0xFFFFFFFFll, 1, "larger than"},
        HeaderCase{"PngZeroHigh", PngHead(5, 0), PictureFormat::Png, 5, 0, "damaged PNG picture (5x0 pixels)"},
        HeaderCase{"PngCutOff", PngHead(5, 5).substr(0, 20), PictureFormat::Png, 0, 0,
                   "damaged PNG picture (no image header)"},
        HeaderCase{"Jpeg", JpegHead(640, 480), PictureFormat::Jpeg, 640, 480, ""},
        HeaderCase{"JpegProgressive", JpegHead(20000, 20000, 0xC2), PictureFormat::Jpeg, 20000, 20000,
                   "JPEG picture of 20000x20000 pixels, larger than"},
        HeaderCase{"JpegWithoutFrame", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), PictureFormat::Jpeg, 0, 0,
                   "damaged JPEG picture (no frame header)"},
        HeaderCase{"Bmp", BmpHead(32, -16), PictureFormat::Bmp, 32, 16, ""},
        HeaderCase{"BmpHuge", BmpHead(9000, 10), PictureFormat::Bmp, 9000, 10, "larger than"},
        HeaderCase{"BmpNegativeWidth", BmpHead(-3, 10), PictureFormat::Bmp, -3, 10, "damaged BMP picture"},
        HeaderCase{"BmpCutOff", std::string("BM1234"), PictureFormat::Bmp, 0, 0,
                   "damaged BMP picture (header cut off)"},
        HeaderCase{"Tga", TgaHead(7, 9), PictureFormat::Tga, 7, 9, ""},
        HeaderCase{"TgaRunLength", TgaHead(65535, 65535, 10, 24), PictureFormat::Tga, 65535, 65535, "larger than"},
        HeaderCase{"NotAPicture", std::string("this is not a picture"), PictureFormat::Unknown, 0, 0,
                   "not a PNG, JPEG, BMP or TGA picture"},
        HeaderCase{"TgaWithAnUnknownType", TgaHead(7, 9, 7), PictureFormat::Unknown, 0, 0, "not a PNG"},
        HeaderCase{"Empty", std::string(), PictureFormat::Unknown, 0, 0, "empty file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
