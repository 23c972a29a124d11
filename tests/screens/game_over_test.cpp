// The game-over panel: the place test against the high-score table, what is
// drawn for each outcome, and its two buttons.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "board/board.h"
#include "board/game_phase.h"
#include "overlays_fixture.h"
#include "scores/score_table.h"
#include "screens/game_over.h"
#include "screens/game_screen.h"
#include "screens/scene.h"
#include "shell/keyboard.h"
#include "support/test_paths.h"
#include "toolkit/app.h"

namespace {

constexpr float kPanelX = 40, kPanelY = 60;
constexpr float kSaveX = 100, kSaveY = 300, kBackX = 100, kBackY = 360;
constexpr int kButtonW = 30, kButtonH = 20;
constexpr int kDigitW = 7;

const char* const kScript =
    "loadFail('title', 90, 70)\n"
    // The first card's place is overridden by the second loader's.
    "loadFailback('win', 5, 5)\n"
    "loadFailback1('lose', 40, 60)\n"
    "loadSave('save', 100, 300, 3)\n"
    "loadBack('back', 100, 360, 3)\n";

class GameOverTest : public OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        gamePhase = GamePhase::GameOver;
        Load(kScript);
        // Loaded here, from the scratch folder; EnterGameOver must not load
        // the game folder's panel over it.
        gameOverLoaded = true;
    }

    void TearDown() override
    {
        Load("");
        gameOverLoaded = false;
        OverlayTest::TearDown();
    }

    void Load(const std::string& script)
    {
        const std::string pak = WritePak("game-fail.pak", {{"title", 1, 41, 30},
                                                           {"win", 1, 43, 200},
                                                           {"lose", 1, 45, 200},
                                                           {"save", 3, kButtonW, kButtonH},
                                                           {"back", 3, kButtonW + 2, kButtonH},
                                                           {"number", 10, kDigitW, 12}});
        const std::string lua = WriteFile("game-fail.lua", script);
        // A script that does not call a loader leaves its thing empty.
        gameOverTitle.load(nullptr, 0, 0);
        qualifyingCard.load(nullptr, 0, 0);
        nonQualifyingCard.load(nullptr, 0, 0);
        saveButton.load(nullptr, 0, 0, 0);
        backButton.load(nullptr, 0, 0, 0);
        LoadGameOverScreen(pak.c_str(), lua.c_str());
    }

    // A table of `count` entries whose last one has `last` points.
    static void Table(int count, int32_t last)
    {
        scoreTable = ScoreTable();
        for (int i = 0; i < count; ++i)
            scoreTable.set(i, ("player" + std::to_string(i)).c_str(), last + 100 * (count - 1 - i));
        scoreTable.count = count;
    }

    // One press and release at a point, through the panel's update.
    void Click(float x, float y)
    {
        Mouse(x, y, true);
        UpdateGameOverScreen();
        Mouse(x, y, false);
        UpdateGameOverScreen();
    }
};

struct PlaceCase {
    const char* name;
    int entries;
    int32_t last;  // the last entry's score
    int32_t score;
    bool qualifies;
};

std::ostream& operator<<(std::ostream& os, const PlaceCase& c) { return os << c.name; }

class PlaceTest : public GameOverTest, public ::testing::WithParamInterface<PlaceCase> {};

// The place test runs on every entry, and the panel follows it: the card
// for the outcome, and the save button only for a place.
TEST_P(PlaceTest, EnterGameOverDecidesAndThePanelFollows)
{
    const PlaceCase& c = GetParam();
    Table(c.entries, c.last);
    SetBoardScore(c.score);
    scoreQualifies = !c.qualifies;

    EnterGameOver();

    EXPECT_TRUE(gameOverActive);
    EXPECT_EQ(scoreQualifies, c.qualifies);
    RenderGameOverPanel();
    const std::vector<hgeQuad> cards = QuadsOf(c.qualifies ? "win" : "lose");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_FLOAT_EQ(cards[0].v[0].x, kPanelX);
    EXPECT_FLOAT_EQ(cards[0].v[0].y, kPanelY);
    EXPECT_TRUE(QuadsOf(c.qualifies ? "lose" : "win").empty());
    EXPECT_EQ(QuadsOf("save").size(), c.qualifies ? 1u : 0u);
    EXPECT_EQ(QuadsOf("back").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(GameOver, PlaceTest,
                         ::testing::Values(PlaceCase{"EmptyTableTakesZero", 0, 0, 0, true},
                                           PlaceCase{"NineEntriesTakeZero", 9, 5000, 0, true},
                                           PlaceCase{"NineEntriesTakeAnyScore", 9, 5000, 120, true},
                                           PlaceCase{"EqualToTheTenthIsNotEnough", 10, 200, 200, false},
                                           PlaceCase{"OneMoreThanTheTenth", 10, 200, 201, true},
                                           PlaceCase{"TwoMoreThanTheTenth", 10, 200, 202, true},
                                           PlaceCase{"BelowTheTenth", 10, 200, 199, false},
                                           PlaceCase{"ZeroAgainstAFullTable", 10, 200, 0, false},
                                           PlaceCase{"NegativeTenthIsBeaten", 10, -20, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Against the table a game starts with, whose tenth entry has 50 points.
TEST_F(GameOverTest, DefaultTablePlaceTest)
{
    for (const auto& [score, qualifies] : {std::pair{0, false}, {50, false}, {51, true}, {5001, true}}) {
        SetBoardScore(score);
        EnterGameOver();
        EXPECT_EQ(scoreQualifies, qualifies) << score;
    }
}

// Card, save button, final score from (350, 293), back button.
TEST_F(GameOverTest, DrawingOrderAndTheFinalScore)
{
    Table(3, 10);
    SetBoardScore(4071);
    EnterGameOver();
    RenderGameOverPanel();

    EXPECT_EQ(Drawn(), (std::vector<std::string>{"win", "save", "number", "number", "number", "number", "back"}));
    const std::vector<hgeQuad> digits = QuadsOf("number");
    ASSERT_EQ(digits.size(), 4u);
    const int expected[] = {4, 0, 7, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(digits[i].v[0].x, 350 + i * kDigitW) << i;
        EXPECT_FLOAT_EQ(digits[i].v[0].y, 293) << i;
        EXPECT_EQ(FrameOf(digits[i], kDigitW), expected[i]) << i;
    }
    EXPECT_FLOAT_EQ(QuadsOf("save")[0].v[0].x, kSaveX);
    EXPECT_FLOAT_EQ(QuadsOf("back")[0].v[0].y, kBackY);
    // The title picture is part of the cards as drawn.
    EXPECT_TRUE(QuadsOf("title").empty());
}

TEST_F(GameOverTest, BackReturnsToTheStartMenuWithItsMusic)
{
    SetBoardScore(10);
    EnterGameOver();
    SoundBank::play(backMusic, true);
    gameMusicStream->events.clear();

    Click(kBackX + 5, kBackY + 5);

    EXPECT_EQ(currentScene, SceneId::StartMenu);
    EXPECT_EQ(gamePhase, GamePhase::GameOver) << "the game stays over";
    EXPECT_EQ(menuMusicStream->events, (std::vector<std::string>{"repeat1", "pos0", "play"}));
    EXPECT_TRUE(startMenuMusic.playing);
    EXPECT_EQ(gameMusicStream->events, (std::vector<std::string>{"stop", "pos0"}));
    EXPECT_FALSE(backMusic.playing);
}

// Escape leaves the panel for the start menu as the back button does.
TEST_F(GameOverTest, EscapeIsTheWayBack)
{
    SetBoardScore(10);
    currentScene = SceneId::Game;
    EnterGameOver();
    SoundBank::play(backMusic, true);
    Key(HGEK_ESCAPE, true);
    UpdateShortcutKeys();
    Key(HGEK_ESCAPE, false);
    EXPECT_EQ(currentScene, SceneId::StartMenu);
    EXPECT_EQ(gamePhase, GamePhase::GameOver);
    EXPECT_TRUE(startMenuMusic.playing);
    EXPECT_FALSE(backMusic.playing);
}

TEST_F(GameOverTest, SaveOpensTheNameEntryOnlyForAPlace)
{
    // The default table's tenth entry has 50 points.
    for (const auto& [score, phase] : {std::pair{51, GamePhase::NameEntry}, {50, GamePhase::GameOver}}) {
        SCOPED_TRACE(score);
        gamePhase = GamePhase::GameOver;
        currentScene = SceneId::Game;
        SetBoardScore(score);
        EnterGameOver();

        Click(kSaveX + 5, kSaveY + 5);

        EXPECT_EQ(gamePhase, phase);
        EXPECT_EQ(currentScene, SceneId::Game);
    }
}

// Where the hidden save button would be, a click does nothing, and the
// button is not drawn hovered or pressed either.
TEST_F(GameOverTest, HiddenSaveButtonNeitherDrawsNorOpensTheNameEntry)
{
    SetBoardScore(0);
    EnterGameOver();
    ASSERT_FALSE(scoreQualifies);
    const float x = kSaveX + 1, y = kSaveY + 1;
    Mouse(x, y, false);
    UpdateGameOverScreen();
    Mouse(x, y, true);
    UpdateGameOverScreen();
    RenderGameOverPanel();
    Mouse(x, y, false);
    UpdateGameOverScreen();
    RenderGameOverPanel();
    EXPECT_EQ(gamePhase, GamePhase::GameOver);
    EXPECT_EQ(currentScene, SceneId::Game);
    EXPECT_TRUE(QuadsOf("save").empty());
}

// A press on a button and its release elsewhere does nothing.
TEST_F(GameOverTest, ReleaseAwayFromTheButtonDoesNothing)
{
    SetBoardScore(900);
    EnterGameOver();
    for (const auto& [px, py] : {std::pair{kBackX + 5, kBackY + 5}, {kSaveX + 5, kSaveY + 5}}) {
        Mouse(px, py, true);
        UpdateGameOverScreen();
        Mouse(px + 200, py, false);
        UpdateGameOverScreen();
        EXPECT_EQ(currentScene, SceneId::Game);
        EXPECT_EQ(gamePhase, GamePhase::GameOver);
    }
    EXPECT_EQ(backButton.state, ButtonState::Normal);
    EXPECT_EQ(saveButton.state, ButtonState::Normal);
}

// The game screen hands the panel its clicks only once a game has ended and
// draws it over the board.
TEST_F(GameOverTest, TheGameScreenRunsThePanelOnlyWhileItIsActive)
{
    EmptyBoard();
    SetBoardScore(0);
    gameOverActive = false;
    Mouse(kBackX + 5, kBackY + 5, true);
    UpdateGameScreen(0.01f);
    Mouse(kBackX + 5, kBackY + 5, false);
    UpdateGameScreen(0.01f);
    EXPECT_EQ(currentScene, SceneId::Game);

    EnterGameOver();
    Mouse(kBackX + 5, kBackY + 5, true);
    UpdateGameScreen(0.01f);
    Mouse(kBackX + 5, kBackY + 5, false);
    UpdateGameScreen(0.01f);
    EXPECT_EQ(currentScene, SceneId::StartMenu);

    quads.clear();
    RenderGameScreen();
    const std::vector<std::string> drawn = Drawn();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "lose"), 1);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "back"), 1);
}

// Loaded on the first game over only: a second entry keeps what is there.
TEST_F(GameOverTest, EnterGameOverLoadsThePanelOnce)
{
    // Each load reads the panel's files (here absent, which the log says).
    std::vector<std::string> lines;
    hgetest::SetLogObserver([&](const std::string& line) {
        if (line.find("game-fail") != std::string::npos) lines.push_back(line);
    });
    gameOverLoaded = false;
    EnterGameOver();
    EXPECT_TRUE(gameOverLoaded);
    EXPECT_FALSE(lines.empty());
    const ResourceManager* loaded = gameOverResources.manager;

    lines.clear();
    EnterGameOver();
    EnterGameOver();
    hgetest::SetLogObserver({});
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(gameOverResources.manager, loaded);
    EXPECT_TRUE(gameOverActive);
}

TEST_F(GameOverTest, WithoutItsScriptNothingIsDrawnButTheScoreAndNothingReacts)
{
    Load("error('broken')\n");
    SetBoardScore(70);
    EnterGameOver();
    RenderGameOverPanel();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"number", "number"}));
    Click(kBackX + 5, kBackY + 5);
    Click(kSaveX + 5, kSaveY + 5);
    EXPECT_EQ(currentScene, SceneId::Game);
    EXPECT_EQ(gamePhase, GamePhase::GameOver);
    EXPECT_TRUE(buttonStream->events.empty());
}

// The game's own panel: both cards share a place, the buttons lie on them
// and apart, and the final score's digits fit the card.
TEST(GameOverData, GameFolderPanel)
{
    const std::string game = test_paths::kGameDir;
    hge = hgeCreate(HGE_VERSION);
    LoadGameOverScreen((game + "/res/game-fail.pak").c_str(), (game + "/script/game-fail.luac").c_str());
    if (!nonQualifyingCard.animation) {
        hge->Release();
        hge = nullptr;
        FAIL() << game << " has no game-over panel (res/game-fail.pak, script/game-fail.luac)";
    }
    ASSERT_NE(qualifyingCard.animation, nullptr);
    ASSERT_FALSE(saveButton.empty());
    ASSERT_FALSE(backButton.empty());
    ASSERT_FALSE(finalScoreDigits.empty());
    const float x0 = gameOverPanelX, y0 = gameOverPanelY;
    const float x1 = x0 + nonQualifyingCard.animation->getWidth();
    const float y1 = y0 + nonQualifyingCard.animation->getHeight();
    EXPECT_GE(x0, 0);
    EXPECT_GE(y0, 0);
    EXPECT_LE(x1, 800);
    EXPECT_LE(y1, 600);
    for (Button* b : {&saveButton, &backButton}) {
        EXPECT_GE(b->x, x0);
        EXPECT_GE(b->y, y0);
        EXPECT_LE(b->right, x1);
        EXPECT_LE(b->bottom, y1);
    }
    EXPECT_LT(saveButton.bottom, backButton.y);
    EXPECT_LE(350 + 6 * finalScoreDigits.getAdvance(), x1) << "six digits leave the card";
    for (Button* b : {&saveButton, &backButton}) b->load(nullptr, 0, 0, 0);
    finalScoreDigits.clear();
    qualifyingCard.load(nullptr, 0, 0);
    nonQualifyingCard.load(nullptr, 0, 0);
    gameOverTitle.load(nullptr, 0, 0);
    hge->Release();
    hge = nullptr;
}

}  // namespace
