// The settings panel: the knobs follow the mouse's horizontal movement
// along the track and set the volumes while dragged; OK and Cancel close it
// back to where it was opened.
#include <SDL.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "board/board.h"
#include "board/game_phase.h"
#include "overlays_fixture.h"
#include "scores/score_table.h"
#include "screens/game_over.h"
#include "screens/navigator.h"
#include "screens/scene.h"
#include "screens/settings_screen.h"
#include "shell/keyboard.h"
#include "shell/shell.h"
#include "support/test_paths.h"
#include "toolkit/app.h"

namespace {

constexpr float kMin = 100, kMax = 300;
constexpr float kEffectsY = 100, kMusicY = 150;
constexpr int kKnob = 10;  // knob frame size
constexpr float kOkX = 100, kCancelX = 200, kButtonsY = 250;

std::string Script(float min, float max, float effectsX, float musicX)
{
    return "Init(" + std::to_string(min) + ", " + std::to_string(max) + ")\n" + "LoadBack('panel', 50, 40)\n" +
           "LoadBtnSound('knob_e', " + std::to_string(effectsX) + ", 100, 3)\n" + "LoadBtnBacksound('knob_m', " +
           std::to_string(musicX) + ", 150, 3)\n" + "LoadBtnOk('ok', 100, 250, 3)\n" +
           "LoadBtnCancel('cancel', 200, 250, 3)\n";
}

class SettingsTest : public OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        Load(Script(kMin, kMax, kMax, kMax));
        draggingEffects = draggingMusic = false;
        // The sound effects and the music start at full volume.
        buttonStream->volume = menuMusicStream->volume = gameMusicStream->volume = 1.0f;
        currentScene = SceneId::Settings;
        settingsReturnScene = SceneId::StartMenu;
        settingsReturnPhase = GamePhase::Idle;
    }

    void TearDown() override
    {
        for (Button* b : {&effectsKnob, &musicKnob, &settingsOkButton, &settingsCancelButton})
            b->load(nullptr, 0, 0, 0);
        settingsResources.background.load(nullptr, 0, 0);
        draggingEffects = draggingMusic = false;
        gameOverLoaded = false;
        OverlayTest::TearDown();
    }

    void Load(const std::string& script)
    {
        const std::string pak = WritePak("set.pak", {{"panel", 1, 120, 90},
                                                     {"knob_e", 3, kKnob, kKnob},
                                                     {"knob_m", 3, kKnob + 1, kKnob + 1},
                                                     {"ok", 3, 30, 20},
                                                     {"cancel", 3, 32, 20}});
        const std::string lua = WriteFile("set.lua", script);
        LoadSettingsScreen(pak.c_str(), lua.c_str());
    }

    // A frame of input through the panel's update.
    void Frame(float x, float y, bool down)
    {
        Mouse(x, y, down);
        UpdateSettingsScreen();
    }

    // Presses at (x, y), moves the held mouse by dx in `steps` frames, and
    // lets go where it ended.
    void Drag(float x, float y, float dx, int steps, float dy = 0)
    {
        Frame(x, y, true);
        for (int i = 1; i <= steps; ++i) Frame(x + dx * i / steps, y + dy * i / steps, true);
        Frame(x + dx, y + dy, false);
    }

    void Click(float x, float y)
    {
        Frame(x, y, true);
        Frame(x, y, false);
    }

    static float EffectsKnobCentre() { return effectsKnobX + kKnob / 2.0f; }
};

TEST_F(SettingsTest, LoadersPlaceTheTrackKnobsAndButtons)
{
    EXPECT_FLOAT_EQ(sliderMinX, kMin);
    EXPECT_FLOAT_EQ(sliderMaxX, kMax);
    EXPECT_FLOAT_EQ(effectsKnobX, kMax);
    EXPECT_FLOAT_EQ(effectsKnobY, kEffectsY);
    EXPECT_FLOAT_EQ(musicKnobX, kMax);
    EXPECT_FLOAT_EQ(musicKnobY, kMusicY);
    EXPECT_FLOAT_EQ(effectsKnob.right, kMax + kKnob);
    EXPECT_FLOAT_EQ(settingsOkButton.x, kOkX);
    EXPECT_FLOAT_EQ(settingsCancelButton.x, kCancelX);
    RenderSettingsScreen();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"panel", "knob_e", "knob_m", "ok", "cancel"}));
    EXPECT_FLOAT_EQ(quads[0].v[0].x, 50);
    EXPECT_FLOAT_EQ(quads[0].v[0].y, 40);
}

// Fully left is silent, fully right full volume; the knob stops at the
// track's ends however far the mouse goes, and only x moves.
TEST_F(SettingsTest, DraggingTheEffectsKnobToTheEnds)
{
    Drag(kMax + 5, kEffectsY + 5, -700, 35);
    EXPECT_FLOAT_EQ(effectsKnobX, kMin);
    EXPECT_FLOAT_EQ(effectsKnobY, kEffectsY);
    EXPECT_FLOAT_EQ(SoundBank::effectsVolume(), 0.0f);
    EXPECT_FLOAT_EQ(buttonStream->volume, 0.0f);
    EXPECT_FLOAT_EQ(SoundBank::musicVolume(), 1.0f) << "the music keeps its volume";

    Drag(EffectsKnobCentre(), kEffectsY + 5, 900, 30);
    EXPECT_FLOAT_EQ(effectsKnobX, kMax);
    EXPECT_FLOAT_EQ(SoundBank::effectsVolume(), 1.0f);

    // The knob's hit area went along: it answers at its new place only.
    EXPECT_FLOAT_EQ(effectsKnob.x, kMax);
    EXPECT_FLOAT_EQ(effectsKnob.right, kMax + kKnob);
    EXPECT_FLOAT_EQ(effectsKnob.y, kEffectsY);
    EXPECT_FLOAT_EQ(effectsKnob.bottom, kEffectsY + kKnob);
    RenderSettingsScreen();
    const std::vector<hgeQuad> knob = QuadsOf("knob_e");
    ASSERT_EQ(knob.size(), 1u);
    EXPECT_FLOAT_EQ(knob[0].v[0].x, kMax);
    EXPECT_FLOAT_EQ(knob[0].v[0].y, kEffectsY);
}

// The volume is the knob's place along the track while it moves.
TEST_F(SettingsTest, VolumeFollowsTheKnobFrameByFrame)
{
    Frame(kMax + 5, kEffectsY + 5, true);
    const float steps[] = {-50, -50, -20, 70, -100, -1000};
    float expectedX = kMax;
    float x = kMax + 5;
    for (float dx : steps) {
        x += dx;
        Frame(x, kEffectsY + 5, true);
        expectedX = std::min(kMax, std::max(kMin, expectedX + dx));
        EXPECT_FLOAT_EQ(effectsKnobX, expectedX) << dx;
        EXPECT_NEAR(SoundBank::effectsVolume(), (expectedX - kMin) / (kMax - kMin), 1e-6) << dx;
    }
}

// The knob follows the mouse's movement, not its position: the pointer can
// leave the knob, above or beside it, and it keeps moving.
TEST_F(SettingsTest, DraggingOffTheKnobKeepsDragging)
{
    Frame(kMax + 5, kEffectsY + 5, true);
    Frame(kMax - 20, kEffectsY + 200, true);  // far below the knob
    EXPECT_FLOAT_EQ(effectsKnobX, kMax - 25);
    Frame(kMax - 120, kEffectsY - 90, true);  // above, far to its left
    EXPECT_FLOAT_EQ(effectsKnobX, kMax - 125);
    EXPECT_FLOAT_EQ(effectsKnobY, kEffectsY);
    EXPECT_EQ(effectsKnob.state, ButtonState::Pressed) << "it looks held while dragged";
    EXPECT_NEAR(SoundBank::effectsVolume(), (kMax - 125 - kMin) / (kMax - kMin), 1e-6);

    // After the release the mouse no longer moves it.
    Frame(kMax - 120, kEffectsY - 90, false);
    Frame(kMax - 20, kEffectsY - 90, false);
    EXPECT_FLOAT_EQ(effectsKnobX, kMax - 125);
    EXPECT_FALSE(draggingEffects);
}

TEST_F(SettingsTest, TheMusicKnobSetsTheMusicVolume)
{
    Drag(kMax + 5, kMusicY + 5, -50, 5);
    EXPECT_FLOAT_EQ(musicKnobX, kMax - 50);
    EXPECT_FLOAT_EQ(musicKnobY, kMusicY);
    EXPECT_FLOAT_EQ(SoundBank::musicVolume(), 0.75f);
    EXPECT_FLOAT_EQ(menuMusicStream->volume, 0.75f);
    EXPECT_FLOAT_EQ(gameMusicStream->volume, 0.75f);
    EXPECT_FLOAT_EQ(SoundBank::effectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(effectsKnobX, kMax);
}

// Both knobs under one press: only the effects knob moves.
TEST_F(SettingsTest, EffectsKnobWinsWhenBothAreHeld)
{
    Load(Script(kMin, kMax, 200, 200) + "LoadBtnBacksound('knob_m', 200, 100, 3)\n");
    Frame(205, 105, true);
    ASSERT_TRUE(draggingEffects);
    ASSERT_TRUE(draggingMusic);
    Frame(165, 105, true);
    EXPECT_FLOAT_EQ(effectsKnobX, 160);
    EXPECT_FLOAT_EQ(musicKnobX, 200);
    EXPECT_FLOAT_EQ(SoundBank::effectsVolume(), 0.3f);
    EXPECT_FLOAT_EQ(SoundBank::musicVolume(), 1.0f);
}

// A script whose track ends meet: the knob cannot move and the volume is 0,
// not the result of a division by zero.
TEST_F(SettingsTest, TrackWithEqualEndsGivesVolumeZero)
{
    Load(Script(200, 200, 200, 200));
    Drag(205, kEffectsY + 5, 60, 3);
    EXPECT_FLOAT_EQ(effectsKnobX, 200);
    EXPECT_FALSE(std::isnan(SoundBank::effectsVolume()));
    EXPECT_FLOAT_EQ(SoundBank::effectsVolume(), 0.0f);
    Drag(205, kMusicY + 5, -60, 3);
    EXPECT_FLOAT_EQ(SoundBank::musicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(SliderValue(200), 0.0f);
}

// Whatever ends a script gives the track, the knob stays on it and the
// volume stays a number from 0 to 1: Init(0/0, 0/0) used to leave the knob
// free to go anywhere and the volume NaN, which the state dump then wrote as
// invalid JSON.
TEST_F(SettingsTest, ScriptBoundsAreHeldWhateverTheyAre)
{
    const struct {
        const char* init;
        float lo, hi;  // the track the knob must keep to
        bool track;    // false: the knob does not move at all
    } cases[] = {
        {"Init(0/0, 0/0)", 0, 0, false},
        {"Init(100, 0/0)", 0, 0, false},
        {"Init(-1/0, 1/0)", 0, 0, false},
        {"Init(300, 100)", 100, 300, true},
        {"Init(-3e38, 3e38)", -3e38f, 3e38f, true},
    };
    for (const auto& c : cases) {
        Load(std::string(c.init) + "\n" +
             Script(kMin, kMax, kMax, kMax).substr(Script(kMin, kMax, kMax, kMax).find('\n') + 1));
        buttonStream->volume = 0.5f;
        for (float dx : {-700.0f, 1400.0f, -300.0f}) {
            const float before = effectsKnobX;
            Drag(EffectsKnobCentre(), kEffectsY + 5, dx, 4);
            if (c.track) {
                EXPECT_GE(effectsKnobX, c.lo) << c.init;
                EXPECT_LE(effectsKnobX, c.hi) << c.init;
            } else {
                EXPECT_EQ(effectsKnobX, before) << c.init;
            }
            const float volume = SoundBank::effectsVolume();
            EXPECT_TRUE(volume >= 0 && volume <= 1) << c.init << ": " << volume;
        }
        EXPECT_TRUE(std::isfinite(effectsKnob.x)) << c.init;
    }
    // Reversed ends are put in order: dragging right is louder.
    Load("Init(300, 100)\n" + Script(kMin, kMax, kMax, kMax).substr(Script(kMin, kMax, kMax, kMax).find('\n') + 1));
    Drag(EffectsKnobCentre(), kEffectsY + 5, -700, 4);
    EXPECT_FLOAT_EQ(effectsKnobX, 100);
    EXPECT_FLOAT_EQ(SliderValue(100), 0);
    EXPECT_FLOAT_EQ(SliderValue(300), 1);
    EXPECT_FLOAT_EQ(SliderValue(1e9f), 1);
    EXPECT_FLOAT_EQ(SliderValue(std::nanf("")), 0);
}

// Escape closes the panel as Cancel does, also a panel whose script gave it
// no buttons, and keeps the volumes.
TEST_F(SettingsTest, EscapeClosesEvenWithoutButtons)
{
    for (const std::string& script : {Script(kMin, kMax, kMax, kMax), std::string("Init(100, 300)\n")}) {
        Load(script);
        currentScene = SceneId::Game;
        gamePhase = GamePhase::SettingsOpen;
        settingsReturnScene = SceneId::Game;
        settingsReturnPhase = GamePhase::Idle;
        Key(HGEK_ESCAPE, true);
        UpdateShortcutKeys();
        Key(HGEK_ESCAPE, false);
        EXPECT_EQ(currentScene, SceneId::Game) << script;
        EXPECT_EQ(gamePhase, GamePhase::Idle) << script;
    }
}

// Escape is handled once a frame: closing the start menu's panel does not
// also reach the menu under it, where Escape quits.
TEST_F(SettingsTest, EscapeClosingThePanelDoesNotAlsoQuit)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvent(SDL_QUIT);
    currentScene = SceneId::Settings;
    settingsReturnScene = SceneId::StartMenu;
    settingsReturnPhase = GamePhase::Idle;
    Key(HGEK_ESCAPE, true);
    UpdateScene(0.01f);
    Key(HGEK_ESCAPE, false);
    EXPECT_EQ(currentScene, SceneId::StartMenu);
    SDL_Event event;
    EXPECT_EQ(SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT), 0) << "the game quit";
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Pressing a knob sounds like any button; pressing beside it does nothing.
TEST_F(SettingsTest, PressingAKnobPlaysTheButtonSound)
{
    Frame(kMax - 30, kEffectsY + 5, true);
    EXPECT_FALSE(draggingEffects);
    EXPECT_TRUE(buttonStream->events.empty());
    Frame(kMax - 30, kEffectsY + 5, false);
    Frame(kMax + 5, kEffectsY + 5, true);
    EXPECT_TRUE(draggingEffects);
    EXPECT_EQ(buttonStream->events, (std::vector<std::string>{"repeat0", "pos0", "play"}));
}

struct CloseCase {
    const char* name;
    float buttonX;
    SceneId scene;    // opened from
    GamePhase phase;  // opened in
};

std::ostream& operator<<(std::ostream& os, const CloseCase& c) { return os << c.name; }

class CloseTest : public SettingsTest, public ::testing::WithParamInterface<CloseCase> {};

// OK and Cancel close alike: back to the stored scene and phase, keeping
// the volume set meanwhile. A stored GameOver runs the game-over entry step
// again.
TEST_P(CloseTest, ReturnsWhereItWasOpenedKeepingTheVolume)
{
    const CloseCase& c = GetParam();
    settingsReturnScene = c.scene;
    settingsReturnPhase = c.phase;
    currentScene = c.scene == SceneId::Game ? SceneId::Game : SceneId::Settings;
    gamePhase = c.scene == SceneId::Game ? GamePhase::SettingsOpen : c.phase;
    gameOverLoaded = true;  // no panel to load from this folder
    SetBoardScore(60);      // earns a place in the default table

    Drag(kMax + 5, kEffectsY + 5, -100, 4);
    ASSERT_FLOAT_EQ(SoundBank::effectsVolume(), 0.5f);
    Click(c.buttonX + 5, kButtonsY + 5);

    EXPECT_EQ(currentScene, c.scene);
    EXPECT_EQ(gamePhase, c.phase);
    EXPECT_FLOAT_EQ(SoundBank::effectsVolume(), 0.5f);
    EXPECT_FLOAT_EQ(effectsKnobX, kMax - 100) << "the knob stays where it was left";
    const bool gameOver = c.phase == GamePhase::GameOver;
    EXPECT_EQ(gameOverActive, gameOver);
    EXPECT_EQ(scoreQualifies, gameOver);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, CloseTest,
    ::testing::Values(CloseCase{"OkToTheStartMenu", kOkX, SceneId::StartMenu, GamePhase::Idle},
                      CloseCase{"CancelToTheStartMenu", kCancelX, SceneId::StartMenu, GamePhase::Idle},
                      CloseCase{"OkToAFlight", kOkX, SceneId::Game, GamePhase::Moving},
                      CloseCase{"CancelToAFlight", kCancelX, SceneId::Game, GamePhase::Moving},
                      CloseCase{"CancelToThePausedGame", kCancelX, SceneId::Game, GamePhase::MenuOpen},
                      CloseCase{"OkToTheStartMenuAfterALostGame", kOkX, SceneId::StartMenu, GamePhase::GameOver},
                      CloseCase{"CancelToTheEndedGame", kCancelX, SceneId::Game, GamePhase::GameOver}),
    [](const auto& info) { return std::string(info.param.name); });

// Pressing OK and letting go beside it closes nothing; neither does a
// release on OK after a press elsewhere.
TEST_F(SettingsTest, OnlyAWholeClickCloses)
{
    Frame(kOkX + 5, kButtonsY + 5, true);
    Frame(kOkX + 100, kButtonsY + 100, false);
    Frame(kOkX - 30, kButtonsY + 5, true);
    Frame(kOkX + 5, kButtonsY + 5, false);
    EXPECT_EQ(currentScene, SceneId::Settings);
}

// The scene switch: over the start menu the panel is updated and drawn on
// top; OK returns to the start menu.
TEST_F(SettingsTest, TheSceneSwitchRunsThePanel)
{
    Mouse(kMax + 5, kEffectsY + 5, true);
    UpdateScene(0.01f);
    Mouse(kMax - 95, kEffectsY + 5, true);
    UpdateScene(0.01f);
    EXPECT_FLOAT_EQ(effectsKnobX, kMax - 100);
    Mouse(kMax - 95, kEffectsY + 5, false);
    UpdateScene(0.01f);

    RenderScene();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"panel", "knob_e", "knob_m", "ok", "cancel"}));

    Mouse(kOkX + 5, kButtonsY + 5, true);
    UpdateScene(0.01f);
    Mouse(kOkX + 5, kButtonsY + 5, false);
    UpdateScene(0.01f);
    EXPECT_EQ(currentScene, SceneId::StartMenu);
}

// The game's own panel: the track's ends are apart, both knobs start on it,
// every button lies on the card and no two overlap.
TEST(SettingsData, GameFolderPanel)
{
    const std::string game = test_paths::kGameDir;
    hge = hgeCreate(HGE_VERSION);
    LoadSettingsScreen((game + "/res/set.pak").c_str(), (game + "/script/set.luac").c_str());
    if (!settingsResources.background.animation) {
        hge->Release();
        hge = nullptr;
        FAIL() << game << " has no settings panel (res/set.pak, script/set.luac)";
    }
    EXPECT_LT(sliderMinX, sliderMaxX);
    Button* const buttons[] = {&effectsKnob, &musicKnob, &settingsOkButton, &settingsCancelButton};
    const LayoutPicture& card = settingsResources.background;
    const float x1 = card.x + card.animation->getWidth(), y1 = card.y + card.animation->getHeight();
    for (Button* b : buttons) {
        ASSERT_FALSE(b->empty());
        EXPECT_GE(b->x, card.x);
        EXPECT_GE(b->y, card.y);
        EXPECT_LE(b->right, x1);
        EXPECT_LE(b->bottom, y1);
    }
    for (float x : {effectsKnobX, musicKnobX}) {
        EXPECT_GE(x, sliderMinX);
        EXPECT_LE(x, sliderMaxX);
    }
    // A knob at either end of the track stays on the card.
    EXPECT_GE(sliderMinX, card.x);
    EXPECT_LE(sliderMaxX + effectsKnob.animation->getWidth(), x1);
    for (Button* a : buttons)
        for (Button* b : buttons) {
            if (a != b) {
                EXPECT_FALSE(a->x <= b->right && b->x <= a->right && a->y <= b->bottom && b->y <= a->bottom);
            }
        }
    for (Button* b : buttons) b->load(nullptr, 0, 0, 0);
    settingsResources.background.load(nullptr, 0, 0);
    hge->Release();
    hge = nullptr;
}

}  // namespace
