// Shared set-up for the tests of the built game folder's pictures and
// scripts: an engine with the folder's pack attached, and a record of every
// engine log line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/hge.h"
#include "toolkit/animation.h"

std::string GamePath(const std::string& relative);

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class GameFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Where frame n of the animation lies in its picture, in pixels.
    PixelRect frameRect(Animation& a, int n);
    // The frame's pixels, 0xAARRGGBB, row by row.
    std::vector<DWORD> framePixels(Animation& a, int n);

    HGE* engine = nullptr;
    std::vector<std::string> logLines;
};

// A screen rectangle [x0, x1) x [y0, y1).
struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(const Box& b) const { return b.x0 >= x0 && b.y0 >= y0 && b.x1 <= x1 && b.y1 <= y1; }
    bool overlaps(const Box& b) const { return b.x0 < x1 && x0 < b.x1 && b.y0 < y1 && y0 < b.y1; }
};
std::ostream& operator<<(std::ostream& os, const Box& b);
