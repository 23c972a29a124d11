/*
 * Puts a working game screen on top of the plain board fixture, using pictures and scripts
 * generated in a scratch folder. SetUp loads them and then starts recording quads and log lines; a
 * test feeds input through Mouse, draws, and asks Picture, DrawnSequence or QuadsOf what was
 * shown. Engine, board, clock and input are shared between tests, so TearDown unhooks, unloads and
 * resets them before the base fixture goes down.
 */
#include "board/game_screen_fixture.h"

#include <SDL.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "board/clock.h"
#include "board/game_phase.h"
#include "screens/game_screen.h"
#include "support/scratch_files.h"
#include "toolkit/app.h"
#include "toolkit/input_state.h"

void GameScreenFixture::SetUp()
{
    BoardFixture::SetUp();
    dir = ::testing::TempDir() + "gamescreenXXXXXX";
    // mkdtemp replaces the X's inside dir itself. If it fails, SetUp ends here while TearDown
    // still runs, so TearDown has to cope with members that were not yet set.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);

    std::memset(&inputState, 0, sizeof inputState);
    buttonDown_ = false;
    ResetGameClock();

    flightTexture_ = hge->Texture_Create(kFlightSize, kFlightSize);
    flight = new Animation(flightTexture_, 1, 1.0f, 0, 0, kFlightSize, kFlightSize);

    clockStrip = WritePicture("clock.bmp", 10 * kClockDigitWidth, kClockDigitHeight);
    LoadBackground(BackgroundScript(), "score_posx = 552\nscore_posy = 120\n");
    LoadClock("LoadNumber('" + clockStrip + "', " + std::to_string(kClockDigitWidth) + ", " +
              std::to_string(kClockDigitHeight) +
              ")\n"
              "function rendermiao() RenderNumber(600, 10, GetMiao()) end\n"
              "function renderfen() RenderNumber(560, 10, GetFen()) end\n");

    // Hooked up last, so that loading the pictures and scripts above leaves nothing in the
    // records.
    hgetest::SetQuadObserver([this](const hgeQuad& q) { quads.push_back(q); });
    hgetest::SetLogObserver([this](const std::string& line) { logLines.push_back(line); });
}

void GameScreenFixture::TearDown()
{
    // The observers hold a pointer to this fixture and must be removed before it is destroyed.
    hgetest::SetQuadObserver({});
    hgetest::SetLogObserver({});
    // Nothing of this test's pictures stays loaded for the next one.
    LoadGameBackground("", "");
    LoadGameClock(nullptr);
    // A test may have made the flight picture the moving ball's animation, so the board lets go of
    // it before it is deleted.
    board.movingBall.animation = nullptr;
    board.waypoints.clear();
    delete flight;
    flight = nullptr;
    if (flightTexture_) hge->Texture_Free(flightTexture_);
    flightTexture_ = 0;
    std::memset(&inputState, 0, sizeof inputState);
    ResetGameClock();
    gamePhase = GamePhase::Idle;
    // With an error code, a folder that cannot be removed does not throw out of the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    BoardFixture::TearDown();
}

std::string GameScreenFixture::WriteFile(const std::string& name, const std::string& text)
{
    return WriteScratchFile(dir, name, text);
}

std::string GameScreenFixture::WritePicture(const std::string& name, int width, int height)
{
    return WriteScratchPicture(dir, name, width, height, 40, 90, 160);
}

std::string GameScreenFixture::BackgroundScript() const
{
    const std::string back = dir + "/back.bmp";
    const std::string digits = dir + "/score.bmp";
    // The rect covers one digit; the ten frames continue through the strip, which is ten digits
    // wide.
    return "Animation \"back\"\n{\n texture = \"" + back + "\"\n rect = 0,0," + std::to_string(kBackWidth) + "," +
           std::to_string(kBackHeight) + "\n}\n" + "Animation \"number\"\n{\n texture = \"" + digits +
           "\"\n rect = 0,0," + std::to_string(kScoreDigitWidth) + "," + std::to_string(kScoreDigitHeight) +
           "\n frames = 10\n}\n";
}

void GameScreenFixture::LoadBackground(const std::string& resources, const std::string& layout)
{
    WritePicture("back.bmp", kBackWidth, kBackHeight);
    WritePicture("score.bmp", 10 * kScoreDigitWidth, kScoreDigitHeight);
    const std::string pak = WriteFile("game-back.pak", resources);
    const std::string lua = WriteFile("game-back.lua", layout);
    LoadGameBackground(pak.c_str(), lua.c_str());
}

void GameScreenFixture::LoadClock(const std::string& script)
{
    const std::string path = WriteFile("game-time.lua", script);
    LoadGameClock(path.c_str());
}

void GameScreenFixture::Mouse(float x, float y, bool down)
{
    // The last call's button becomes the previous state: up then down reads as a press, down twice
    // as a button held.
    inputState.prevKeys[HGEK_LBUTTON] = buttonDown_;
    inputState.keys[HGEK_LBUTTON] = down;
    buttonDown_ = down;
    // Needs the old mouseX, so it comes before the new position is stored.
    inputState.mouseDX = x - inputState.mouseX;
    inputState.mouseX = x;
    inputState.mouseY = y;
}

std::string GameScreenFixture::Picture(const hgeQuad& quad) const
{
    if (!quad.tex) return "?";
    // Passing true asks for the picture's own size; the texture behind it may be larger.
    const int w = hge->Texture_GetWidth(quad.tex, true);
    const int h = hge->Texture_GetHeight(quad.tex, true);
    if (w == kBackWidth && h == kBackHeight) return "back";
    if (w == 10 * kScoreDigitWidth && h == kScoreDigitHeight) return "score";
    if (w == 10 * kClockDigitWidth && h == kClockDigitHeight) return "clock";
    if (quad.tex == flightTexture_) return "flight";
    // Balls of all colours are recognised by the texture of colour 1, which works as long as they
    // share one picture.
    if (quad.tex == BallAnimation(1, BallState::Normal)->getTexture()) return "ball";
    return "?";
}

std::vector<std::string> GameScreenFixture::DrawnSequence() const
{
    std::vector<std::string> out;
    for (const hgeQuad& q : quads) {
        const std::string name = Picture(q);
        // Merges neighbours alone, so a picture drawn again after another one appears twice.
        if (out.empty() || out.back() != name) out.push_back(name);
    }
    return out;
}

std::vector<hgeQuad> GameScreenFixture::QuadsOf(const std::string& picture) const
{
    std::vector<hgeQuad> out;
    for (const hgeQuad& q : quads) {
        if (Picture(q) == picture) out.push_back(q);
    }
    return out;
}
