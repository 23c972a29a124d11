/*
 * Reads a picture's declared size from its header without decoding it. ReadPictureHeader picks a
 * parser by signature, the parser fills in width and height or sets `problem`, and one size check
 * common to the formats follows. A non-empty `problem` is the only sign of refusal, so callers
 * must look at it before using the sizes. CheckPngChunks is a separate, longer walk over a PNG
 * file's chunks that looks for damage.
 */
#include "engine/picture_header.h"

#include <cstdint>
#include <cstring>

#include <zlib.h>

namespace {

// These four don't check bounds; the callers make sure the bytes are there. The 32-bit result lets
// Big32 shift it by 16 without overflow.
uint32_t Big16(const unsigned char* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t Big32(const unsigned char* p) { return Big16(p) << 16 | Big16(p + 2); }
uint32_t Little16(const unsigned char* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t Little32(const unsigned char* p) { return Little16(p + 2) << 16 | Little16(p); }

bool StartsWith(const unsigned char* p, size_t size, const char* signature, size_t length)
{
    return size >= length && std::memcmp(p, signature, length) == 0;
}

void Png(const unsigned char* p, size_t size, PictureHeader& h)
{
    // Signature, then the IHDR chunk: length 13, "IHDR", width, height.
    if (size < 24 || std::memcmp(p + 12, "IHDR", 4) != 0) {
        h.problem = "damaged PNG picture (no image header)";
        return;
    }
    // Unsigned values in a long long: 0xFFFFFFFF stays 4294967295 and fails the limit later
    // instead of turning negative.
    h.width = Big32(p + 16);
    h.height = Big32(p + 20);
}

// Walks the marker segments after the two-byte start marker until a frame header gives the size.
// Whatever breaks the walk ends in the one message at the bottom.
void Jpeg(const unsigned char* p, size_t size, PictureHeader& h)
{
    size_t i = 2;
    while (i + 4 <= size) {
        if (p[i] != 0xFF) break;
        const unsigned char marker = p[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // Markers without a length.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        // The length counts its own two bytes, so less than 2 can't be right.
        const size_t length = Big16(p + i + 2);
        if (length < 2) break;
        // C4, C8 and CC lie in the frame range but don't start a frame: C4 holds Huffman tables,
        // for one.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Length, precision, height and width take 7 bytes after the two of the marker; the
            // height comes first.
            if (i + 9 > size || length < 7) break;
            h.height = Big16(p + i + 5);
            h.width = Big16(p + i + 7);
            return;
        }
        if (marker == 0xDA || marker == 0xD9) break;  // image data or end before a frame
        // A segment at 2 with length 16 leads to 2 + 2 + 16 = 20.
        i += 2 + length;
    }
    h.problem = "damaged JPEG picture (no frame header)";
}

void Bmp(const unsigned char* p, size_t size, PictureHeader& h)
{
    if (size < 26) {
        h.problem = "damaged BMP picture (header cut off)";
        return;
    }
    const uint32_t info = Little32(p + 14);
    // The old 12-byte header has 16-bit sides; the later ones have signed 32-bit sides.
    if (info == 12) {
        h.width = Little16(p + 18);
        h.height = Little16(p + 20);
        return;
    }
    if (info < 40 || size < 26) {
        h.problem = "damaged BMP picture (unknown header)";
        return;
    }
    // A negative width stays negative, for ReadPictureHeader to refuse.
    h.width = int32_t(Little32(p + 18));
    const int32_t height = int32_t(Little32(p + 22));
    // Negative: rows stored top-down.
    h.height = height < 0 ? -static_cast<long long>(height) : height;
}

// TGA has no signature at its start, so a false return means "not a TGA" rather than "damaged",
// and the caller words the message.
bool Tga(const unsigned char* p, size_t size, PictureHeader& h)
{
    if (size < 18) return false;
    const unsigned colourMapType = p[1], imageType = p[2], depth = p[16];
    const bool typeKnown =
        imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 || imageType == 10 || imageType == 11;
    const bool depthKnown = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    if (colourMapType > 1 || !typeKnown || !depthKnown) return false;
    h.width = Little16(p + 12);
    h.height = Little16(p + 14);
    return true;
}

}  // namespace

const char* PictureFormatName(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Png: return "PNG";
    case PictureFormat::Jpeg: return "JPG";
    case PictureFormat::Bmp: return "BMP";
    case PictureFormat::Tga: return "TGA";
    case PictureFormat::Unknown: break;
    }
    return "unknown";
}

PictureHeader ReadPictureHeader(const void* data, size_t size)
{
    PictureHeader h;
    const auto* p = static_cast<const unsigned char*>(data);
    if (!p || size == 0) {
        h.problem = "empty file";
        return h;
    }
    if (StartsWith(p, size, "\x89PNG\r\n\x1a\n", 8)) {
        h.format = PictureFormat::Png;
        Png(p, size, h);
    } else if (StartsWith(p, size, "\xFF\xD8\xFF", 3)) {
        h.format = PictureFormat::Jpeg;
        Jpeg(p, size, h);
    } else if (StartsWith(p, size, "BM", 2)) {
        h.format = PictureFormat::Bmp;
        // Testing the signatures first costs no TGA picture: the second byte of each is above 1,
        // which Tga refuses as a colour map type.
        Bmp(p, size, h);
    } else if (Tga(p, size, h)) {
        h.format = PictureFormat::Tga;
    } else {
        h.problem = "not a PNG, JPEG, BMP or TGA picture";
        return h;
    }
    // The parser's own message wins; the sizes may not have been read.
    if (!h.problem.empty()) return h;
    const std::string name = h.format == PictureFormat::Jpeg ? "JPEG" : PictureFormatName(h.format);
    if (h.width <= 0 || h.height <= 0) {
        h.problem =
            "damaged " + name + " picture (" + std::to_string(h.width) + "x" + std::to_string(h.height) + " pixels)";
    } else if (h.width > kTextureLimit || h.height > kTextureLimit) {
        h.problem = name + " picture of " + std::to_string(h.width) + "x" + std::to_string(h.height) +
                    " pixels, larger than the texture limit of " + std::to_string(kTextureLimit) + "x" +
                    std::to_string(kTextureLimit);
    }
    return h;
}

// Goes from chunk to chunk and succeeds at the first one after the image data that isn't IDAT.
std::string CheckPngChunks(const void* data, size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    if (!StartsWith(p, size, "\x89PNG\r\n\x1a\n", 8)) return "damaged PNG picture (no signature)";
    bool imageData = false;
    // `i` never passes size, as each step is checked below first, so size - i can't wrap.
    for (size_t i = 8;;) {
        // Decoding stops after the image data: what follows it is never read.
        if (imageData && (size - i < 8 || std::memcmp(p + i + 4, "IDAT", 4) != 0)) return {};
        // A chunk has 12 bytes besides its data: length, type and CRC.
        if (size - i < 12) return "damaged PNG picture (cut off)";
        const size_t length = Big32(p + i);
        if (length > 0x7FFFFFFFu || size - i - 12 < length) return "damaged PNG picture (cut off)";
        const unsigned char* type = p + i + 4;
        // Damage in an ancillary chunk only loses that chunk when decoding;
        // in a critical one it loses the picture.
        const bool critical = (type[0] & 0x20) == 0;
        // The CRC covers type and data but not the length. For the header chunk at 8 with length
        // 13, 17 bytes from 12 are summed and compared with the CRC at 29; the next chunk starts
        // at 33.
        if (critical && crc32(crc32(0L, Z_NULL, 0), type, uInt(length + 4)) != Big32(type + 4 + length))
            return "damaged PNG picture (" + std::string(reinterpret_cast<const char*>(type), 4) + " chunk damaged)";
        if (std::memcmp(type, "IDAT", 4) == 0) imageData = true;
        // Reached only when no IDAT came before, since the check at the top returns otherwise.
        if (std::memcmp(type, "IEND", 4) == 0) return "damaged PNG picture (no image data)";
        i += 12 + length;
    }
}
