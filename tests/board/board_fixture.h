// A 10 by 10 board on a windowless engine, with ball pictures of our own
// (40 by 40, hotspot in the middle) so that balls are drawn, highlighted and
// clickable, and a record of the sounds the rules start.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/sound_bank.h"
#include "board/board.h"
#include "board/rules.h"
#include "toolkit/animation.h"

class BoardFixture : public ::testing::Test {
protected:
    static constexpr int kFrames = 4;
    static constexpr float kFps = 10.0f;  // a removal takes 0.4 s

    void SetUp() override;
    void TearDown() override;

    // Empties every cell, the selection and the flight.
    void ClearBoard();
    // A ball as the game would have it, put in the position and shown.
    BoardCell& Put(int column, int row, int color, BallState state = BallState::Normal);
    BoardCell& At(int column, int row) { return board.cells[row * board.columns + column]; }
    // Empties a cell as a finished removal does (its state stays).
    void Take(int column, int row);
    // A ball of this colour in flight at (x, y) towards the turns given as
    // cell centres, the last where it lands.
    void Fly(float x, float y, int color, const std::vector<Waypoint>& turns);
    // Fills every cell so that no two neighbours in any of the eight
    // directions share a colour: no ball placed anywhere can make a line.
    void FillWithoutLines();
    int BallCount() const;
    // A ball whose removal animation still runs.
    bool AnyVanishing() const;
    // Records the sounds the rules asked for, as the game screen would play
    // them, and shows and acts on the rest as it would (all but the
    // game-over panel); returns the report.
    TurnReport Hear(const TurnReport& report);
    // Only records the sounds: for what the game screen already acted on.
    TurnReport Heard(const TurnReport& report);
    int Played(const Sound& sound) const;
    // Runs the flight to its end with frames of dt; false if it never lands.
    bool FlyToLanding(float dt = 1.0f / 60.0f);

    Animation* Anim(int color, BallState state) const;

    std::vector<const Sound*> sounds;

private:
    HTEXTURE texture_ = 0;
    std::vector<std::unique_ptr<Animation>> animations_;
};
