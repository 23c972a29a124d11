// The in-game menu: its five loaders, the actions of back, help, settings
// and save, and the pause button, with which the board and the clock stand
// still until it is pressed again.
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "board/board.h"
#include "board/board_cursor.h"
#include "board/clock.h"
#include "board/game_phase.h"
#include "engine/modal.h"
#include "overlays_fixture.h"
#include "scores/saved_game.h"
#include "screens/game_over.h"
#include "screens/game_screen.h"
#include "screens/in_game_menu.h"
#include "screens/navigator.h"
#include "screens/scene.h"
#include "support/test_paths.h"
#include "toolkit/app.h"

namespace {

struct Place {
    Button* button;
    const char* picture;
    float x, y;
    int width;
};

constexpr int kButtonH = 20;
const Place kPlaces[] = {
    {&menuMainButton, "pause", 700, 10, 20}, {&menuBackButton, "back", 530, 450, 60},
    {&menuHelpButton, "help", 530, 400, 62}, {&menuSettingsButton, "set", 530, 350, 64},
    {&menuSaveButton, "save", 530, 300, 66},
};
constexpr int kSignW = 120, kSignH = 60;

const Place& Of(const Button* b)
{
    for (const Place& p : kPlaces)
        if (p.button == b) return p;
    return kPlaces[0];
}

const char* const kScript =
    "loadMain('pause', 700, 10, 3)\n"
    "loadSave('save', 530, 300, 3)\n"
    "loadSet('set', 530, 350, 3)\n"
    "loadHelp('help', 530, 400, 3)\n"
    "loadBack('back', 530, 450, 3)\n";

class InGameMenuTest : public OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        Load(kScript);
        currentScene = SceneId::Game;
        gamePhase = GamePhase::Idle;
    }

    void TearDown() override
    {
        for (const Place& p : kPlaces) p.button->load(nullptr, 0, 0, 0);
        // Resources without the sign leave the menu without one.
        LoadInGameMenu((dir + "/absent.pak").c_str(), (dir + "/absent.lua").c_str());
        gameOverLoaded = false;
        OverlayTest::TearDown();
    }

    void Load(const std::string& script)
    {
        std::vector<Picture> pictures;
        for (const Place& p : kPlaces) pictures.push_back({p.picture, 3, p.width, kButtonH});
        pictures.push_back({"paused", 1, kSignW, kSignH});
        const std::string pak = WritePak("menu.pak", pictures);
        const std::string lua = WriteFile("menu.lua", script);
        LoadInGameMenu(pak.c_str(), lua.c_str());
    }

    // A press and a release through the menu's own update.
    void Click(float x, float y)
    {
        Mouse(x, y, true);
        UpdateInGameMenu();
        Mouse(x, y, false);
        UpdateInGameMenu();
    }
    void Click(const Button* b) { Click(Of(b).x + Of(b).width / 2.0f, Of(b).y + kButtonH / 2.0f); }

    // The same through the game screen, one frame of dt for each edge.
    void ClickInGame(const Button* b, float dt)
    {
        const float x = Of(b).x + Of(b).width / 2.0f, y = Of(b).y + kButtonH / 2.0f;
        Mouse(x, y, true);
        UpdateGameScreen(dt);
        Mouse(x, y, false);
        UpdateGameScreen(dt);
    }
};

TEST_F(InGameMenuTest, LoadersPlaceTheFiveButtons)
{
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.picture);
        ASSERT_FALSE(p.button->empty());
        EXPECT_FLOAT_EQ(p.button->x, p.x);
        EXPECT_FLOAT_EQ(p.button->y, p.y);
        EXPECT_FLOAT_EQ(p.button->right, p.x + p.width);
        EXPECT_FLOAT_EQ(p.button->bottom, p.y + kButtonH);
        EXPECT_EQ(p.button->frames, 3);
    }
}

// Pause first, then back, help, settings and save; nothing over the board
// while the game runs.
TEST_F(InGameMenuTest, DrawsThePauseButtonAndTheOtherFour)
{
    RenderInGameMenu();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"pause", "back", "help", "set", "save"}));
}

// While paused the board lies under a translucent shade, with the sign in
// its middle, and the buttons stay bright on top.
TEST_F(InGameMenuTest, PausedBoardIsShadedWithTheSignInTheMiddle)
{
    gamePhase = GamePhase::MenuOpen;
    menuOpen = true;
    RenderInGameMenu();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"shade", "paused", "pause", "back", "help", "set", "save"}));

    // The board's cells span 55..505 by 73..513; the shade covers them.
    const hgeQuad& shade = quads[0];
    EXPECT_LE(shade.v[0].x, 55);
    EXPECT_LE(shade.v[0].y, 73);
    EXPECT_GE(shade.v[2].x, 505);
    EXPECT_GE(shade.v[2].y, 513);
    EXPECT_LT(shade.v[2].x, 530) << "the side panel's buttons stay unshaded";
    const int alpha = static_cast<int>(shade.v[0].col >> 24);
    EXPECT_GT(alpha, 64);
    EXPECT_LT(alpha, 255) << "the board shows through";
    EXPECT_EQ(shade.blend & BLEND_ALPHABLEND, BLEND_ALPHABLEND);

    const hgeQuad& sign = quads[1];
    EXPECT_FLOAT_EQ((sign.v[0].x + sign.v[2].x) / 2, 280);
    EXPECT_FLOAT_EQ((sign.v[0].y + sign.v[2].y) / 2, 293);
    EXPECT_FLOAT_EQ(sign.v[2].x - sign.v[0].x, kSignW);
}

struct ActionCase {
    const char* name;
    Button* button;
    GamePhase from;
    SceneId scene;    // afterwards
    GamePhase phase;  // afterwards
    bool storesHelp, storesSettings, switchesMusic;
};

std::ostream& operator<<(std::ostream& os, const ActionCase& c) { return os << c.name; }

class ActionTest : public InGameMenuTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ActionTest, ClickRunsTheButtonsAction)
{
    const ActionCase& c = GetParam();
    gamePhase = c.from;
    SoundBank::play(backMusic, true);
    gameMusicStream->events.clear();
    helpReturnScene = settingsReturnScene = SceneId::HighScores;
    helpReturnPhase = settingsReturnPhase = GamePhase::NameEntry;
    EmptyBoard();
    PutBall(3, 3, 5);
    SetBoardScore(77);
    clockSeconds = 12;

    Click(c.button);

    EXPECT_EQ(currentScene, c.scene);
    EXPECT_EQ(gamePhase, c.phase);
    EXPECT_EQ(helpReturnScene, c.storesHelp ? SceneId::Game : SceneId::HighScores);
    EXPECT_EQ(helpReturnPhase, c.storesHelp ? c.from : GamePhase::NameEntry);
    EXPECT_EQ(settingsReturnScene, c.storesSettings ? SceneId::Game : SceneId::HighScores);
    EXPECT_EQ(settingsReturnPhase, c.storesSettings ? c.from : GamePhase::NameEntry);
    if (c.switchesMusic) {
        EXPECT_EQ(menuMusicStream->events, (std::vector<std::string>{"repeat1", "pos0", "play"}));
        EXPECT_EQ(gameMusicStream->events, (std::vector<std::string>{"stop", "pos0"}));
    } else {
        EXPECT_TRUE(menuMusicStream->events.empty());
        EXPECT_TRUE(gameMusicStream->events.empty());
    }
    // The game itself is left as it was.
    EXPECT_EQ(board.score, 77);
    EXPECT_FLOAT_EQ(clockSeconds, 12);
    EXPECT_EQ(board.cells[3 * 10 + 3].color, 5);
    EXPECT_FALSE(menuOpen);
    EXPECT_EQ(buttonStream->events, (std::vector<std::string>{"repeat0", "pos0", "play"}));
}

INSTANTIATE_TEST_SUITE_P(InGameMenu, ActionTest,
                         ::testing::Values(ActionCase{"BackFromIdle", &menuBackButton, GamePhase::Idle,
                                                      SceneId::StartMenu, GamePhase::Idle, false, false, true},
                                           ActionCase{"BackInFlight", &menuBackButton, GamePhase::Moving,
                                                      SceneId::StartMenu, GamePhase::Moving, false, false, true},
                                           ActionCase{"HelpFromIdle", &menuHelpButton, GamePhase::Idle, SceneId::Game,
                                                      GamePhase::HelpOpen, true, false, false},
                                           ActionCase{"HelpInFlight", &menuHelpButton, GamePhase::Moving, SceneId::Game,
                                                      GamePhase::HelpOpen, true, false, false},
                                           ActionCase{"SettingsFromIdle", &menuSettingsButton, GamePhase::Idle,
                                                      SceneId::Game, GamePhase::SettingsOpen, false, true, false},
                                           ActionCase{"SettingsInFlight", &menuSettingsButton, GamePhase::Moving,
                                                      SceneId::Game, GamePhase::SettingsOpen, false, true, false},
                                           // No chooser without a display: nothing is saved and nothing changes.
                                           ActionCase{"Save", &menuSaveButton, GamePhase::Idle, SceneId::Game,
                                                      GamePhase::Idle, false, false, false},
                                           ActionCase{"SaveInFlight", &menuSaveButton, GamePhase::Moving, SceneId::Game,
                                                      GamePhase::Moving, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The save button saves the game to the file chosen, and the game goes on
// as it was: same scene, phase and music.
TEST_F(InGameMenuTest, SaveWritesTheChosenFile)
{
    EmptyBoard();
    PutBall(3, 3, 5);
    SetBoardScore(77);
    SoundBank::play(backMusic, true);
    gameMusicStream->events.clear();
    const std::string path = dir + "/saved";
    engine::QueueFileAnswer({engine::FileAnswer::Kind::Path, path});

    Click(&menuSaveButton);

    std::ifstream in(path + ".tvr", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GE(bytes.size(), 1628u);
    EXPECT_EQ(bytes.substr(1628, 4), "TVRX") << "the extension block follows the game";
    EXPECT_EQ(bytes[0], 77);
    EXPECT_EQ(bytes[12 + 16 * 33 + 12], 5) << "the ball at 3,3";
    EXPECT_EQ(currentScene, SceneId::Game);
    EXPECT_EQ(gamePhase, GamePhase::Idle);
    EXPECT_TRUE(gameMusicStream->events.empty());
    EXPECT_TRUE(backMusic.playing);
    gameFileName.clear();
}

// Press on a button, release beside it: nothing, and it looks normal. Press
// beside, release on it: nothing, and it looks hovered.
TEST_F(InGameMenuTest, OnlyAWholeClickActs)
{
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.picture);
        const float x = p.x + 5, y = p.y + 5;
        Mouse(x, y, true);
        UpdateInGameMenu();
        Mouse(x - 100, y, false);
        UpdateInGameMenu();
        EXPECT_EQ(p.button->state, ButtonState::Normal);
        Mouse(x - 100, y, true);
        UpdateInGameMenu();
        Mouse(x, y, false);
        UpdateInGameMenu();
        EXPECT_EQ(p.button->state, ButtonState::Hover);
        EXPECT_EQ(currentScene, SceneId::Game);
        EXPECT_EQ(gamePhase, GamePhase::Idle);
        EXPECT_FALSE(menuOpen);
    }
}

struct PauseCase {
    const char* name;
    GamePhase from;
};

std::ostream& operator<<(std::ostream& os, const PauseCase& c) { return os << c.name; }

class PauseToggleTest : public InGameMenuTest, public ::testing::WithParamInterface<PauseCase> {};

// The pause button takes the game to MenuOpen and a second click puts back
// the phase it replaced.
TEST_P(PauseToggleTest, PausesAndResumesThePhase)
{
    gamePhase = GetParam().from;
    Click(&menuMainButton);
    EXPECT_TRUE(menuOpen);
    EXPECT_EQ(gamePhase, GamePhase::MenuOpen);
    EXPECT_EQ(menuReturnPhase, GetParam().from);
    EXPECT_EQ(currentScene, SceneId::Game);

    Click(&menuMainButton);
    EXPECT_FALSE(menuOpen);
    EXPECT_EQ(gamePhase, GetParam().from);
    EXPECT_FALSE(gameOverActive);
}

INSTANTIATE_TEST_SUITE_P(InGameMenu, PauseToggleTest,
                         ::testing::Values(PauseCase{"Idle", GamePhase::Idle}, PauseCase{"Moving", GamePhase::Moving}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pause that replaced GameOver ends with the game-over entry step.
TEST_F(InGameMenuTest, ResumingToGameOverEntersItAgain)
{
    gameOverLoaded = true;  // nothing to load from this folder
    menuOpen = true;
    gamePhase = GamePhase::MenuOpen;
    menuReturnPhase = GamePhase::GameOver;
    SetBoardScore(999);
    Click(&menuMainButton);
    EXPECT_EQ(gamePhase, GamePhase::GameOver);
    EXPECT_TRUE(gameOverActive);
    EXPECT_TRUE(scoreQualifies);
}

// Through the game screen: while paused a flight stands still in the air,
// the clock stops and the board takes no clicks; after the second click the
// flight goes on, lands, and the clock runs again.
TEST_F(InGameMenuTest, PauseHoldsTheBoardAndTheClock)
{
    const float dt = 1.0f / 60;
    EmptyBoard();
    PutBall(0, 0, 3);
    PutBall(5, 5, 6);
    const BoardCell& start = board.cells[0];
    const BoardCell& other = board.cells[5 * 10 + 5];
    Mouse(start.x, start.y, true);
    UpdateGameScreen(dt);
    Mouse(start.x, start.y, false);
    UpdateGameScreen(dt);
    const BoardCell& target = board.cells[9];
    Mouse(target.x, target.y, true);
    UpdateGameScreen(dt);
    Mouse(target.x, target.y, false);
    UpdateGameScreen(dt);
    ASSERT_EQ(gamePhase, GamePhase::Moving);

    ClickInGame(&menuMainButton, dt);
    ASSERT_EQ(gamePhase, GamePhase::MenuOpen);
    const float ballX = board.movingBall.x, ballY = board.movingBall.y;
    const float seconds = clockSeconds;
    ASSERT_GT(ballX, start.x) << "the flight had begun";
    ASSERT_LT(ballX, target.x);

    for (int frame = 0; frame < 120; ++frame) {
        // Clicks on the board, on a ball and on empty cells, go nowhere.
        const BoardCell& spot = frame % 4 < 2 ? other : board.cells[77];
        Mouse(spot.x, spot.y, frame % 2 == 0);
        UpdateGameScreen(dt);
    }
    EXPECT_EQ(gamePhase, GamePhase::MenuOpen);
    EXPECT_FLOAT_EQ(board.movingBall.x, ballX);
    EXPECT_FLOAT_EQ(board.movingBall.y, ballY);
    EXPECT_FLOAT_EQ(clockSeconds, seconds);
    EXPECT_EQ(board.selectedCell, nullptr);
    EXPECT_NE(other.state, BallState::Select);
    EXPECT_EQ(target.color, 0);

    Mouse(10, 300, false);
    UpdateGameScreen(dt);
    ClickInGame(&menuMainButton, dt);
    EXPECT_EQ(gamePhase, GamePhase::Moving);
    int frames = 0;
    for (; gamePhase == GamePhase::Moving && frames < 600; ++frames) UpdateGameScreen(dt);
    EXPECT_EQ(gamePhase, GamePhase::Idle);
    EXPECT_EQ(target.color, 3);
    EXPECT_NEAR(clockSeconds - seconds, frames * dt, 1e-4) << "the clock runs again from the frame after the click";
}

// The in-game menu runs in Idle, Moving and MenuOpen only.
TEST_F(InGameMenuTest, TheButtonsDoNotReactOverOtherPanels)
{
    gameOverLoaded = true;
    EmptyBoard();
    for (GamePhase phase : {GamePhase::GameOver, GamePhase::SettingsOpen, GamePhase::NameEntry}) {
        gamePhase = phase;
        for (const Place& p : kPlaces) ClickInGame(p.button, 0.01f);
        EXPECT_EQ(currentScene, SceneId::Game);
        EXPECT_FALSE(menuOpen);
    }
}

// The game's own menu: six buttons beside the board, apart, and the sign
// fits the board.
TEST(InGameMenuData, GameFolderMenu)
{
    const std::string game = test_paths::kGameDir;
    hge = hgeCreate(HGE_VERSION);
    LoadInGameMenu((game + "/res/menu.pak").c_str(), (game + "/script/menu.luac").c_str());
    if (menuBackButton.empty()) {
        hge->Release();
        hge = nullptr;
        FAIL() << game << " has no in-game menu (res/menu.pak, script/menu.luac)";
    }
    Button* const buttons[] = {&menuMainButton,     &menuBackButton, &menuHelpButton,
                               &menuSettingsButton, &menuSaveButton, &menuUndoButton};
    for (Button* b : buttons) {
        ASSERT_FALSE(b->empty());
        EXPECT_GE(b->x, 505) << "right of the board";
        EXPECT_LE(b->right, 800);
        EXPECT_LE(b->bottom, 600);
    }
    for (Button* a : buttons)
        for (Button* b : buttons) {
            if (a != b) {
                EXPECT_FALSE(a->x <= b->right && b->x <= a->right && a->y <= b->bottom && b->y <= a->bottom);
            }
        }
    EXPECT_NE(inGameMenuResources.animation("btn_undo_off"), nullptr) << "the undo button has no faded look";
    Animation* sign = inGameMenuResources.animation("paused");
    ASSERT_NE(sign, nullptr) << "the menu's resources lack the paused sign";
    EXPECT_LE(sign->getWidth(), 450);
    EXPECT_LE(sign->getHeight(), 440);
    for (Button* b : buttons) b->load(nullptr, 0, 0, 0);
    hge->Release();
    hge = nullptr;
}

}  // namespace

namespace {

// Tab in a game: from the board's cursor to the buttons beside the board,
// round them, and back to the board; arrows move the ring only once it is
// there; Enter on the ring is the button's click; a new game starts with the
// keys on the board.
TEST_F(InGameMenuTest, TabGoesBetweenTheBoardAndTheButtons)
{
    const float dt = 1.0f / 60;
    auto tap = [&](int key) {
        Key(key, true);
        UpdateGameScreen(dt);
        Key(key, false);
        UpdateGameScreen(dt);
    };
    Mouse(790, 590, false);
    UpdateGameScreen(dt);
    tap(HGEK_DOWN);
    ASSERT_TRUE(boardCursor.visible) << "arrows belong to the board";
    EXPECT_FALSE(InGameMenuHasKeys());

    tap(HGEK_TAB);
    EXPECT_TRUE(InGameMenuHasKeys());
    EXPECT_FALSE(boardCursor.visible) << "one focus at a time";
    const int column = boardCursor.column, row = boardCursor.row;
    tap(HGEK_LEFT);
    EXPECT_EQ(boardCursor.column, column) << "the arrows move the ring, not the cursor";
    EXPECT_EQ(boardCursor.row, row);

    // The ring on the settings button (save, Left wrapped to pause, so:
    // save -> pause -> save -> settings).
    tap(HGEK_DOWN);
    tap(HGEK_DOWN);
    buttonStream->events.clear();
    tap(HGEK_ENTER);
    EXPECT_EQ(gamePhase, GamePhase::SettingsOpen) << "Enter is the settings button's click";
    EXPECT_EQ(buttonStream->events, (std::vector<std::string>{"repeat0", "pos0", "play"}));
    gamePhase = GamePhase::Idle;

    // Settings -> help -> back -> pause -> the board again.
    for (int i = 0; i < 3; ++i) tap(HGEK_TAB);
    EXPECT_TRUE(InGameMenuHasKeys());
    tap(HGEK_TAB);
    EXPECT_FALSE(InGameMenuHasKeys());
    EXPECT_TRUE(boardCursor.visible) << "Tab past the last button hands the keys to the board";

    Key(HGEK_SHIFT, true);
    tap(HGEK_TAB);
    Key(HGEK_SHIFT, false);
    EXPECT_TRUE(InGameMenuHasKeys()) << "Shift+Tab comes in at the pause button";
    HideInGameMenuFocus();
    EXPECT_FALSE(InGameMenuHasKeys());
    boardCursor.visible = false;
}

}  // namespace
