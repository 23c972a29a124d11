// Files that a test writes for the code under test to read: scripts and
// one-colour pictures in a scratch folder of its own.
#pragma once

#include <cstdint>
#include <string>

// The whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Writes the bytes to path, replacing what was there.
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Writes text to dir/name; returns the path.
std::string WriteScratchFile(const std::string& dir, const std::string& name, const std::string& text);

// Writes a one-colour BMP picture to dir/name; returns the path.
std::string WriteScratchPicture(const std::string& dir, const std::string& name, int width, int height, uint8_t r,
                                uint8_t g, uint8_t b);
