// A reader for the resource scripts this folder writes (data/res/*.pak): it
// finds the pictures they name and the frames of their animations, for the
// pack and the contact sheet. The game reads the scripts with its own,
// complete reader; this one only needs the plain form our scripts use.
#pragma once

#include <string>
#include <vector>

namespace art {

struct PakAnimation {
    std::string kind;  // "Animation" or "Sprite"
    std::string name;
    std::string texture;
    float x = 0, y = 0, w = 0, h = 0;
    float hotX = 0, hotY = 0;
    int frames = 1;
    float fps = 12;
    int mode = 4;  // bit 0 reverse, bit 1 ping-pong, bit 2 loop
};

struct PakScript {
    std::string path;
    std::vector<std::string> textures;     // every file named by "texture" or "filename"
    std::vector<PakAnimation> animations;  // sprites and animations, in file order
};

// False with a message when the file cannot be read or is not in that form.
bool ReadPak(const std::string& path, PakScript& out, std::string& error);

// Where frame n of an animation lies in an image imageWidth wide: frames run
// right from the first and continue on new rows from the image's left edge.
void FramePosition(const PakAnimation& a, int imageWidth, int n, int& x, int& y);

}  // namespace art
