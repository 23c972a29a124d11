// Saved games: the bytes of the file, a game read back (flight, vanishing
// balls, selection, clock), files that are refused whole, the dialogs'
// answers and cancels, and saving that never destroys the file already there.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "board/board.h"
#include "board/board_fixture.h"
#include "board/clock.h"
#include "board/game_dump.h"
#include "board/game_phase.h"
#include "board/rules.h"
#include "engine/modal.h"
#include "scores/saved_game.h"
#include "screens/game_over.h"
#include "screens/in_game_menu.h"
#include "screens/navigator.h"
#include "screens/scene.h"
#include "screens/start_menu.h"
#include "support/scratch_files.h"
#include "support/test_paths.h"
#include "toolkit/app.h"

namespace {

constexpr size_t kPlainSize = 1628;
constexpr size_t kFlightOffset = 1612;  // inFlight

int32_t IntAt(const std::string& bytes, size_t offset)
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= uint32_t(static_cast<unsigned char>(bytes.at(offset + i))) << (8 * i);
    return static_cast<int32_t>(bits);
}

float FloatAt(const std::string& bytes, size_t offset)
{
    const uint32_t bits = static_cast<uint32_t>(IntAt(bytes, offset));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void SetInt(std::string& bytes, size_t offset, int32_t value)
{
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<char>((uint32_t(value) >> (8 * i)) & 0xFF);
}

void SetFloat(std::string& bytes, size_t offset, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    SetInt(bytes, offset, static_cast<int32_t>(bits));
}

size_t CellOffset(int column, int row) { return 12 + 16 * (row * 10 + column); }

// Where the game's own bytes end (the extension block follows): after the
// clock, which ends the flight's waypoints when there is a flight.
size_t GameEnd(const std::string& bytes)
{
    if (IntAt(bytes, kFlightOffset) != 1) return kPlainSize;
    return 1656 + 8 * size_t(IntAt(bytes, kFlightOffset + 28));
}
// The block's size with the generator's 2500 bytes.
constexpr size_t kBlockSize = 12 + 20 + 2500 + 4;

class SavedGameTest : public BoardFixture {
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        dir = ::testing::TempDir() + "savedgameXXXXXX";
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        gameFileName.clear();
        engine::ClearFileAnswers();
        currentScene = SceneId::StartMenu;
        menuOpen = false;
        menuReturnPhase = GamePhase::Idle;
        ResetGameClock();
        hgetest::SetLogObserver([this](const std::string& line) { log += line + "\n"; });
    }

    void TearDown() override
    {
        hgetest::SetLogObserver({});
        engine::ClearFileAnswers();
        gameFileName.clear();
        currentScene = SceneId::StartMenu;
        menuOpen = false;
        ResetGameClock();
        std::error_code ignored;
        std::filesystem::permissions(dir, std::filesystem::perms::all, ignored);
        std::filesystem::remove_all(dir, ignored);
        BoardFixture::TearDown();
    }

    std::string Path(const std::string& name) const { return dir + "/" + name; }

    // A game in progress worth keeping: points, a few balls, one selected,
    // some time on the clock.
    void SomeGame()
    {
        ClearBoard();
        Put(0, 0, 1);
        Put(4, 4, 2);
        Put(9, 9, 7);
        Put(3, 7, 5, BallState::Select);
        SetBoardScore(321);
        clockSeconds = 17.25f;
        clockMinutes = 42;
        clockHours = 1;
        gamePhase = GamePhase::Idle;
    }

    // Sends the selected ball at (3, 7) to (8, 1) and lets it fly a few
    // frames: a flight with turns still under way.
    void FlightUnderWay()
    {
        Hear(BoardClick(CellCenterX(8), CellCenterY(1)));
        ASSERT_EQ(gamePhase, GamePhase::Moving);
        for (int i = 0; i < 3; ++i) MoveStep(1.0f / 60);
        ASSERT_FALSE(board.waypoints.empty());
    }

    // Everything a load could change, as text.
    std::string Snapshot() const
    {
        std::ostringstream s;
        s << DumpBoardJsonFields() << "\nscene " << int(currentScene) << " phase " << int(gamePhase) << " selected "
          << board.selectedCell << " search " << board.pathFinder.cells << " cells " << board.cells.data() << " pause "
          << menuOpen << " music " << startMenuMusic.playing << backMusic.playing << " velocity " << board.moveVelocityX
          << "," << board.moveVelocityY;
        return s.str();
    }

    bool Save(const std::string& path) { return SaveGameFile(path.c_str()); }
    bool Load(const std::string& path) { return LoadGameFile(path.c_str()); }

    std::string dir;
    std::string log;
};

TEST_F(SavedGameTest, NewGameIsSavedInTheFileLayout)
{
    setenv("TAVORINE_SEED", "4242", 1);
    CreateBoard(10, 10);
    Put(0, 0, 1);
    SetBoardScore(0);
    const std::string path = Path("new.tvr");
    ASSERT_TRUE(Save(path));

    const std::string bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), kPlainSize + kBlockSize);
    EXPECT_EQ(bytes.substr(kPlainSize, 4), "TVRX") << "the block follows the game";
    EXPECT_EQ(IntAt(bytes, 0), 0);
    EXPECT_EQ(IntAt(bytes, 4), 10);
    EXPECT_EQ(IntAt(bytes, 8), 10);
    // Column 0, row 0: x, y, state, colour.
    EXPECT_EQ(FloatAt(bytes, 12), 77.5f);
    EXPECT_EQ(FloatAt(bytes, 16), 95.0f);
    EXPECT_EQ(IntAt(bytes, 20), 0);
    EXPECT_EQ(IntAt(bytes, 24), 1);
    // Every cell, row 0 first, column 0 first within a row.
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column) {
            SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
            const size_t at = CellOffset(column, row);
            EXPECT_EQ(FloatAt(bytes, at), CellCenterX(column));
            EXPECT_EQ(FloatAt(bytes, at + 4), CellCenterY(row));
            EXPECT_EQ(IntAt(bytes, at + 8), int(At(column, row).state));
            EXPECT_EQ(IntAt(bytes, at + 12), At(column, row).color);
        }
    }
    EXPECT_EQ(IntAt(bytes, kFlightOffset), 0);
    // The clock of a game just begun.
    EXPECT_EQ(bytes.substr(kPlainSize - 12, 12), std::string(12, '\0'));
}

// Only whole seconds are kept: 0 h 3 min 59.9 s is saved as 59, 3, 0.
TEST_F(SavedGameTest, ClockIsSavedInWholeSeconds)
{
    SomeGame();
    clockSeconds = 59.9f;
    clockMinutes = 3;
    clockHours = 0;
    const std::string path = Path("clock.tvr");
    ASSERT_TRUE(Save(path));
    const std::string bytes = ReadFileBytes(path);
    ASSERT_EQ(GameEnd(bytes), kPlainSize);
    EXPECT_EQ(IntAt(bytes, kPlainSize - 12), 59);
    EXPECT_EQ(IntAt(bytes, kPlainSize - 8), 3);
    EXPECT_EQ(IntAt(bytes, kPlainSize - 4), 0);

    ResetGameClock();
    ASSERT_TRUE(Load(path));
    EXPECT_EQ(clockSeconds, 59.0f);
    EXPECT_EQ(clockMinutes, 3.0f);
    EXPECT_EQ(clockHours, 0.0f);
}

TEST_F(SavedGameTest, FlightIsSavedWithItsWaypointsAndLandsAfterLoading)
{
    SomeGame();
    FlightUnderWay();
    const BoardCell ball = board.movingBall;
    const std::vector<Waypoint> waypoints = board.waypoints;
    const float vx = board.moveVelocityX, vy = board.moveVelocityY;
    const size_t n = waypoints.size();
    const std::string path = Path("flight.tvr");
    ASSERT_TRUE(Save(path));

    const std::string bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 1656 + 8 * n + kBlockSize);
    EXPECT_EQ(IntAt(bytes, kFlightOffset), 1);
    EXPECT_EQ(FloatAt(bytes, kFlightOffset + 4), ball.x);
    EXPECT_EQ(FloatAt(bytes, kFlightOffset + 8), ball.y);
    EXPECT_EQ(IntAt(bytes, kFlightOffset + 12), 5);
    EXPECT_EQ(IntAt(bytes, kFlightOffset + 16), 0);
    EXPECT_EQ(FloatAt(bytes, kFlightOffset + 20), vx);
    EXPECT_EQ(FloatAt(bytes, kFlightOffset + 24), vy);
    EXPECT_EQ(IntAt(bytes, kFlightOffset + 28), int32_t(n));
    for (size_t k = 0; k < n; ++k) {
        EXPECT_EQ(FloatAt(bytes, kFlightOffset + 32 + 8 * k), waypoints[k].x) << k;
        EXPECT_EQ(FloatAt(bytes, kFlightOffset + 36 + 8 * k), waypoints[k].y) << k;
    }
    const size_t end = GameEnd(bytes);
    EXPECT_EQ(IntAt(bytes, end - 12), 17);
    EXPECT_EQ(IntAt(bytes, end - 8), 42);
    EXPECT_EQ(IntAt(bytes, end - 4), 1);

    // Another game, then the saved one again.
    ClearBoard();
    gamePhase = GamePhase::Idle;
    ASSERT_TRUE(Load(path));
    EXPECT_EQ(currentScene, SceneId::Game);
    EXPECT_EQ(gamePhase, GamePhase::Moving);
    EXPECT_EQ(board.movingBall.x, ball.x);
    EXPECT_EQ(board.movingBall.y, ball.y);
    EXPECT_EQ(board.movingBall.color, 5);
    EXPECT_EQ(board.movingBall.animation, Anim(5, BallState::Normal));
    EXPECT_EQ(board.moveVelocityX, vx);
    EXPECT_EQ(board.moveVelocityY, vy);
    ASSERT_EQ(board.waypoints.size(), n);
    EXPECT_EQ(At(3, 7).color, 0);

    ASSERT_TRUE(FlyToLanding());
    EXPECT_EQ(At(8, 1).color, 5);
    EXPECT_EQ(board.movingBall.animation, nullptr);
    EXPECT_NE(gamePhase, GamePhase::Moving);
}

// The vanish animation runs again from its start and the cell empties.
TEST_F(SavedGameTest, BallSavedVanishingVanishesAgain)
{
    SomeGame();
    Put(6, 2, 4, BallState::Remove);
    // Its animation is not running when the game is saved.
    ASSERT_FALSE(Anim(4, BallState::Remove)->isPlaying());
    const std::string path = Path("remove.tvr");
    ASSERT_TRUE(Save(path));
    EXPECT_EQ(IntAt(ReadFileBytes(path), CellOffset(6, 2) + 8), 2);

    ClearBoard();
    ASSERT_TRUE(Load(path));
    EXPECT_EQ(At(6, 2).color, 4);
    ASSERT_EQ(At(6, 2).animation, Anim(4, BallState::Remove));
    EXPECT_TRUE(At(6, 2).animation->isPlaying());
    // Four frames at ten a second.
    for (int i = 0; i < 30 && At(6, 2).color != 0; ++i) UpdateBallAnimations(0.05f);
    EXPECT_EQ(At(6, 2).color, 0);
    EXPECT_EQ(At(6, 2).animation, nullptr);
    EXPECT_EQ(At(4, 4).color, 2);
}

// Any inFlight but 1 is no flight: the game is idle with its board.
TEST_F(SavedGameTest, InFlightOtherThanOneLoadsIdle)
{
    SomeGame();
    const std::string path = Path("two.tvr");
    ASSERT_TRUE(Save(path));
    std::string bytes = ReadFileBytes(path);
    SetInt(bytes, kFlightOffset, 2);
    WriteFileBytes(path, bytes);

    FlightUnderWay();
    ASSERT_TRUE(Load(path));
    EXPECT_EQ(gamePhase, GamePhase::Idle);
    EXPECT_EQ(board.movingBall.animation, nullptr);
    EXPECT_TRUE(board.waypoints.empty());
    EXPECT_EQ(At(3, 7).color, 5);
}

// The ball saved in state Select is the selection after loading: it flies
// when an empty cell is clicked, and another ball can be selected instead.
TEST_F(SavedGameTest, SavedSelectionIsSelectableAndMovable)
{
    SomeGame();
    const std::string path = Path("selected.tvr");
    ASSERT_TRUE(Save(path));
    ClearBoard();
    ASSERT_TRUE(Load(path));
    ASSERT_EQ(board.selectedCell, &At(3, 7));
    EXPECT_EQ(At(3, 7).animation, Anim(5, BallState::Select));
    EXPECT_EQ(board.pathFinder.cells, board.cells.data());

    // The balls that follow the move land where this seed puts them, never
    // on the cell the ball left.
    board.position.random.Seed(7);
    Hear(BoardClick(CellCenterX(3), CellCenterY(2)));
    ASSERT_EQ(gamePhase, GamePhase::Moving);
    ASSERT_TRUE(FlyToLanding());
    EXPECT_EQ(At(3, 2).color, 5);
    EXPECT_EQ(At(3, 7).color, 0);

    ASSERT_TRUE(Load(path));
    BoardClick(CellCenterX(4), CellCenterY(4));
    EXPECT_EQ(board.selectedCell, &At(4, 4));
    EXPECT_EQ(At(3, 7).state, BallState::Normal);
}

// Loading makes the file the game in progress and leaves alone what the
// file does not hold: the music, the return slots.
TEST_F(SavedGameTest, LoadSwitchesToTheGameAndEndsThePause)
{
    SomeGame();
    const std::string path = Path("whole.tvr");
    ASSERT_TRUE(Save(path));

    ClearBoard();
    SetBoardScore(5);
    menuOpen = true;
    menuReturnPhase = GamePhase::Moving;
    gamePhase = GamePhase::MenuOpen;
    startMenuMusic.playing = true;
    backMusic.playing = false;
    settingsReturnScene = SceneId::StartMenu;
    settingsReturnPhase = GamePhase::GameOver;

    ASSERT_TRUE(Load(path));
    EXPECT_EQ(currentScene, SceneId::Game);
    EXPECT_EQ(gamePhase, GamePhase::Idle);
    EXPECT_FALSE(menuOpen);
    EXPECT_EQ(menuReturnPhase, GamePhase::Idle);
    EXPECT_EQ(board.score, 321);
    EXPECT_EQ(board.columns, 10);
    EXPECT_EQ(board.rows, 10);
    EXPECT_EQ(BallCount(), 4);
    EXPECT_EQ(board.pathFinder.cells, board.cells.data());
    EXPECT_TRUE(startMenuMusic.playing);
    EXPECT_FALSE(backMusic.playing);
    EXPECT_EQ(settingsReturnScene, SceneId::StartMenu);
    EXPECT_EQ(settingsReturnPhase, GamePhase::GameOver);
    EXPECT_NE(log.find("Game loaded from " + path), std::string::npos) << log;
    startMenuMusic.playing = false;
}

// Save, load, save: the same bytes, flight, selection and vanishing ball
// included.
TEST_F(SavedGameTest, SaveLoadSaveGivesTheSameBytes)
{
    SomeGame();
    Put(1, 1, 6, BallState::Remove);
    Put(2, 1, 3, BallState::Hit);
    SetBoardScore(std::numeric_limits<int32_t>::max());
    FlightUnderWay();
    const std::string first = Path("first.tvr");
    const std::string second = Path("second.tvr");
    ASSERT_TRUE(Save(first));
    ClearBoard();
    ResetGameClock();
    ASSERT_TRUE(Load(first));
    ASSERT_TRUE(Save(second));
    EXPECT_EQ(ReadFileBytes(first), ReadFileBytes(second));
    EXPECT_GT(GameEnd(ReadFileBytes(first)), kPlainSize);
}

struct Damage {
    const char* name;
    std::function<void(std::string&)> damage;  // applied to a saved game in flight
    const char* told;                          // what the player reads
};

class Refusals : public SavedGameTest, public ::testing::WithParamInterface<Damage> {};

// A damaged file is refused whole: the game in progress, its scene, board
// and music stay as they were, and the player is told.
TEST_P(Refusals, LeaveTheGameInProgressAsItWas)
{
    SomeGame();
    FlightUnderWay();
    const std::string path = Path("damaged.tvr");
    ASSERT_TRUE(Save(path));
    std::string bytes = ReadFileBytes(path);
    GetParam().damage(bytes);
    WriteFileBytes(path, bytes);

    // The player is back at the start menu with another game going.
    SomeGame();
    Put(5, 5, 3, BallState::Remove);
    currentScene = SceneId::StartMenu;
    startMenuMusic.playing = true;
    const std::string before = Snapshot();

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Load(path));
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_NE(told.find(GetParam().told), std::string::npos) << told;
    EXPECT_NE(told.find(path), std::string::npos) << told;
    EXPECT_NE(log.find("not loaded"), std::string::npos) << log;
    startMenuMusic.playing = false;
}

INSTANTIATE_TEST_SUITE_P(
    SavedGame, Refusals,
    ::testing::Values(
        Damage{"Empty", [](std::string& b) { b.clear(); }, "It is empty."},
        Damage{"TruncatedByOneByte", [](std::string& b) { b.resize(GameEnd(b) - 1); }, "It ends early"},
        Damage{"TruncatedInTheCells", [](std::string& b) { b.resize(900); }, "It is only 900 bytes long."},
        Damage{"TruncatedInTheFlight", [](std::string& b) { b.resize(kFlightOffset + 12); },
               "in the middle of the ball"},
        Damage{"ElevenColumns", [](std::string& b) { SetInt(b, 4, 11); }, "11 columns and 10 rows"},
        Damage{"NoRows", [](std::string& b) { SetInt(b, 8, 0); }, "10 columns and 0 rows"},
        Damage{"ColourNine", [](std::string& b) { SetInt(b, CellOffset(4, 4) + 12, 9); },
               "column 4, row 4 holds colour 9"},
        Damage{"NegativeColour", [](std::string& b) { SetInt(b, CellOffset(9, 9) + 12, -1); }, "holds colour -1"},
        Damage{"StateSeven", [](std::string& b) { SetInt(b, CellOffset(0, 0) + 8, 7); }, "is in state 7"},
        Damage{"NaNCoordinate", [](std::string& b) { SetFloat(b, CellOffset(2, 3), std::nanf("")); }, "not a number"},
        Damage{"InfiniteCoordinate",
               [](std::string& b) { SetFloat(b, CellOffset(2, 3) + 4, std::numeric_limits<float>::infinity()); },
               "not a number"},
        Damage{"CellBesideItsCentre", [](std::string& b) { SetFloat(b, CellOffset(2, 3), CellCenterX(2) + 0.5f); },
               "away from that cell's middle"},
        Damage{"CellAtAnotherCellsCentre", [](std::string& b) { SetFloat(b, CellOffset(2, 3) + 4, CellCenterY(4)); },
               "away from that cell's middle"},
        Damage{"HundredThousandWaypoints", [](std::string& b) { SetInt(b, kFlightOffset + 28, 100000); },
               "100000 turns"},
        Damage{"NegativeWaypoints", [](std::string& b) { SetInt(b, kFlightOffset + 28, -1); }, "-1 turns"},
        Damage{"FlightNaN", [](std::string& b) { SetFloat(b, kFlightOffset + 4, std::nanf("")); }, "not a number"},
        Damage{"InfiniteSpeed",
               [](std::string& b) { SetFloat(b, kFlightOffset + 20, -std::numeric_limits<float>::infinity()); },
               "not a number"},
        Damage{"FlightColourZero", [](std::string& b) { SetInt(b, kFlightOffset + 12, 0); }, "has colour 0"},
        Damage{"FlightStateNine", [](std::string& b) { SetInt(b, kFlightOffset + 16, 9); }, "in state 9"},
        Damage{"WaypointBetweenCells", [](std::string& b) { SetFloat(b, kFlightOffset + 32, 80.0f); },
               "not the middle of a cell"},
        Damage{"WaypointOffTheBoard", [](std::string& b) { SetFloat(b, kFlightOffset + 36, CellCenterY(10)); },
               "not the middle of a cell"},
        Damage{"SixtySeconds", [](std::string& b) { SetInt(b, GameEnd(b) - 12, 60); }, "1 h 42 min 60 s"},
        Damage{"SixtyMinutes", [](std::string& b) { SetInt(b, GameEnd(b) - 8, 60); }, "1 h 60 min 17 s"},
        Damage{"NegativeSeconds", [](std::string& b) { SetInt(b, GameEnd(b) - 12, -1); }, "never shows"},
        Damage{"HundredHours", [](std::string& b) { SetInt(b, GameEnd(b) - 4, 100); }, "never shows"},
        Damage{"LargerThanAnySavedGame", [](std::string& b) { b.append(80 * 1024, '\0'); }, "It is larger than"}),
    [](const auto& info) { return std::string(info.param.name); });

std::string Fixture(const std::string& name) { return std::string(test_paths::kTestData) + "/" + name; }

// Files no game of ours writes, each refused whole with a reason: a game
// loaded from any of them could never go on (a flight that never lands or
// lands on a ball, two selections) or shows what the game never shows.
TEST_F(SavedGameTest, FilesThatCouldNotPlayOnAreRefused)
{
    const struct {
        const char* file;
        const char* told;
    } cases[] = {
        {"flight_nowhere.tvr", "Its ball in flight has nowhere to go."},
        {"flight_still.tvr", "Its ball in flight stands still."},
        {"flight_crawling.tvr", "Its ball in flight stands still."},
        {"flight_far_off.tvr", "Its ball in flight is off the board."},
        {"flight_onto_a_ball.tvr", "bound for a cell that holds a ball"},
        {"two_selected.tvr", "It has 2 selected balls"},
        {"negative_score.tvr", "Its score is -2147483648"},
        {"sixty_seconds.tvr", "0 h 0 min 60 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SomeGame();
        currentScene = SceneId::StartMenu;
        const std::string before = Snapshot();
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(Load(Fixture(c.file)));
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find("This file is not a saved game."), std::string::npos) << told;
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_EQ(Snapshot(), before);
    }
}

// A full board without a line has no move left: the loaded game is over at
// once, as the rules end a game that fills the board.
TEST_F(SavedGameTest, FullBoardLoadsAsAGameThatIsOver)
{
    ASSERT_TRUE(Load(Fixture("full_board.tvr")));
    EXPECT_EQ(BallCount(), 100);
    EXPECT_EQ(board.score, 120);
    EXPECT_EQ(gamePhase, GamePhase::GameOver);
    EXPECT_TRUE(gameOverActive);
    EXPECT_NE(log.find("Game over: final score 120"), std::string::npos) << log;
}

// A score a line short of the largest: the line's points take it to the
// largest score and no further, never round to a negative one.
TEST_F(SavedGameTest, PointsStopAtTheLargestScore)
{
    ASSERT_TRUE(Load(Fixture("score_near_the_top.tvr")));
    ASSERT_EQ(board.score, 2147483638);
    ASSERT_EQ(board.selectedCell, &At(4, 2));
    BoardClick(CellCenterX(4), CellCenterY(0));
    ASSERT_TRUE(FlyToLanding());
    EXPECT_EQ(At(4, 0).state, BallState::Remove);
    EXPECT_EQ(board.score, std::numeric_limits<int32_t>::max());
}

// What follows the game and is not a valid block is ignored: the game loads
// as it stands, and the log says what was left out.
TEST_F(SavedGameTest, WhatFollowsTheGameIsIgnoredUnlessItIsAValidBlock)
{
    const struct {
        const char* file;
        int score;
        const char* logged;
    } cases[] = {
        {"garbage_after.tvr", 77, "24 bytes after the game ignored"},
        {"bad_checksum.tvr", 78, "fails its checksum; ignored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        log.clear();
        ClearBoard();
        ASSERT_TRUE(Load(Fixture(c.file)));
        EXPECT_EQ(board.score, c.score);
        EXPECT_EQ(BallCount(), 3);
        EXPECT_EQ(gamePhase, GamePhase::Idle);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
}

TEST_F(SavedGameTest, FolderAndMissingFileAreRefused)
{
    SomeGame();
    const std::string before = Snapshot();
    const struct {
        std::string path;
        const char* told;
    } cases[] = {
        {dir, "This file is not a saved game."},
        {Path("missing.tvr"), "This file cannot be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(Load(c.path));
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_EQ(Snapshot(), before);
    }
}

// The dialogs answered ahead, as a drive script's "choose" does: a name
// without an extension gets ".tvr", both ways.
TEST_F(SavedGameTest, ChosenNameGetsTheExtension)
{
    SomeGame();
    engine::QueueFileAnswer({engine::FileAnswer::Kind::Path, Path("typed")});
    ChooseAndSaveGame();
    EXPECT_EQ(gameFileName, Path("typed.tvr"));
    EXPECT_EQ(GameEnd(ReadFileBytes(Path("typed.tvr"))), kPlainSize);
    EXPECT_FALSE(std::filesystem::exists(Path("typed")));

    ClearBoard();
    gameFileName.clear();
    engine::QueueFileAnswer({engine::FileAnswer::Kind::Path, Path("typed")});
    ChooseAndLoadGame();
    EXPECT_EQ(gameFileName, Path("typed.tvr"));
    EXPECT_EQ(currentScene, SceneId::Game);
    EXPECT_EQ(board.score, 321);
}

// Cancelling either dialog after a save changes nothing, although the last
// path is still there to start from.
TEST_F(SavedGameTest, CancelChangesNothingAfterAnEarlierSave)
{
    SomeGame();
    engine::QueueFileAnswer({engine::FileAnswer::Kind::Path, Path("kept.tvr")});
    ChooseAndSaveGame();
    const std::string saved = ReadFileBytes(Path("kept.tvr"));
    ASSERT_EQ(GameEnd(saved), kPlainSize);

    Put(8, 8, 2);
    SetBoardScore(999);
    engine::QueueFileAnswer({engine::FileAnswer::Kind::Cancel, ""});
    ChooseAndSaveGame();
    EXPECT_EQ(ReadFileBytes(Path("kept.tvr")), saved);
    EXPECT_EQ(gameFileName, Path("kept.tvr"));

    const std::string before = Snapshot();
    engine::QueueFileAnswer({engine::FileAnswer::Kind::Cancel, ""});
    ChooseAndLoadGame();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(currentScene, SceneId::StartMenu);
    EXPECT_EQ(gameFileName, Path("kept.tvr"));
}

// No answer and no display (the test's windowless engine): no chooser, it
// says so in the log, and nothing is saved or loaded.
TEST_F(SavedGameTest, WithoutADisplayThereIsNoChooser)
{
    SomeGame();
    gameFileName = Path("earlier.tvr");
    const std::string before = Snapshot();
    ChooseAndSaveGame();
    ChooseAndLoadGame();
    EXPECT_FALSE(std::filesystem::exists(Path("earlier.tvr")));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(gameFileName, Path("earlier.tvr"));
    EXPECT_NE(log.find("No file chooser"), std::string::npos) << log;
}

// Saving where nothing may be written: the old file stays whole, nothing is
// left beside it, and the player is told. Root may write anywhere, so the
// save runs in a child that gives up root first.
TEST_F(SavedGameTest, SaveIntoReadOnlyFolderKeepsTheOldFile)
{
    const std::string folder = Path("locked");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/game.tvr";
    SomeGame();
    ASSERT_TRUE(Save(path));
    const std::string old = ReadFileBytes(path);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);

    Put(8, 8, 2);
    SetBoardScore(999);
    const std::string messages = Path("told.txt");
    const int out = open(messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(out, 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        dup2(out, 2);
        _exit(SaveGameFile(path.c_str()) ? 1 : 0);
    }
    close(out);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail";

    EXPECT_EQ(ReadFileBytes(path), old);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.exists();
    EXPECT_EQ(files, 1) << "something was left beside the saved game";
    const std::string told = ReadFileBytes(messages);
    EXPECT_NE(told.find("The game could not be saved."), std::string::npos) << told;
    EXPECT_NE(told.find("Permission denied"), std::string::npos) << told;
    EXPECT_NE(told.find(path), std::string::npos) << told;
}

// A save over an earlier one replaces it whole.
TEST_F(SavedGameTest, SaveReplacesTheEarlierFile)
{
    SomeGame();
    FlightUnderWay();
    const std::string path = Path("again.tvr");
    ASSERT_TRUE(Save(path));
    ASSERT_GT(GameEnd(ReadFileBytes(path)), kPlainSize);
    ASSERT_TRUE(FlyToLanding());
    ASSERT_TRUE(Save(path));
    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(bytes.size(), kPlainSize + kBlockSize);
    EXPECT_EQ(IntAt(bytes, kFlightOffset), 0);
}

}  // namespace

namespace {

// The unfinished game, kept in a state folder of the test's own.
class UnfinishedGameTest : public SavedGameTest {
protected:
    void SetUp() override
    {
        SavedGameTest::SetUp();
        const char* old = getenv("XDG_STATE_HOME");
        oldState = old ? old : "";
        setenv("XDG_STATE_HOME", Path("state").c_str(), 1);
        kept = Path("state") + "/tavorine/unfinished.tvr";
    }
    void TearDown() override
    {
        setenv("XDG_STATE_HOME", oldState.c_str(), 1);
        SavedGameTest::TearDown();
    }
    std::string oldState;
    std::string kept;
};

TEST_F(UnfinishedGameTest, KeptUnderTheStateFolderAndResumedWhole)
{
    EXPECT_EQ(UnfinishedGamePath(), kept);
    SomeGame();
    clockSeconds = 17;  // a file keeps whole seconds
    FlightUnderWay();
    currentScene = SceneId::Game;
    const auto state = [] {
        return DumpBoardJsonFields() + " phase " + std::to_string(int(gamePhase)) + " velocity " +
               std::to_string(board.moveVelocityX) + "," + std::to_string(board.moveVelocityY);
    };
    const std::string playing = state();
    ASSERT_TRUE(KeepUnfinishedGame());
    EXPECT_NE(log.find("Unfinished game kept in " + kept), std::string::npos) << log;

    // The next run: another board, then the kept one.
    ClearBoard();
    currentScene = SceneId::StartMenu;
    gamePhase = GamePhase::Idle;
    ASSERT_TRUE(Load(kept));
    EXPECT_EQ(state(), playing);
}

// Only a game in progress is kept: not a game that is over or whose name
// is being entered, not the start menu (Back has kept it already).
TEST_F(UnfinishedGameTest, NothingIsKeptWithoutAGameInProgress)
{
    SomeGame();
    const struct {
        SceneId scene;
        GamePhase phase;
        bool kept;
    } cases[] = {
        {SceneId::Game, GamePhase::Idle, true},         {SceneId::Game, GamePhase::Moving, true},
        {SceneId::Game, GamePhase::MenuOpen, true},     {SceneId::Game, GamePhase::HelpOpen, true},
        {SceneId::Game, GamePhase::SettingsOpen, true}, {SceneId::Game, GamePhase::GameOver, false},
        {SceneId::Game, GamePhase::NameEntry, false},   {SceneId::StartMenu, GamePhase::Idle, false},
        {SceneId::HighScores, GamePhase::Idle, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.scene)) + " " + std::to_string(int(c.phase)));
        ForgetUnfinishedGame();
        currentScene = c.scene;
        gamePhase = c.phase;
        EXPECT_EQ(KeepUnfinishedGame(), c.kept);
        EXPECT_EQ(std::filesystem::exists(kept), c.kept);
    }
}

// Back keeps it; a new game and the end of a game remove it.
TEST_F(UnfinishedGameTest, BackKeepsItNewGameAndGameOverRemoveIt)
{
    SomeGame();
    currentScene = SceneId::Game;
    gamePhase = GamePhase::Idle;
    ASSERT_TRUE(KeepUnfinishedGame());
    StartNewGame();
    EXPECT_FALSE(std::filesystem::exists(kept)) << "a new game leaves nothing to resume";

    ASSERT_TRUE(KeepUnfinishedGame());
    gameOverLoaded = true;
    gamePhase = GamePhase::GameOver;
    EnterGameOver();
    EXPECT_FALSE(std::filesystem::exists(kept)) << "a game that is over leaves nothing to resume";
    gameOverActive = false;
    gameOverLoaded = false;
    currentScene = SceneId::StartMenu;
}

// A state folder that cannot be made: nothing is written, the log says so,
// and quitting goes on.
TEST_F(UnfinishedGameTest, AFolderThatCannotBeMadeIsLogged)
{
    WriteFileBytes(Path("file"), "not a folder");
    setenv("XDG_STATE_HOME", Path("file").c_str(), 1);
    SomeGame();
    currentScene = SceneId::Game;
    EXPECT_FALSE(KeepUnfinishedGame());
    EXPECT_NE(log.find("Unfinished game not kept"), std::string::npos) << log;
    currentScene = SceneId::StartMenu;
}

}  // namespace

namespace {

// The block after the game keeps the next balls and the random numbers: the
// same file loaded twice shows the same next balls, and the same move then
// brings the same new balls, as in the game that was saved. Without the
// block the game loads as it stands.
TEST_F(SavedGameTest, TheSameFileGoesOnTheSameWayEveryTime)
{
    showNextBalls = true;
    setenv("TAVORINE_SEED", "2718", 1);
    CreateBoard(10, 10);
    unsetenv("TAVORINE_SEED");
    SetBoardScore(0);
    ASSERT_EQ(board.nextCount, 3);
    const std::string path = Path("again.tvr");
    ASSERT_TRUE(Save(path));
    // A ball and a free cell a path joins: the first ball, to a corner
    // that is free.
    int ball = -1;
    for (int i = 0; i < 100 && ball < 0; ++i)
        if (board.cells[i].color) ball = i;
    ASSERT_GE(ball, 0);
    const int target = board.cells[99].color == 0 && ball != 99 ? 99 : 0;
    const auto play = [&] {
        BoardClick(CellCenterX(ball % 10), CellCenterY(ball / 10));
        BoardClick(CellCenterX(target % 10), CellCenterY(target / 10));
        EXPECT_TRUE(FlyToLanding());
        return DumpBoardJsonFields();
    };
    const std::string saved = play();

    std::string next[2], after[2];
    for (int run = 0; run < 2; ++run) {
        // Other draws in between change nothing of the loaded game.
        hge->Random_Seed(run + 11);
        ASSERT_TRUE(Load(path));
        next[run] = DumpBoardJsonFields();
        after[run] = play();
    }
    EXPECT_EQ(next[0], next[1]);
    EXPECT_EQ(after[0], saved) << "the loaded game goes on as the saved one did";
    EXPECT_EQ(after[1], saved);

    // The game's bytes alone: it loads, with next balls of its own.
    std::string bytes = ReadFileBytes(path);
    bytes.resize(kPlainSize);
    WriteFileBytes(path, bytes);
    log.clear();
    ASSERT_TRUE(Load(path));
    EXPECT_EQ(board.nextCount, 3);
    EXPECT_EQ(log.find("ignored"), std::string::npos) << log;
    showNextBalls = false;
}

}  // namespace
