/*
 * Reads and writes whole files byte for byte, and makes one-colour pictures through SDL. The
 * folder must exist already, since nothing here creates it. A picture step that fails is reported
 * as a test failure, yet the path is still returned.
 */
#include "support/scratch_files.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFileBytes(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string WriteScratchFile(const std::string& dir, const std::string& name, const std::string& text)
{
    const std::string path = dir + "/" + name;
    WriteFileBytes(path, text);
    return path;
}

std::string WriteScratchPicture(const std::string& dir, const std::string& name, int width, int height, uint8_t r,
                                uint8_t g, uint8_t b)
{
    const std::string path = dir + "/" + name;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_NE(surface, nullptr) << SDL_GetError();
    // EXPECT_NE only records the failure, so this return is what keeps a null surface from being
    // used below.
    if (!surface) return path;
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, r, g, b, 255));
    EXPECT_EQ(SDL_SaveBMP(surface, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(surface);
    return path;
}
