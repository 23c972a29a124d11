/*
 * Brings the global board into a known, empty state before each test and takes it apart
 * afterwards. The helpers edit board.position and then call SyncBoardView, so that the cells the
 * tests look at follow the position. Reports from the rules go through Hear, which notes their
 * sounds and moves gamePhase on; FlyToLanding does this for every step of a flight. The fixture
 * owns the ball pictures while the lookup holds bare pointers to them, so they are registered
 * before the board is made and unregistered before they are freed.
 */
#include "board/board_fixture.h"

#include <cstdlib>

#include "board/feedback.h"
#include "board/game_phase.h"
#include "board/rules.h"
#include "screens/game_screen.h"
#include "toolkit/app.h"

void BoardFixture::SetUp()
{
    unsetenv("TAVORINE_SEED");
    hge = hgeCreate(HGE_VERSION);
    ASSERT_NE(hge, nullptr);
    texture_ = hge->Texture_Create(kFrames * 40, 40);
    for (int state = 0; state < 4; ++state) {
        for (int color = 1; color <= kBallColors; ++color) {
            auto animation = std::make_unique<Animation>(texture_, kFrames, kFps, 0.0f, 0.0f, 40.0f, 40.0f);
            animation->hotX = 20;
            animation->hotY = 20;
            // Removals play once and stop; the rest loop.
            if (static_cast<BallState>(state) == BallState::Remove) animation->setMode(0);
            // The lookup gets a bare pointer. Moving the unique_ptr into animations_ on the next
            // line leaves the object at the same address.
            SetBallAnimation(color, static_cast<BallState>(state), animation.get());
            animations_.push_back(std::move(animation));
        }
    }
    gamePhase = GamePhase::Idle;
    CreateBoard(10, 10);
    ClearBoard();
    // The new board's three random balls grow in: their cells would draw
    // the test's own balls growing too.
    ClearFeedback();
    SetBoardScore(0);
}

void BoardFixture::TearDown()
{
    for (int state = 0; state < 4; ++state) {
        for (int color = 1; color <= kBallColors; ++color) {
            SetBallAnimation(color, static_cast<BallState>(state), nullptr);
        }
    }
    animations_.clear();
    // googletest calls TearDown even when the assertion in SetUp has failed, and then there is no
    // engine to release.
    if (hge) {
        if (texture_) hge->Texture_Free(texture_);
        hge->Release();
    }
    hge = nullptr;
    unsetenv("TAVORINE_SEED");
}

Animation* BoardFixture::Anim(int color, BallState state) const { return BallAnimation(color, state); }

void BoardFixture::ClearBoard()
{
    Position& p = board.position;
    for (PositionCell& cell : p.cells) cell = PositionCell{};
    p.selected = -1;
    p.inFlight = false;
    p.flight = Flight{};
    // A flight is kept twice, as cell indices in the position and as screen points in the board,
    // so both are emptied.
    board.waypoints.clear();
    board.movingBall.animation = nullptr;
    SyncBoardView();
}

BoardCell& BoardFixture::Put(int column, int row, int color, BallState state)
{
    Position& p = board.position;
    p.At(column, row) = PositionCell{color, state};
    if (state == BallState::Select) p.selected = p.Index(column, row);
    SyncBoardView();
    return At(column, row);
}

void BoardFixture::Take(int column, int row)
{
    FinishRemoval(board.position, board.position.Index(column, row));
    SyncBoardView();
}

void BoardFixture::Fly(float x, float y, int color, const std::vector<Waypoint>& turns)
{
    Position& p = board.position;
    p.inFlight = true;
    p.flight = Flight{};
    p.flight.color = color;
    // The rules want cells, not points: a turn at (122.5, 139) becomes column 1, row 1.
    for (const Waypoint& w : turns) p.flight.turns.push_back(p.Index(CenterToColumn(w.x), CenterToRow(w.y)));
    board.waypoints = turns;
    board.movingBall.x = x;
    board.movingBall.y = y;
    board.movingBall.animation = Anim(color, BallState::Normal);
    SyncBoardView();
}

void BoardFixture::FillWithoutLines()
{
    // Neighbours differ by 1, 3, 4 or 5 (mod 7) along the four axes.
    for (int r = 0; r < board.rows; ++r) {
        // Column 2 of row 0 gets colour 3, and the three cells below it in row 1 get 5, 6 and 7.
        for (int c = 0; c < board.columns; ++c) Put(c, r, (c + 3 * r) % 7 + 1);
    }
}

int BoardFixture::BallCount() const
{
    int n = 0;
    for (const BoardCell& cell : board.cells) n += cell.color != 0;
    return n;
}

bool BoardFixture::AnyVanishing() const
{
    for (const BoardCell& cell : board.cells) {
        // The colour has to be tested too, since an emptied cell can still carry the Remove state.
        if (cell.color != 0 && cell.state == BallState::Remove) return true;
    }
    return false;
}

TurnReport BoardFixture::Heard(const TurnReport& report)
{
    // Sounds are noted by address, which is what Played compares.
    for (int32_t i = 0; i < report.soundCount; ++i) sounds.push_back(&SoundOf(report.sounds[i]));
    return report;
}

TurnReport BoardFixture::Hear(const TurnReport& report)
{
    Heard(report);
    // What the game screen does with it, but for the game-over panel.
    NoteTurn(report);
    if (report.flightStarted) gamePhase = GamePhase::Moving;
    // Game over is tested first, so it wins when the same report also ends the turn.
    if (report.gameOver) {
        gamePhase = GamePhase::GameOver;
    } else if (report.turnEnded) {
        gamePhase = GamePhase::Idle;
    }
    return report;
}

int BoardFixture::Played(const Sound& sound) const
{
    int n = 0;
    for (const Sound* s : sounds) n += s == &sound;
    return n;
}

bool BoardFixture::FlyToLanding(float dt)
{
    // The limit keeps a flight that never lands from hanging the test: 10000 frames of 1/60 s are
    // about 167 s of play.
    for (int frame = 0; frame < 10000; ++frame) {
        if (board.waypoints.empty()) return board.movingBall.animation == nullptr;
        Hear(MoveStep(dt));
    }
    return false;
}
