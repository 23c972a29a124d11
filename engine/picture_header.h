// What a picture file is and how big it says it is, read from its first bytes
// before anything is decoded: a small file can declare a picture of billions
// of pixels, and decoding it would allocate them all.
#pragma once

#include <cstddef>
#include <string>

// The largest texture side the engine makes (smaller in the fuzzing build,
// so that pictures which pass the check decode quickly there).
#ifndef TAVORINE_TEXTURE_LIMIT
#define TAVORINE_TEXTURE_LIMIT 8192
#endif
constexpr int kTextureLimit = TAVORINE_TEXTURE_LIMIT;

enum class PictureFormat { Unknown, Png, Jpeg, Bmp, Tga };

struct PictureHeader {
    PictureFormat format = PictureFormat::Unknown;
    long long width = 0, height = 0;
    // Empty when the picture may be decoded; else why not, for the log.
    std::string problem;
};

// Recognises PNG, JPEG and BMP by their signatures and TGA by a plausible
// header, and reads the declared size. Refuses pictures whose sides exceed
// kTextureLimit, damaged or cut-off headers and anything else.
PictureHeader ReadPictureHeader(const void* data, size_t size);

// The format's name for messages and for SDL_image ("PNG", ...).
const char* PictureFormatName(PictureFormat format);

// For a PNG file whose header passed: every chunk up to the end of the
// image data there, the critical ones (header, palette, image data)
// unchanged since written. Empty if so; else why not, for the log. Much
// cheaper than decoding, so a damaged picture is found when it is loaded
// even if it is decoded later.
std::string CheckPngChunks(const void* data, size_t size);
