/*
 * Drives the start menu through generated pictures and layout scripts written to disk, then checks
 * the global buttons, scene, phase, clock, board and sound streams it changes. One table of button
 * geometry feeds the picture files, the Lua script, the click positions and the recognition of
 * drawn quads, so the expectations follow from the same numbers as the input. A test loads a
 * script, feeds mouse or key states, runs an update for each state and reads the globals
 * afterwards. Since those globals outlive a test, the fixture resets the ones it shares before and
 * after. The last test leaves the fixture aside and checks the game's real menu data instead.
 */
#include <SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "board/board.h"
#include "board/clock.h"
#include "board/game_phase.h"
#include "engine/modal.h"
#include "scores/saved_game.h"
#include "screens/in_game_menu.h"
#include "screens/navigator.h"
#include "screens/scene.h"
#include "screens/start_menu.h"
#include "screens_fixture.h"
#include "shell/keyboard.h"
#include "support/test_paths.h"
#include "toolkit/app.h"

namespace {

// One row per button: the global it fills, the Lua function that fills it, the picture name passed
// to that function, and where it goes.
struct Layout {
    Button* button;
    const char* loader;
    const char* picture;
    float width;  // of one frame; every button has its own
    float x, y;
};

constexpr float kButtonHeight = 20;
constexpr int kBackWidth = 200, kBackHeight = 150;

// Widths must stay distinct, and three times a width must never equal kBackWidth, because
// PictureOf tells pictures apart by texture width alone: 180, 186, 192, 198, 204, 210 and 216
// here, against 200 for the background. Rows are 30 apart and buttons 20 high, so a gap of 10
// keeps a click from reaching two buttons.
const Layout kLayout[] = {
    {&startButton, "loadStart", "b_start", 60, 100, 100}, {&continueButton, "loadContinue", "b_continue", 62, 100, 130},
    {&setButton, "loadSet", "b_set", 64, 100, 160},       {&helpButton, "loadHelp", "b_help", 66, 100, 190},
    {&moreButton, "loadMore", "b_more", 68, 100, 220},    {&exitButton, "loadExit", "b_exit", 70, 100, 250},
    {&topButton, "loadTop", "b_top", 72, 100, 280},
};

// Finds the row by the button's address. A button outside the table gets the first row, so the
// result is always a valid reference.
const Layout& Of(const Button* button)
{
    for (const Layout& l : kLayout)
        if (l.button == button) return l;
    return kLayout[0];
}

// The centre comes from the table, not from the button's present position: 100 + 60 / 2 = 130 for
// start. Tests rely on this to click where a button would be when it is empty or has been moved.
float CenterX(const Button* b) { return Of(b).x + Of(b).width / 2; }
float CenterY(const Button* b) { return Of(b).y + kButtonHeight / 2; }

class StartMenuTest : public ScreensTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first here and last in TearDown, so the menu's globals are reset
        // while its setup is in force.
        ScreensTest::SetUp();
        Reset();
        currentScene = SceneId::StartMenu;
        gamePhase = GamePhase::Idle;
        CreateBoard(10, 10);
    }

    void TearDown() override
    {
        Reset();
        currentScene = SceneId::StartMenu;
        gamePhase = GamePhase::Idle;
        ScreensTest::TearDown();
    }

    // Empty buttons and background, as before the menu was loaded.
    static void Reset()
    {
        // A null animation is what makes a button empty; the position and frame count passed with
        // it carry no meaning.
        for (const Layout& l : kLayout) l.button->load(nullptr, 0, 0, 0);
        startMenuResources.background.load(nullptr, 0, 0);
    }

    // The resource script naming every picture of kLayout and "back".
    std::string Resources()
    {
        std::string pak;
        for (const Layout& l : kLayout) {
            // The bitmap holds three frames side by side, while the rect below describes just the
            // first: b_start is 180 by 20 with a rect of 60 by 20.
            const std::string file = WritePicture(std::string(l.picture) + ".bmp", static_cast<int>(3 * l.width),
                                                  static_cast<int>(kButtonHeight));
            // The casts to int keep decimals out of the script; std::to_string on the float 60
            // would give "60.000000".
            pak += "Animation \"" + std::string(l.picture) + "\"\n{\n texture = \"" + file + "\"\n rect = 0,0," +
                   std::to_string(static_cast<int>(l.width)) + "," + std::to_string(static_cast<int>(kButtonHeight)) +
                   "\n frames = 3\n}\n";
        }
        const std::string back = WritePicture("back.bmp", kBackWidth, kBackHeight);
        pak += "Animation \"back\"\n{\n texture = \"" + back + "\"\n rect = 0,0," + std::to_string(kBackWidth) + "," +
               std::to_string(kBackHeight) + "\n}\n";
        return WriteFile("start.pak", pak);
    }

    // The layout script placing everything as kLayout says.
    static std::string FullScript()
    {
        std::string lua = "loadBack('back', 5, 6)\n";
        // Positions go out with decimals, such as 100.000000, which Lua reads as plain numbers.
        // The closing 3 is the frame count and has to match the pictures from Resources.
        for (const Layout& l : kLayout)
            lua += std::string(l.loader) + "('" + l.picture + "', " + std::to_string(l.x) + ", " + std::to_string(l.y) +
                   ", 3)\n";
        return lua;
    }

    // Writes the pictures and resource script along with the given layout, so a test can vary the
    // layout alone. Both paths are kept in named strings because the pointers handed to
    // LoadStartMenu must last through the call.
    void Load(const std::string& script)
    {
        const std::string pak = Resources();
        const std::string lua = WriteFile("start.lua", script);
        LoadStartMenu(pak.c_str(), lua.c_str());
    }

    // A press and a release on the same frame pair, without anything between.
    void Click(float x, float y)
    {
        // Press and release each need their own update: the first makes the button Pressed, and
        // the second sees the release that runs its action. Set both before one update and the
        // press would be lost.
        Mouse(x, y, true);
        UpdateStartMenu();
        Mouse(x, y, false);
        UpdateStartMenu();
    }
    void Click(const Button* b) { Click(CenterX(b), CenterY(b)); }

    // Which picture a drawn quad shows: a loader name's picture, "back" or "?".
    std::string PictureOf(const hgeQuad& q) const
    {
        // Passing true asks for the width of the image as loaded; the texture itself may be padded
        // to a larger size, which would match no row.
        const int w = hge->Texture_GetWidth(q.tex, true);
        if (w == kBackWidth) return "back";
        for (const Layout& l : kLayout)
            if (w == static_cast<int>(3 * l.width)) return l.picture;
        return "?";
    }
};

TEST_F(StartMenuTest, LoadersPlaceEveryButtonAndTheBackground)
{
    Load(FullScript());
    for (const Layout& l : kLayout) {
        SCOPED_TRACE(l.loader);
        // Fatal, so that an unfilled button stops the test here instead of adding a string of
        // position failures.
        ASSERT_FALSE(l.button->empty());
        EXPECT_FLOAT_EQ(l.button->x, l.x);
        EXPECT_FLOAT_EQ(l.button->y, l.y);
        // The right edge lies one frame from the left, not the whole strip: 100 + 60 = 160 for
        // start, although its texture is 180 wide.
        EXPECT_FLOAT_EQ(l.button->right, l.x + l.width);
        EXPECT_FLOAT_EQ(l.button->bottom, l.y + kButtonHeight);
        EXPECT_EQ(l.button->frames, 3);
    }
    ASSERT_NE(startMenuResources.background.animation, nullptr);
    EXPECT_FLOAT_EQ(startMenuResources.background.x, 5);
    EXPECT_FLOAT_EQ(startMenuResources.background.y, 6);
}

// The background first, then the buttons with high scores before help.
TEST_F(StartMenuTest, RenderOrder)
{
    Load(FullScript());
    RenderStartMenu();
    std::vector<std::string> drawn;
    // The quads are recorded in drawing order, so the list of names is the order from back to
    // front.
    for (const hgeQuad& q : quads) drawn.push_back(PictureOf(q));
    EXPECT_EQ(drawn, (std::vector<std::string>{"back", "b_start", "b_continue", "b_set", "b_top", "b_help", "b_more",
                                               "b_exit"}));
    EXPECT_FLOAT_EQ(quads[0].v[0].x, 5);
    EXPECT_FLOAT_EQ(quads[0].v[0].y, 6);
}

TEST_F(StartMenuTest, NewGame)
{
    Load(FullScript());
    // Every value set from here on differs from what a new game should leave, so none of the
    // checks can pass just because nothing happened. The 9 by 7 size also differs from the
    // fixture's 10 by 10, which shows that the click keeps the size in use.
    CreateBoard(9, 7);
    for (BoardCell& cell : board.cells) cell.color = 1;
    SetBoardScore(345);
    clockSeconds = 12.5f;
    clockMinutes = 3;
    clockHours = 1;
    gamePhase = GamePhase::GameOver;
    menuOpen = true;
    SoundBank::play(startMenuMusic, true);
    // Drops the events of starting the music, leaving only what the click causes.
    menuMusicStream->events.clear();

    Click(&startButton);

    EXPECT_EQ(currentScene, SceneId::Game);
    EXPECT_EQ(gamePhase, GamePhase::Idle);
    EXPECT_FALSE(menuOpen);
    EXPECT_EQ(clockSeconds, 0);
    EXPECT_EQ(clockMinutes, 0);
    EXPECT_EQ(clockHours, 0);
    EXPECT_EQ(board.score, 0);
    // A fresh board of the same size with its three first balls.
    EXPECT_EQ(board.columns, 9);
    EXPECT_EQ(board.rows, 7);
    // Fatal because the count below means little on a board of the wrong size; 9 * 7 = 63.
    ASSERT_EQ(board.cells.size(), 63u);
    int balls = 0;
    // Colour 0 marks an empty cell. All 63 cells held a ball before the click, so three left over
    // proves that the board was cleared first.
    for (const BoardCell& cell : board.cells) balls += cell.color != 0;
    EXPECT_EQ(balls, 3);
    EXPECT_EQ(board.selectedCell, nullptr);
    // The menu music stops and rewinds; the game music loops from its start.
    EXPECT_FALSE(startMenuMusic.playing);
    EXPECT_TRUE(backMusic.playing);
    EXPECT_EQ(menuMusicStream->events, (std::vector<std::string>{"stop", "pos0"}));
    EXPECT_EQ(gameMusicStream->events, (std::vector<std::string>{"repeat1", "pos0", "play"}));
    EXPECT_EQ(buttonStream->events, (std::vector<std::string>{"repeat0", "pos0", "play"}));
}

// One button that leaves the menu, or tries to, with the scene expected afterwards and which of
// the two return pairs it may write.
struct SceneCase {
    const char* name;
    Button* button;
    SceneId scene;        // afterwards
    bool storesSettings;  // the settings return pair takes the menu's scene and phase
    bool storesHelp;
};

// Joins the menu fixture with the parameter source, so each case gets its own SetUp and TearDown.
class StartMenuSceneButtons : public StartMenuTest, public ::testing::WithParamInterface<SceneCase> {};

// The phase the last game left behind goes into the return pair.
TEST_P(StartMenuSceneButtons, SwitchSceneAndStoreTheReturnPoint)
{
    const SceneCase& c = GetParam();
    Load(FullScript());
    gamePhase = GamePhase::GameOver;
    // Both pairs start with a scene and phase the menu would not store, Game and MenuOpen, so a
    // pair that was written and one left alone look different.
    settingsReturnScene = helpReturnScene = SceneId::Game;
    settingsReturnPhase = helpReturnPhase = GamePhase::MenuOpen;

    Click(c.button);

    EXPECT_EQ(currentScene, c.scene);
    // These buttons change the scene only; the phase is copied into a pair at most and stays as it
    // was.
    EXPECT_EQ(gamePhase, GamePhase::GameOver);
    EXPECT_EQ(settingsReturnScene, c.storesSettings ? SceneId::StartMenu : SceneId::Game);
    EXPECT_EQ(settingsReturnPhase, c.storesSettings ? GamePhase::GameOver : GamePhase::MenuOpen);
    EXPECT_EQ(helpReturnScene, c.storesHelp ? SceneId::StartMenu : SceneId::Game);
    EXPECT_EQ(helpReturnPhase, c.storesHelp ? GamePhase::GameOver : GamePhase::MenuOpen);
    EXPECT_FALSE(backMusic.playing);
}

// The lambda turns the case name into part of the test name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Buttons, StartMenuSceneButtons,
                         ::testing::Values(SceneCase{"Settings", &setButton, SceneId::Settings, true, false},
                                           SceneCase{"Help", &helpButton, SceneId::Help, false, true},
                                           SceneCase{"HighScores", &topButton, SceneId::HighScores, false, false},
                                           // No chooser without a display: nothing is loaded.
                                           SceneCase{"Continue", &continueButton, SceneId::StartMenu, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Continue loads the game chosen: it becomes the game in progress, and the
// menu's music plays on.
TEST_F(StartMenuTest, ContinueLoadsTheChosenGame)
{
    Load(FullScript());
    // An otherwise empty board with one ball makes the saved position easy to recognise. On 10
    // columns, index 42 is row 4, column 2.
    for (PositionCell& cell : board.position.cells) cell.color = 0;
    board.position.cells[42].color = 6;
    SetBoardScore(1234);
    clockMinutes = 7;
    const std::string path = dir + "/continued.tvr";
    ASSERT_TRUE(SaveGameFile(path.c_str()));

    // Wipes what was just saved, so the score, ball and minutes found after the click can only
    // come from the file.
    CreateBoard(10, 10);
    SetBoardScore(0);
    clockMinutes = 0;
    SoundBank::play(startMenuMusic, true);
    menuMusicStream->events.clear();
    // Answers the file chooser in advance; it must be queued before the click, which asks for the
    // file at once.
    engine::QueueFileAnswer({engine::FileAnswer::Kind::Path, path});

    Click(&continueButton);

    EXPECT_EQ(currentScene, SceneId::Game);
    EXPECT_EQ(gamePhase, GamePhase::Idle);
    EXPECT_EQ(board.score, 1234);
    EXPECT_EQ(board.cells[42].color, 6);
    EXPECT_EQ(clockMinutes, 7);
    EXPECT_TRUE(startMenuMusic.playing);
    EXPECT_FALSE(backMusic.playing);
    // No events at all is stricter than the playing flag: music stopped and started again would
    // still count as playing.
    EXPECT_TRUE(menuMusicStream->events.empty());
    EXPECT_TRUE(gameMusicStream->events.empty());
    // The fixture's Reset does not cover this global, so the name is cleared here to keep it from
    // later tests.
    gameFileName.clear();
}

TEST_F(StartMenuTest, ExitPostsTheQuitMessage)
{
    // The SDL event queue works only while the events subsystem is up. SDL counts these calls, so
    // the matching quit at the end undoes just this one.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // A quit event left from earlier would make the check pass without the click.
    SDL_FlushEvent(SDL_QUIT);
    Load(FullScript());
    Click(&exitButton);
    SDL_Event event;
    // SDL_GETEVENT takes the event off the queue and returns how many it took, so 1 means that the
    // quit message was there.
    EXPECT_EQ(SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT), 1);
    EXPECT_EQ(currentScene, SceneId::StartMenu);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Escape quits as the exit button does, also from a menu whose script gave
// it no buttons at all.
TEST_F(StartMenuTest, EscapeQuitsEvenWithoutButtons)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // The second script is a lone Lua comment: it runs without error but places nothing.
    for (const std::string& script : {FullScript(), std::string("-- nothing\n")}) {
        SDL_FlushEvent(SDL_QUIT);
        Load(script);
        Key(HGEK_ESCAPE, true);
        // Escape is handled among the shortcut keys, so UpdateStartMenu is not called and no
        // button takes part.
        UpdateShortcutKeys();
        // Released within the pass, so the second script meets a fresh press and not a key still
        // held.
        Key(HGEK_ESCAPE, false);
        SDL_Event event;
        EXPECT_EQ(SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT), 1) << script;
        EXPECT_EQ(currentScene, SceneId::StartMenu);
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Pressing one button and releasing over another does nothing; the first
// looks normal again and the second hovered.
TEST_F(StartMenuTest, PressOnOneReleaseOnAnother)
{
    Load(FullScript());
    // The pairs go both ways through the button order, since the pressed button may be updated
    // before or after the one under the pointer. They run on one loaded menu, each starting from
    // the states the last one left.
    const std::pair<Button*, Button*> pairs[] = {
        {&startButton, &exitButton},
        {&exitButton, &startButton},
        {&setButton, &helpButton},
        {&topButton, &continueButton},
    };
    for (const auto& [pressed, released] : pairs) {
        SCOPED_TRACE(Of(pressed).loader);
        Mouse(CenterX(pressed), CenterY(pressed), true);
        UpdateStartMenu();
        EXPECT_EQ(pressed->state, ButtonState::Pressed);
        // The pointer moves with the mouse button still down; the first button holds on to the
        // press although the pointer has left it.
        Mouse(CenterX(released), CenterY(released), true);
        UpdateStartMenu();
        EXPECT_EQ(pressed->state, ButtonState::Pressed);
        Mouse(CenterX(released), CenterY(released), false);
        UpdateStartMenu();
        EXPECT_EQ(currentScene, SceneId::StartMenu);
        EXPECT_EQ(pressed->state, ButtonState::Normal);
        EXPECT_EQ(released->state, ButtonState::Hover);
        EXPECT_FALSE(backMusic.playing);
    }
}

// Where two buttons overlap, one release clicks both, in update order, each
// action running before the next button is released: the new game has
// already switched the scene when the settings button stores it.
TEST_F(StartMenuTest, OverlappingButtonsBothActInUpdateOrder)
{
    Load(
        "loadStart('b_start', 100, 100, 3)\n"
        "loadSet('b_set', 100, 100, 3)\n");
    // The point lies in both rectangles, 100 to 160 and 100 to 164 across, 100 to 120 down.
    Click(110, 110);
    EXPECT_EQ(currentScene, SceneId::Settings);
    // Game instead of StartMenu shows that start acted first; the other order would have stored
    // the menu and ended in the game.
    EXPECT_EQ(settingsReturnScene, SceneId::Game);
    EXPECT_EQ(settingsReturnPhase, GamePhase::Idle);
    EXPECT_TRUE(backMusic.playing);
    // The release returns both to Hover, not Normal, because the pointer is still over them.
    EXPECT_EQ(startButton.state, ButtonState::Hover);
    EXPECT_EQ(setButton.state, ButtonState::Hover);
}

TEST_F(StartMenuTest, HoverHighlightsOnlyTheButtonUnderThePointer)
{
    Load(FullScript());
    Mouse(CenterX(&helpButton), CenterY(&helpButton), false);
    UpdateStartMenu();
    for (const Layout& l : kLayout)
        EXPECT_EQ(l.button->state, l.button == &helpButton ? ButtonState::Hover : ButtonState::Normal) << l.loader;
    RenderStartMenu();
    // Checks that the state reaches the screen: frame 1 is the hovered look and frame 0 the normal
    // one. The background has no such states and is skipped.
    for (const hgeQuad& q : quads) {
        const std::string picture = PictureOf(q);
        if (picture == "back") continue;
        // Vertices 0 and 1 are the top left and top right corners, so their distance is the width
        // of one drawn frame.
        const float width = q.v[1].x - q.v[0].x;
        EXPECT_EQ(FrameOf(q, width), picture == "b_help" ? 1 : 0) << picture;
    }
}

TEST_F(StartMenuTest, WithoutItsLayoutScriptTheMenuIsEmptyAndInert)
{
    const std::string pak = Resources();
    // The pictures exist and only the layout is absent. The background is placed by that script
    // too, so nothing at all is drawn in the end.
    LoadStartMenu(pak.c_str(), (dir + "/absent.luac").c_str());
    for (const Layout& l : kLayout) EXPECT_TRUE(l.button->empty()) << l.loader;
    // One unit inside each corner is where the button would have been; an empty button must
    // neither act nor sound there.
    for (const Layout& l : kLayout) Click(l.x + 1, l.y + 1);
    EXPECT_EQ(currentScene, SceneId::StartMenu);
    EXPECT_TRUE(buttonStream->events.empty());
    RenderStartMenu();
    EXPECT_TRUE(quads.empty());
}

// The call lacking its frame count raises an error that ends the script. What ran earlier stays
// loaded, while the settings call, correct in itself, is never reached.
TEST_F(StartMenuTest, WrongLoaderCallKeepsWhatWasLoadedBefore)
{
    Load(
        "loadBack('back', 0, 0)\n"
        "loadStart('b_start', 100, 100, 3)\n"
        "loadContinue('b_continue', 100, 130)\n"  // frames missing
        "loadSet('b_set', 100, 160, 3)\n");
    EXPECT_FALSE(startButton.empty());
    EXPECT_NE(startMenuResources.background.animation, nullptr);
    EXPECT_TRUE(continueButton.empty());
    EXPECT_TRUE(setButton.empty());
}

TEST_F(StartMenuTest, LoaderCalledTwiceKeepsTheLaterPictureAndPlace)
{
    Load(
        "loadStart('b_start', 100, 100, 3)\n"
        "loadStart('b_top', 300, 400, 2)\n");
    EXPECT_FLOAT_EQ(startButton.x, 300);
    EXPECT_FLOAT_EQ(startButton.y, 400);
    // The edge follows the new picture as well as the new place: 300 + 72 = 372.
    EXPECT_FLOAT_EQ(startButton.right, 300 + Of(&topButton).width);
    EXPECT_EQ(startButton.frames, 2);
    // Drawn directly and not through the menu, so the one quad must be this button's.
    startButton.render();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(PictureOf(quads[0]), "b_top");
    // The old place no longer answers.
    Click(CenterX(&startButton), CenterY(&startButton));
    EXPECT_EQ(currentScene, SceneId::StartMenu);
}

// Unlike a call with a missing argument, an unknown name does not end the script: the exit button
// after it is still loaded.
TEST_F(StartMenuTest, UnknownPictureNamesLeaveThingsEmpty)
{
    Load(
        "loadBack('no_such_back', 0, 0)\n"
        "loadStart('no_such_button', 100, 100, 3)\n"
        "loadExit('b_exit', 100, 250, 3)\n");
    EXPECT_EQ(startMenuResources.background.animation, nullptr);
    EXPECT_TRUE(startButton.empty());
    EXPECT_FALSE(exitButton.empty());
    Click(CenterX(&startButton), CenterY(&startButton));
    EXPECT_EQ(currentScene, SceneId::StartMenu);
}

// The game's own start menu: every button placed, inside the window, and no
// two buttons overlap (one click would run two actions).
TEST(StartMenuData, GameLayoutPlacesSevenSeparateButtons)
{
    const std::string game = test_paths::kGameDir;
    const std::string pak = game + "/res/start.pak";
    const std::string lua = game + "/script/start.luac";
    // Fatal checks on both files, so that absent data is reported as such and not as seven empty
    // buttons.
    ASSERT_TRUE(std::filesystem::exists(pak)) << pak << " is missing";
    ASSERT_TRUE(std::filesystem::exists(lua)) << lua << " is missing";
    // There is no fixture here, so the test creates the engine before loading and releases it
    // itself.
    hge = hgeCreate(HGE_VERSION);
    LoadStartMenu(pak.c_str(), lua.c_str());
    Button* buttons[] = {&startButton, &continueButton, &setButton, &helpButton, &moreButton, &exitButton, &topButton};
    EXPECT_NE(startMenuResources.background.animation, nullptr);
    for (Button* b : buttons) {
        // The table serves only to name the button in messages; its positions do not apply to the
        // game's own layout.
        ASSERT_FALSE(b->empty()) << Of(b).loader;
        EXPECT_GE(b->frames, 1) << Of(b).loader;
        EXPECT_LE(b->frames, 4) << Of(b).loader;
        EXPECT_GE(b->x, 0);
        EXPECT_GE(b->y, 0);
        EXPECT_LE(b->right, 800) << Of(b).loader;
        EXPECT_LE(b->bottom, 600) << Of(b).loader;
    }
    for (Button* a : buttons)
        for (Button* b : buttons) {
            if (a == b) continue;
            // Edges count as inside, so buttons that merely touch fail too: one ending at x = 160
            // and another starting there, on the same rows, would overlap.
            const bool overlap = a->x <= b->right && b->x <= a->right && a->y <= b->bottom && b->y <= a->bottom;
            EXPECT_FALSE(overlap) << Of(a).loader << " and " << Of(b).loader;
        }
    // The globals are emptied while the engine still exists, and later tests then find no buttons
    // left over.
    for (Button* b : buttons) b->load(nullptr, 0, 0, 0);
    startMenuResources.background.load(nullptr, 0, 0);
    hge->Release();
    hge = nullptr;
}

}  // namespace
