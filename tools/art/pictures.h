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

}  // namespace art
