// Every picture of the game, by file name below the game folder.
#pragma once

#include <string>
#include <vector>

#include "tools/art/raster.h"

namespace art {

struct Picture {
    std::string file;  // e.g. "image/start-back.png"
    Image image;
};

// Draws all pictures (deterministic: same fonts, same pixels).
std::vector<Picture> DrawAllPictures();

// The game's icon, size x size pixels: for the window and the desktop.
Image AppIcon(int size);

// The sizes of the desktop icons installed with the game.
constexpr int kDesktopIconSizes[] = {48, 128, 256};

}  // namespace art
