// Shared by the tests of the screens drawn over the board and the start
// menu (in-game menu, help, settings, game over): a resource script of
// made-up pictures, each with a width of its own so that a drawn quad tells
// which picture it shows, and the game's global state put back after each
// test.
#pragma once

#include <string>
#include <vector>

#include "screens_fixture.h"

class OverlayTest : public ScreensTest {
protected:
    struct Picture {
        std::string name;
        int frames;
        int width;  // of one frame; unique among the pictures of a test
        int height;
    };

    void SetUp() override;
    void TearDown() override;

    // Writes the pictures and a resource script naming them; returns the
    // script's path. The pictures are remembered for PictureOf.
    std::string WritePak(const std::string& file, const std::vector<Picture>& pictures);
    // The name of the picture a quad shows, "shade" for an untextured quad,
    // "?" for anything else.
    std::string PictureOf(const hgeQuad& quad) const;
    // The pictures of the recorded quads, in drawing order.
    std::vector<std::string> Drawn() const;
    // The recorded quads of one picture.
    std::vector<hgeQuad> QuadsOf(const std::string& picture) const;

    // Shared ball pictures for every colour and state, so that a board can
    // hold balls, and an empty 10 x 10 board.
    void EmptyBoard();
    // Puts a resting ball on the board.
    void PutBall(int column, int row, int color);

private:
    std::vector<Picture> pictures_;
};
