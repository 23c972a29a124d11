// The game screen: what each phase updates and draws, the background and
// score layout, and clicks during a flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include <ostream>
#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "board/board.h"
#include "board/clock.h"
#include "board/feedback.h"
#include "board/game_phase.h"
#include "board/game_screen_fixture.h"
#include "board/hint_mark.h"
#include "board/position.h"
#include "board/rules.h"
#include "screens/game_screen.h"
#include "screens/navigator.h"
#include "screens/scene.h"
#include "support/lua_chunks.h"
#include "toolkit/app.h"

namespace {

using GameScreenTest = GameScreenFixture;
using Sequence = std::vector<std::string>;

// Also names the parameterized tests, so each result has to be unique and made of letters. With no
// default case, a compiler can warn when a new phase is left out.
const char* PhaseName(GamePhase p)
{
    switch (p) {
    case GamePhase::Idle: return "Idle";
    case GamePhase::GameOver: return "GameOver";
    case GamePhase::Moving: return "Moving";
    case GamePhase::MenuOpen: return "MenuOpen";
    case GamePhase::HelpOpen: return "HelpOpen";
    case GamePhase::SettingsOpen: return "SettingsOpen";
    case GamePhase::NameEntry: return "NameEntry";
    }
    return "?";
}

// ---------------------------------------------------------------- per phase

struct PhaseCase {
    GamePhase phase;
    bool clockRuns;    // the clock counts
    bool boardClicks;  // a press on a ball selects it
    Sequence drawn;    // pictures in drawing order
};

std::ostream& operator<<(std::ostream& os, const PhaseCase& c) { return os << PhaseName(c.phase); }

// Each test below runs once for every phase in the table further down, so a new phase needs a row
// there.
class PhaseTest : public GameScreenFixture, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(PhaseTest, DrawsInOrder)
{
    const PhaseCase& tc = GetParam();
    Put(1, 1, 2);
    Put(4, 6, 5);
    // Both digits come from one picture, so they merge into a single "score" entry in the
    // sequence.
    SetBoardScore(37);
    // A ball in the air.
    board.movingBall.animation = flight;
    // The phase is not set to Moving for this: an animation on the moving ball is enough for the
    // board view to draw it, even in Idle.
    board.movingBall.x = 300;
    board.movingBall.y = 200;
    gamePhase = tc.phase;

    RenderGameScreen();

    EXPECT_EQ(DrawnSequence(), tc.drawn);
    const auto flights = QuadsOf("flight");
    // The help picture hides the board, so there is no flight quad to check in that phase.
    if (!flights.empty()) {
        ASSERT_EQ(flights.size(), 1u);
        EXPECT_FLOAT_EQ(flights[0].v[0].x, 300);
        EXPECT_FLOAT_EQ(flights[0].v[0].y, 200);
    }
    EXPECT_EQ(gamePhase, tc.phase) << "drawing never changes the phase";
}

TEST_P(PhaseTest, UpdatesClockHoverClicksAndAnimations)
{
    const PhaseCase& tc = GetParam();
    BoardCell& target = Put(2, 3, 4);
    BoardCell& vanishing = Put(7, 7, 6, BallState::Remove);
    vanishing.animation->setMode(0);
    // Started by hand, because no line was cleared here that would have set the removal going.
    vanishing.animation->play();
    gamePhase = tc.phase;
    clockHours = 1;
    clockMinutes = 5;
    // One frame of 0.02 brings this to 60.01, past the minute. The check for exactly 0 shows that
    // the excess is dropped and not carried over.
    clockSeconds = 59.99f;

    // The pointer rests on a ball: it lights up whatever is open on top.
    Mouse(target.x, target.y, false);
    Heard(UpdateGameScreen(0.02f));
    EXPECT_EQ(target.state, BallState::Hit);
    if (tc.clockRuns) {
        EXPECT_FLOAT_EQ(clockMinutes, 6);
        EXPECT_FLOAT_EQ(clockSeconds, 0);
    } else {
        EXPECT_FLOAT_EQ(clockMinutes, 5);
        EXPECT_FLOAT_EQ(clockSeconds, 59.99f);
    }
    EXPECT_FLOAT_EQ(clockHours, 1);

    // Removals finish in every phase.
    for (int frame = 0; frame < 40; ++frame) Heard(UpdateGameScreen(0.02f));
    EXPECT_EQ(vanishing.color, 0);
    EXPECT_EQ(vanishing.animation, nullptr);

    // A press on the ball selects it only when the board takes clicks. Over
    // the help picture it closes the picture instead.
    helpReturnScene = currentScene;
    // Moving differs from both HelpOpen and Idle, so the last check can tell a return to the
    // stored phase from staying put or from falling back to Idle.
    helpReturnPhase = GamePhase::Moving;
    // The button was up in all earlier frames, so this one counts as a fresh press.
    Mouse(target.x, target.y, true);
    Heard(UpdateGameScreen(0.02f));
    // Where the board takes no clicks the ball keeps its hover state, since the pointer still
    // rests on it.
    EXPECT_EQ(target.state, tc.boardClicks ? BallState::Select : BallState::Hit);
    EXPECT_EQ(board.selectedCell, tc.boardClicks ? &target : nullptr);
    EXPECT_EQ(Played(selectSound), tc.boardClicks ? 1 : 0);
    EXPECT_EQ(gamePhase, tc.phase == GamePhase::HelpOpen ? GamePhase::Moving : tc.phase);
}

// The board view draws a flight in progress whatever lies on top of it.
const Sequence kBoardAndClock = {"back", "ball", "flight", "score", "clock"};

// Sequences compare whole, so order matters as well as content: while the menu is open the shade
// comes after the score and before the clock, which therefore stays unshaded.
INSTANTIATE_TEST_SUITE_P(
    GameScreen, PhaseTest,
    ::testing::Values(PhaseCase{GamePhase::Idle, true, true, kBoardAndClock},
                      PhaseCase{GamePhase::Moving, true, false, kBoardAndClock},
                      // Paused: the board, the ball halted in the air, under a shade ("?",
                      // an untextured quad).
                      PhaseCase{GamePhase::MenuOpen, false, false, {"back", "ball", "flight", "score", "?", "clock"}},
                      // Only the help picture, which this test folder does not have.
                      PhaseCase{GamePhase::HelpOpen, false, false, {}},
                      PhaseCase{GamePhase::SettingsOpen, false, false, kBoardAndClock},
                      // The board stays visible under the game-over panel.
                      PhaseCase{GamePhase::GameOver, false, false, kBoardAndClock},
                      PhaseCase{GamePhase::NameEntry, false, false, kBoardAndClock}),
    [](const auto& info) { return std::string(PhaseName(info.param.phase)); });

// ---------------------------------------------------------------- a turn

TEST_F(GameScreenTest, ClicksDuringAFlightAreIgnoredAndTheBallLands)
{
    BoardCell& mover = Put(0, 0, 3);
    BoardCell& other = Put(5, 5, 2);
    const float dt = 1.0f / 60.0f;

    Mouse(mover.x, mover.y, true);
    Heard(UpdateGameScreen(dt));
    ASSERT_EQ(board.selectedCell, &mover);
    // The button has to come up first, or the press on the target would be read as the same one
    // still held.
    Mouse(mover.x, mover.y, false);
    Heard(UpdateGameScreen(dt));

    // Send it along the top row to column 6.
    Mouse(At(6, 0).x, At(6, 0).y, true);
    Heard(UpdateGameScreen(dt));
    ASSERT_EQ(gamePhase, GamePhase::Moving);
    ASSERT_EQ(Played(moveSound), 1);
    // Taken after the frame that launched the ball, so that the loop's frames alone make up the
    // difference checked below.
    const float startSeconds = clockSeconds;

    // Presses on a ball and on an empty cell while it flies do nothing.
    int frames = 0;
    // 600 frames are ten seconds of game time; a ball that never lands then fails the test instead
    // of hanging it.
    for (; gamePhase == GamePhase::Moving && frames < 600; ++frames) {
        // The spot changes every two frames and the button is down in the second of them: frames 0
        // and 1 try the empty cell (8, 8), frames 2 and 3 the other ball. Each thus gets a release
        // followed by a press.
        const BoardCell& spot = (frames / 2) % 2 ? other : At(8, 8);
        Mouse(spot.x, spot.y, frames % 2 == 1);
        Heard(UpdateGameScreen(dt));
    }
    ASSERT_EQ(gamePhase, GamePhase::Idle) << "the ball never landed";
    // Four frames are the least in which both spots have been pressed once.
    EXPECT_GT(frames, 3) << "the flight was too short to try clicks";
    EXPECT_EQ(At(6, 0).color, 3);
    // The cell it left is empty, unless one of the new balls (still growing
    // in) took it.
    EXPECT_TRUE(At(0, 0).color == 0 || BallGrowth(0) < 1.0f) << "the ball stayed in its cell";
    EXPECT_EQ(board.selectedCell, nullptr);
    EXPECT_NE(other.state, BallState::Select);
    // The one sound is from picking up the mover; a press accepted during the flight would have
    // added another.
    EXPECT_EQ(Played(selectSound), 1);
    EXPECT_EQ(Played(cannotMoveSound), 0);
    // The clock adds up many small floats, so a little rounding is allowed for.
    EXPECT_NEAR(clockSeconds - startSeconds, frames * dt, 1e-3) << "the clock runs during the flight";
    EXPECT_EQ(BallCount(), 2 + 3) << "three new balls after a landing without a line";

    // Back in Idle the same press selects again.
    Mouse(other.x, other.y, false);
    Heard(UpdateGameScreen(dt));
    Mouse(other.x, other.y, true);
    Heard(UpdateGameScreen(dt));
    EXPECT_EQ(board.selectedCell, &other);
}

// Asking for a hint never draws from the game's random numbers: a seeded
// game with a hint asked for, and shown, before every move ends exactly as
// the same game played without.
TEST_F(GameScreenTest, HintsLeaveASeededGameAsItWas)
{
    const float dt = 1.0f / 60.0f;
    const auto frame = [&](float x, float y, bool down) {
        Mouse(x, y, down);
        Heard(UpdateGameScreen(dt));
    };
    // Plays up to 40 moves and returns the final position. Everything the two games share is put
    // back first, so that asking for hints is the one difference between them.
    const auto play = [&](bool withHints) {
        currentScene = SceneId::Game;
        gamePhase = GamePhase::Idle;
        ClearHint();
        board.position.score = 0;
        NewBoard(board.position, 10, 10, 2024, false);
        SyncBoardView();
        // Moves are picked with a generator of their own, restarted for each game. The picks then
        // leave the game's random numbers alone and are the same as long as the boards are.
        std::mt19937 choose(5);
        int hintsShown = 0, moves = 0;
        for (; moves < 40 && gamePhase == GamePhase::Idle; ++moves) {
            // Vanishing balls finish first, in both games alike.
            for (int f = 0; f < 600 && std::any_of(board.position.cells.begin(), board.position.cells.end(),
                                                   [](const PositionCell& c) { return c.state == BallState::Remove; });
                 ++f)
                frame(0, 0, false);
            if (withHints) {
                AskForGameHint();
                int32_t from, to;
                // The wait goes by real time because these frames run as fast as they can, so a
                // frame count would say little about how long the search for a hint had. The limit
                // keeps a missing hint from blocking the test.
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (!ShownHint(from, to) && std::chrono::steady_clock::now() < giveUp) {
                    frame(0, 0, false);
                    std::this_thread::yield();
                }
                // One late hint is no failure in itself; the total checked at the end shows that
                // enough of them did appear.
                if (ShownHint(from, to)) ++hintsShown;
            }
            std::vector<std::pair<int32_t, int32_t>> choices;
            // Lists each move as a pair of cells in a fixed order, so the same number picks the
            // same move in both games.
            for (int32_t i = 0; i < board.position.CellCount(); ++i)
                for (int32_t t : ReachableTargets(board.position, i)) choices.emplace_back(i, t);
            if (choices.empty()) break;
            const auto [from, to] = choices[choose() % choices.size()];
            // A cell index splits into column and row: 37 is column 7 of row 3. The release in
            // between makes the press on the target a new one.
            frame(CellCenterX(from % 10), CellCenterY(from / 10), true);
            frame(CellCenterX(from % 10), CellCenterY(from / 10), false);
            frame(CellCenterX(to % 10), CellCenterY(to / 10), true);
            for (int f = 0; f < 600 && gamePhase == GamePhase::Moving; ++f) frame(0, 0, false);
        }
        // After a handful of moves the two games could agree by chance, so a short game does not
        // count.
        EXPECT_GE(moves, 20) << "the game ended too soon to tell";
        if (withHints) {
            EXPECT_GT(hintsShown, 10);
        }
        return board.position;
    };
    const Position without = play(false);
    const Position with = play(true);
    // The parts are compared ahead of the whole, so a failure tells whether score, cells or random
    // state drifted apart.
    EXPECT_EQ(with.score, without.score);
    EXPECT_TRUE(with.cells == without.cells);
    EXPECT_TRUE(with.random == without.random) << "a hint drew from the game's random numbers";
    EXPECT_TRUE(with == without);
}

// ---------------------------------------------------------------- layout

struct LayoutCase {
    std::string name;
    std::string script;
    // The expected position in whole pixels, after the script's values have been converted.
    int x, y;
};

std::ostream& operator<<(std::ostream& os, const LayoutCase& c) { return os << c.name; }

class ScoreLayout : public GameScreenFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ScoreLayout, ScoreDigitsStartAtTheScriptsPosition)
{
    const LayoutCase& tc = GetParam();
    LoadBackground(BackgroundScript(), tc.script);
    // Four different digits with a zero inside, so a dropped zero or a reversed order would show.
    SetBoardScore(1205);
    RenderScore();

    const auto digits = QuadsOf("score");
    ASSERT_EQ(digits.size(), 4u);
    const int frames[] = {1, 2, 0, 5};
    // Texture coordinates are fractions of the full texture width, padding included, so the
    // original size is not asked for here. The digit 5 must then start at 5 * 8 = 40 pixels.
    const float textureWidth = static_cast<float>(hge->Texture_GetWidth(digits[0].tex));
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(digits[i].v[0].x, tc.x + i * kScoreDigitWidth) << "digit " << i;
        EXPECT_FLOAT_EQ(digits[i].v[0].y, tc.y) << "digit " << i;
        EXPECT_FLOAT_EQ(digits[i].v[0].tx * textureWidth, frames[i] * kScoreDigitWidth) << "digit " << i;
    }
}

// Globals set before a script stops are kept and the rest read as 0: the error case keeps 31 but
// has no y. The math.floor case fails on its first line, so its 8 is never stored, and a chunk
// that does not parse sets nothing.
INSTANTIATE_TEST_SUITE_P(
    GameScreen, ScoreLayout,
    ::testing::Values(
        LayoutCase{"WholeNumbers", "score_posx = 552\nscore_posy = 120\n", 552, 120},
        LayoutCase{"FractionsTruncateTowardZero", "score_posx = 552.9\nscore_posy = -3.7\n", 552, -3},
        LayoutCase{"NumericStrings", "score_posx = '40'\nscore_posy = ' 12 '\n", 40, 12},
        LayoutCase{"UnsetReadsZero", "score_posx = 75\n", 75, 0},
        LayoutCase{"NonNumbersReadZero", "score_posx = 'left'\nscore_posy = {}\n", 0, 0},
        LayoutCase{"ErrorKeepsWhatRanBefore", "score_posx = 31\nerror('stop')\nscore_posy = 9\n", 31, 0},
        LayoutCase{"NotLua", "score_posx = = 4\n", 0, 0},
        LayoutCase{"NoLibrariesButBase", "score_posx = math.floor(7.5)\nscore_posy = 8\n", 0, 0},
        LayoutCase{"BaseLibraryWorks", "score_posx = tonumber('66')\nscore_posy = select('#', 1, 2)\n", 66, 2},
        // Lua does not check precompiled chunks (a damaged one crashed the
        // game here): only source text runs.
        LayoutCase{"PrecompiledIsRefused", PrecompiledChunk("score_posx = 5\nscore_posy = 6\n"), 0, 0},
        LayoutCase{"EndlessScriptIsStopped", "score_posx = 12\nwhile true do end\n", 12, 0},
        LayoutCase{"GlobalsLookupRunsNoScript",
                   "score_posx = 3\nsetmetatable(_G, {__index = function() while true do end end})\n", 3, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(GameScreenTest, MissingPicturesAreLeftOut)
{
    const struct {
        const char* name;
        // The first two cases cut the usual script in two at its "number" entry, leaving out the
        // background or the digits.
        std::string resources;
        Sequence drawn;
    } cases[] = {
        {"no background",
         BackgroundScript().substr(BackgroundScript().find("Animation \"number\"")),
         {"ball", "score", "clock"}},
        {"no digits",
         BackgroundScript().substr(0, BackgroundScript().find("Animation \"number\"")),
         {"back", "ball", "clock"}},
        {"no resource script", "", {"ball", "clock"}},
    };
    Put(3, 3, 1);
    SetBoardScore(8);
    for (const auto& c : cases) {
        if (c.resources.empty()) {
            // The case before this one loaded a background, so this also checks that a failed load
            // does not leave the old picture in place.
            LoadGameBackground((dir + "/absent.pak").c_str(), (dir + "/absent.lua").c_str());
        } else {
            LoadBackground(c.resources, "score_posx = 1\n");
        }
        // Quads pile up over a whole test, so each case starts with an empty record.
        quads.clear();
        RenderGameScreen();
        EXPECT_EQ(DrawnSequence(), c.drawn) << c.name;
    }
}

TEST_F(GameScreenTest, BackgroundIsDrawnWholeAtTheOrigin)
{
    RenderGameBackground();
    const auto back = QuadsOf("back");
    // Exactly one quad is expected, and the checks below would be out of bounds without it.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_FLOAT_EQ(back[0].v[0].x, 0);
    EXPECT_FLOAT_EQ(back[0].v[0].y, 0);
    // Corner 2 lies opposite corner 0, so with the origin at 0 its position is the drawn size: the
    // picture's own 64 by 48, not stretched to the screen.
    EXPECT_FLOAT_EQ(back[0].v[2].x, kBackWidth);
    EXPECT_FLOAT_EQ(back[0].v[2].y, kBackHeight);
}

}  // namespace
