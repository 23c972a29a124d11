// Shared helpers for the screen tests: an engine held for the test with every
// drawn quad recorded, digit and button strips made in memory, picture and
// script files in a scratch folder, a recording stand-in for the sounds a
// screen plays, and the left mouse button driven frame by frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/sound_bank.h"
#include "engine/hge.h"
#include "platform/audio.h"
#include "toolkit/animation.h"

// Remembers what was done to it, in order: "repeat0", "repeat1", "pos0"
// (or "pos<n>"), "play", "stop".
class RecordingStream : public audio::OutputStream {
public:
    void play() override
    {
        events.push_back("play");
        playing = true;
    }
    void stop() override
    {
        events.push_back("stop");
        playing = false;
    }
    bool isPlaying() override { return playing; }
    void setRepeat(bool r) override
    {
        events.push_back(r ? "repeat1" : "repeat0");
        repeat = r;
    }
    bool getRepeat() override { return repeat; }
    void setVolume(float v) override { volume = v; }
    float getVolume() override { return volume; }
    void setPosition(int frame) override { events.push_back("pos" + std::to_string(frame)); }
    int getPosition() override { return 0; }
    int getLength() override { return 1000; }

    std::vector<std::string> events;
    bool playing = false;
    bool repeat = false;
    float volume = 1.0f;
};

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A strip of `frames` frames of w by h pixels side by side, in memory.
    // Owned by the fixture.
    Animation* MakeStrip(int frames, float w, float h);
    // The frame of a single-row strip that a drawn quad shows.
    static int FrameOf(const hgeQuad& quad, float frameWidth);

    // Writes a file into the scratch folder; returns its absolute path.
    std::string WriteFile(const std::string& name, const std::string& text);
    // A one-colour picture file (BMP); returns its absolute path.
    std::string WritePicture(const std::string& name, int width, int height);

    // One frame of input: pointer position and the left button; the edges
    // follow from the previous call.
    void Mouse(float x, float y, bool down);
    // One frame of a key (a virtual-key code) going down or up; the mouse
    // button keeps its state, without an edge.
    void Key(int code, bool down);

    // The recorders installed as the button sound and the two music tracks.
    RecordingStream* buttonStream = nullptr;
    RecordingStream* menuMusicStream = nullptr;
    RecordingStream* gameMusicStream = nullptr;

    std::vector<hgeQuad> quads;
    std::string dir;

private:
    std::vector<std::unique_ptr<Animation>> strips_;
    std::vector<HTEXTURE> textures_;
    bool buttonDown_ = false;
};
