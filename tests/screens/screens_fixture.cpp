/*
 * Runs a real engine for each screen test while recording its quads and the sounds played. SetUp
 * creates the engine, a scratch folder and the recorders; TearDown undoes this in an order that
 * respects who uses what. Between them, tests call Key or Mouse to write one frame of input
 * straight into inputState, then run the screen's own update.
 */
#include "screens_fixture.h"

#include <SDL.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/scratch_files.h"
#include "toolkit/app.h"
#include "toolkit/input_state.h"

namespace {

// The returned pointer is for reading the recorder while the Sound holds it; TearDown drops the
// stream.
RecordingStream* Install(Sound& sound)
{
    auto* stream = new RecordingStream;
    sound.stream = audio::OutputStreamPtr(stream);
    sound.playing = false;
    return stream;
}

}  // namespace

void ScreensTest::SetUp()
{
    hge = hgeCreate(HGE_VERSION);
    ASSERT_NE(hge, nullptr);
    dir = ::testing::TempDir() + "screensXXXXXX";
    // mkdtemp replaces the X's in place, so dir then holds the real folder name.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    std::memset(&inputState, 0, sizeof inputState);
    buttonDown_ = false;
    buttonStream = Install(buttonSound);
    menuMusicStream = Install(startMenuMusic);
    gameMusicStream = Install(backMusic);
    hgetest::SetQuadObserver([this](const hgeQuad& q) { quads.push_back(q); });
}

void ScreensTest::TearDown()
{
    // The observer captures this fixture, so it must go before the fixture does.
    hgetest::SetQuadObserver({});
    for (Sound* s : {&buttonSound, &startMenuMusic, &backMusic}) {
        s->stream = audio::OutputStreamPtr();
        s->playing = false;
    }
    // Animations go before the textures they draw from, and the textures before the engine that
    // frees them.
    strips_.clear();
    for (HTEXTURE t : textures_) hge->Texture_Free(t);
    textures_.clear();
    std::memset(&inputState, 0, sizeof inputState);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    hge->Release();
    hge = nullptr;
}

Animation* ScreensTest::MakeStrip(int frames, float w, float h)
{
    // Rounding up leaves room for the last frame when the size is fractional.
    HTEXTURE texture = hge->Texture_Create(static_cast<int>(std::ceil(frames * w)), static_cast<int>(std::ceil(h)));
    EXPECT_NE(texture, 0u);
    textures_.push_back(texture);
    strips_.push_back(std::make_unique<Animation>(texture, frames, 10.0f, 0.0f, 0.0f, w, h));
    return strips_.back().get();
}

// Scales the left texture coordinate back to pixels: 0.5 on a 120 pixel texture with frames of 12
// gives frame 5. Rounding absorbs float error.
int ScreensTest::FrameOf(const hgeQuad& quad, float frameWidth)
{
    const float textureWidth = static_cast<float>(hge->Texture_GetWidth(quad.tex, false));
    return static_cast<int>(std::lround(quad.v[0].tx * textureWidth / frameWidth));
}

std::string ScreensTest::WriteFile(const std::string& name, const std::string& text)
{
    return WriteScratchFile(dir, name, text);
}

std::string ScreensTest::WritePicture(const std::string& name, int width, int height)
{
    return WriteScratchPicture(dir, name, width, height, 200, 120, 40);
}

void ScreensTest::Key(int code, bool down)
{
    // Copying all keys first leaves an edge only on the key changed below.
    std::memcpy(inputState.prevKeys, inputState.keys, sizeof inputState.keys);
    inputState.keys[code & 0xFF] = down;
    inputState.mouseDX = 0;
}

void ScreensTest::Mouse(float x, float y, bool down)
{
    inputState.prevKeys[HGEK_LBUTTON] = buttonDown_;
    inputState.keys[HGEK_LBUTTON] = down;
    buttonDown_ = down;
    // The movement must be taken before mouseX is overwritten: going from 305 to 280 gives -25.
    inputState.mouseDX = x - inputState.mouseX;
    inputState.mouseX = x;
    inputState.mouseY = y;
}
