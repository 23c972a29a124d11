// A sprite whose source rectangle steps through a strip of equal frames.
#pragma once

#include "toolkit/sprite.h"

enum {
    AnimReverse = 1,
    AnimPingPong = 2,
    AnimLoop = 4,
};

class Animation : public Sprite {
public:
    // (x, y, w, h) is frame 0; later frames lie to its right and wrap to new
    // rows at the image's width. Starts stopped, looping forwards, on frame 0.
    Animation(HTEXTURE texture, int frameCount, float fps, float x, float y, float w, float h);
    // A copy goes on from the same frame and time but runs on its own.
    Animation(const Animation& other) = default;
    Animation& operator=(const Animation& other) = default;

    // Starts from the first frame (the last one when reversed).
    void play();
    // AnimReverse | AnimPingPong | AnimLoop; shows the first frame without
    // starting or stopping.
    void setMode(int mode);
    // Advances by dt seconds; the first call after play() only starts the clock.
    void update(float dt);
    // Shows frame n, wrapped into 0..frameCount-1; play state is untouched.
    void setFrame(int n);
    bool isPlaying() const { return playing; }

    int getFrame() const { return currentFrame; }
    int getFrames() const { return frameCount; }
    int getMode() const { return mode; }
    float getSpeed() const { return secondsPerFrame; }

private:
    int imageWidth;
    bool playing = false;
    float secondsPerFrame;
    float time = -1;  // -1: play() was just called
    int mode = AnimLoop;
    int step = 1;
    int frameCount;
    int currentFrame = 0;
};
