// The game screen on a windowless engine: the board fixture's balls plus a
// background, score digits and a clock script of our own, written to a
// scratch folder, with every drawn quad and log line recorded.
#pragma once

#include <string>
#include <vector>

#include "board/board_fixture.h"
#include "engine/hge.h"

class GameScreenFixture : public BoardFixture {
protected:
    // Picture sizes; each picture has its own, so a drawn quad's texture
    // tells which picture it came from.
    static constexpr int kBackWidth = 64, kBackHeight = 48;
    static constexpr int kScoreDigitWidth = 8, kScoreDigitHeight = 10;
    static constexpr int kClockDigitWidth = 6, kClockDigitHeight = 8;
    static constexpr int kFlightSize = 30;

    void SetUp() override;
    void TearDown() override;

    // Writes a file into the scratch folder; returns its absolute path.
    std::string WriteFile(const std::string& name, const std::string& text);
    // A picture file of one colour; returns its absolute path.
    std::string WritePicture(const std::string& name, int width, int height);
    // The resource script naming the background ("back") and the score
    // digits ("number").
    std::string BackgroundScript() const;
    // Loads the game background from these texts.
    void LoadBackground(const std::string& resources, const std::string& layout);
    // Loads the clock from this script text.
    void LoadClock(const std::string& script);

    // One frame's mouse: position and left button; the press edge is derived
    // from the previous call.
    void Mouse(float x, float y, bool down);

    // What a quad shows: "back", "ball", "flight", "score", "clock" or "?".
    std::string Picture(const hgeQuad& quad) const;
    // The pictures of the recorded quads, runs of one picture merged.
    std::vector<std::string> DrawnSequence() const;
    std::vector<hgeQuad> QuadsOf(const std::string& picture) const;

    std::string dir;
    std::string clockStrip;  // path of the clock's digit picture
    std::vector<hgeQuad> quads;
    std::vector<std::string> logLines;
    Animation* flight = nullptr;  // the ball in flight's own picture

private:
    bool buttonDown_ = false;
    HTEXTURE flightTexture_ = 0;
};
