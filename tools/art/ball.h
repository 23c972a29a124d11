// The glossy balls: shading, the mark that tells each colour apart without
// relying on hue, and the four animation strips of every colour.
#pragma once

#include "tools/art/raster.h"

namespace art {

enum class Mark { Heart, Star, Triangle, Diamond, Square, Ring, Cross };

struct BallLook {
    Color base;
    Mark mark;
    const char* name;
};

constexpr int kBallColors = 7;
// colour 1..7
BallLook BallLookFor(int colour);

struct BallDraw {
    float cx = 0, cy = 0;  // centre
    float r = 17;          // radius before squash
    float sx = 1, sy = 1;  // squash and stretch
    BallLook look;
    float lift = 0;    // extra brightness
    float whiten = 0;  // blend towards white (vanishing)
    float opacity = 1;
    float markOpacity = 1;
    bool shadow = true;
    float floorY = 0;  // contact shadow centre; 0: just under the ball
    float shadowScale = 1;
};

void DrawBall(Image& img, const BallDraw& d);
// A soft halo around a ball.
void DrawGlow(Image& img, float cx, float cy, float r, Color c, float strength);
// A four-pointed twinkle.
void DrawSparkle(Image& img, float x, float y, float size, Color c, float alpha);
// Signed distance of a mark, in ball units (radius 1, centred on the ball).
float MarkDistance(Mark m, float u, float v);

// Frame geometry of the ball animations: every frame is kBallFrameW x
// kBallFrameH with the resting ball's centre at (kBallCentreX, kBallCentreY).
constexpr int kBallFrameW = 45;
constexpr int kBallFrameH = 44;
constexpr float kBallCentreX = 22.5f;
constexpr float kBallCentreY = 22.0f;

// Rows of a colour's sheet, one animation per row starting at x = 0.
struct BallStrip {
    const char* state;  // normal, hit, remove, select
    int frames;
    float fps;
    bool loop;
};
constexpr int kBallStrips = 4;
const BallStrip& BallStripAt(int row);
Image BallSheet(int colour);

}  // namespace art
