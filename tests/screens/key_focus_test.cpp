// The keyboard's ring over a screen's buttons: what shows it, how it moves,
// what hides it, and Enter or Space standing for the mouse over the focused
// button; then the screens themselves driven by keys as by clicks.
#include <string>
#include <vector>

#include "board/board.h"
#include "board/game_phase.h"
#include "screens/key_focus.h"
#include "screens/scene.h"
#include "screens/settings_screen.h"
#include "screens/start_menu.h"
#include "screens_fixture.h"
#include "toolkit/input_state.h"

namespace {

class KeyFocusTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        Mouse(700, 500, false);
        Mouse(700, 500, false);
        Animation* strip = MakeStrip(3, 40, 20);
        for (int i = 0; i < 4; ++i) buttons[i].load(strip, 3, 100, 100 + 30.0f * i);
        // The third is absent, as a button a damaged layout left empty.
        buttons[2].load(nullptr, 0, 0, 0);
    }

    // A key tapped: down on one frame, up on the next; the pointers the
    // two frames gave.
    std::vector<ButtonPointer> Tap(int key, const KeyFocus::Options& options = KeyFocus::Options())
    {
        std::vector<ButtonPointer> seen;
        Key(key, true);
        seen.push_back(focus.update(order, options));
        Key(key, false);
        seen.push_back(focus.update(order, options));
        return seen;
    }
    int Focused() const
    {
        for (int i = 0; i < 4; ++i)
            if (focus.focused() == &buttons[i]) return i;
        return -1;
    }

    Button buttons[4];
    Button* const order[4] = {&buttons[0], &buttons[1], &buttons[2], &buttons[3]};
    KeyFocus focus;
};

// Each step: the key tapped (Shift held for a negative code), the options'
// case, and the focused button afterwards (-1 hidden).
struct Step {
    int key;
    int focused;
};

TEST_F(KeyFocusTest, ArrowsAndTabWalkTheButtonsSkippingEmptyOnes)
{
    const Step steps[] = {
        {HGEK_DOWN, 0},                  // the first key only shows the ring
        {HGEK_DOWN, 1}, {HGEK_DOWN, 3},  // the empty third is skipped
        {HGEK_DOWN, 0},                  // and it wraps
        {HGEK_UP, 3},   {HGEK_LEFT, 1}, {HGEK_RIGHT, 3}, {HGEK_TAB, 0}, {-HGEK_TAB, 3}, {-HGEK_TAB, 1},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        if (s.key < 0) Key(HGEK_SHIFT, true);
        Tap(s.key < 0 ? -s.key : s.key);
        if (s.key < 0) Key(HGEK_SHIFT, false);
        EXPECT_EQ(Focused(), s.focused);
    }
}

TEST_F(KeyFocusTest, TheMouseHidesTheRingAndEnterOnlyShowsIt)
{
    Tap(HGEK_DOWN);
    ASSERT_EQ(Focused(), 0);
    Mouse(701, 500, false);
    focus.update(order);
    EXPECT_EQ(Focused(), -1) << "a moved mouse hides the ring";

    // With the ring hidden Enter presses nothing: it brings the ring up.
    for (const ButtonPointer& p : Tap(HGEK_ENTER)) EXPECT_EQ(p.edge, ButtonEdge::None);
    EXPECT_EQ(Focused(), 0);
    Mouse(701, 500, true);
    focus.update(order);
    EXPECT_EQ(Focused(), -1) << "a click hides the ring";
}

TEST_F(KeyFocusTest, EnterAndSpacePressAndReleaseTheFocusedButtonInItsMiddle)
{
    Tap(HGEK_DOWN);
    Tap(HGEK_DOWN);
    for (int key : {HGEK_ENTER, HGEK_SPACE}) {
        SCOPED_TRACE(key);
        const std::vector<ButtonPointer> seen = Tap(key);
        ASSERT_EQ(seen[0].edge, ButtonEdge::Press);
        ASSERT_EQ(seen[1].edge, ButtonEdge::Release);
        for (const ButtonPointer& p : seen) {
            EXPECT_FLOAT_EQ(p.x, 120);
            EXPECT_FLOAT_EQ(p.y, 140);
        }
    }
    // Held, the press stays on its button: the ring cannot move away from
    // under it, and the release still comes to that button.
    Key(HGEK_ENTER, true);
    EXPECT_EQ(focus.update(order).edge, ButtonEdge::Press);
    Key(HGEK_DOWN, true);
    EXPECT_EQ(focus.update(order).edge, ButtonEdge::None);
    Key(HGEK_ENTER, false);
    const ButtonPointer release = focus.update(order);
    EXPECT_EQ(release.edge, ButtonEdge::Release);
    EXPECT_FLOAT_EQ(release.y, 140);
}

TEST_F(KeyFocusTest, OptionsLeaveArrowsAndTabsToOthers)
{
    KeyFocus::Options board;
    board.arrowsShow = false;
    board.tabLeaves = true;
    Tap(HGEK_DOWN, board);
    EXPECT_EQ(Focused(), -1) << "arrows belong to the board until Tab";
    Tap(HGEK_TAB, board);
    EXPECT_EQ(Focused(), 0);
    Tap(HGEK_TAB, board);
    Tap(HGEK_TAB, board);
    EXPECT_EQ(Focused(), 3);
    EXPECT_FALSE(focus.leftByTab());
    Tap(HGEK_TAB, board);
    EXPECT_EQ(Focused(), -1) << "Tab past the last button hands the keys back";

    Key(HGEK_SHIFT, true);
    Tap(HGEK_TAB, board);
    EXPECT_EQ(Focused(), 3) << "Shift+Tab comes in from the end";
    Key(HGEK_SHIFT, false);

    KeyFocus::Options knobs;
    knobs.leftRightMove = false;
    Tap(HGEK_LEFT, knobs);
    Tap(HGEK_RIGHT, knobs);
    EXPECT_EQ(Focused(), 3);
}

// The start menu by keys: the ring walks the buttons as they stand (high
// scores before settings) and Enter does what a click does, sound included.
class StartMenuKeysTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        currentScene = SceneId::StartMenu;
        gamePhase = GamePhase::Idle;
        CreateBoard(10, 10);
        Animation* strip = MakeStrip(3, 60, 20);
        float y = 100;
        for (Button* b :
             {&startButton, &continueButton, &topButton, &setButton, &helpButton, &moreButton, &exitButton}) {
            b->load(strip, 3, 100, y);
            y += 30;
        }
        Mouse(5, 5, false);
        UpdateStartMenu();
    }
    void TearDown() override
    {
        for (Button* b : {&startButton, &continueButton, &topButton, &setButton, &helpButton, &moreButton, &exitButton})
            b->load(nullptr, 0, 0, 0);
        currentScene = SceneId::StartMenu;
        ScreensTest::TearDown();
    }
    void Tap(int key)
    {
        Key(key, true);
        UpdateStartMenu();
        Key(key, false);
        UpdateStartMenu();
    }
};

struct MenuCase {
    int downs;  // after the one that shows the ring
    SceneId scene;
};

TEST_F(StartMenuKeysTest, EnterActsAsAClickOnTheFocusedButton)
{
    const MenuCase cases[] = {{2, SceneId::HighScores}, {3, SceneId::Settings}, {0, SceneId::Game}};
    float mouseX = 6;
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.scene));
        currentScene = SceneId::StartMenu;
        Mouse(mouseX++, 6, false);  // the mouse moved: the ring starts afresh
        UpdateStartMenu();
        Tap(HGEK_DOWN);
        for (int i = 0; i < c.downs; ++i) Tap(HGEK_DOWN);
        buttonStream->events.clear();
        Key(HGEK_ENTER, true);
        UpdateStartMenu();
        EXPECT_EQ(currentScene, SceneId::StartMenu) << "the press alone does nothing yet";
        EXPECT_EQ(buttonStream->events, (std::vector<std::string>{"repeat0", "pos0", "play"})) << "the click's sound";
        Key(HGEK_ENTER, false);
        UpdateStartMenu();
        EXPECT_EQ(currentScene, c.scene);
    }
}

// The settings panel's knobs under the keyboard: Left and Right in steps of
// 5 %, Home and End to the ends, the volume following.
TEST_F(ScreensTest, SettingsKnobsStepByKeys)
{
    const std::string pak =
        WriteFile("set.pak", "Animation \"knob\"\n{\n texture = \"" + WritePicture("knob.bmp", 30, 10) +
                                 "\"\n rect = 0,0,10,10\n frames = 3\n}\n");
    const std::string lua = WriteFile("set.lua",
                                      "Init(100, 300)\nLoadBtnSound('knob', 200, 50, 3)\n"
                                      "LoadBtnBacksound('knob', 300, 80, 3)\n");
    LoadSettingsScreen(pak.c_str(), lua.c_str());
    currentScene = SceneId::Settings;
    Mouse(5, 5, false);
    UpdateSettingsScreen();
    auto tap = [this](int key) {
        Key(key, true);
        UpdateSettingsScreen();
        Key(key, false);
        UpdateSettingsScreen();
    };
    tap(HGEK_DOWN);  // the ring on the effects knob
    const struct {
        int key;
        float effects;
    } steps[] = {{HGEK_LEFT, 0.45f}, {HGEK_LEFT, 0.40f},  {HGEK_RIGHT, 0.45f}, {HGEK_HOME, 0.0f},
                 {HGEK_LEFT, 0.0f},  {HGEK_RIGHT, 0.05f}, {HGEK_END, 1.0f},    {HGEK_RIGHT, 1.0f}};
    for (const auto& s : steps) {
        tap(s.key);
        EXPECT_NEAR(SliderValue(effectsKnobX), s.effects, 1e-4) << s.key;
        EXPECT_NEAR(SoundBank::effectsVolume(), s.effects, 1e-4) << s.key;
    }
    EXPECT_NEAR(SliderValue(musicKnobX), 1.0f, 1e-4) << "the other knob stays";
    tap(HGEK_DOWN);
    tap(HGEK_HOME);
    EXPECT_NEAR(SoundBank::musicVolume(), 0.0f, 1e-4);
    EXPECT_NEAR(SliderValue(effectsKnobX), 1.0f, 1e-4);
    currentScene = SceneId::StartMenu;
}

}  // namespace
