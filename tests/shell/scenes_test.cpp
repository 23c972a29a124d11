// The shell's scene switch and frame callbacks: each scene's update and
// render reach its own screen, the settings panel and the high-score table
// are drawn over the start menu, and losing the window's focus silences the
// game until the focus comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "board/clock.h"
#include "board/game_phase.h"
#include "screens/help_screen.h"
#include "screens/navigator.h"
#include "screens/overlays_fixture.h"
#include "screens/scene.h"
#include "screens/settings_screen.h"
#include "screens/start_menu.h"
#include "shell/shell.h"

namespace {

class SceneTest : public OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        const std::string start = WritePak("start.pak", {{"menu", 1, 50, 40}});
        LoadStartMenu(start.c_str(), WriteFile("start.lua", "loadBack('menu', 0, 0)\n").c_str());
        const std::string set = WritePak("set.pak", {{"panel", 1, 120, 90}});
        LoadSettingsScreen(set.c_str(), WriteFile("set.lua", "Init(100, 300)\nLoadBack('panel', 50, 40)\n").c_str());
        ASSERT_TRUE(startMenuResources.background.animation);
        ASSERT_TRUE(settingsResources.background.animation);
    }
    void TearDown() override
    {
        startMenuResources.background.load(nullptr, 0, 0);
        settingsResources.background.load(nullptr, 0, 0);
        OverlayTest::TearDown();
    }

    // One drawn frame of the scene: the pictures in drawing order.
    std::vector<std::string> Frame(SceneId scene)
    {
        currentScene = scene;
        quads.clear();
        RenderScene();
        return Drawn();
    }
    static int Count(const std::vector<std::string>& drawn, const std::string& picture)
    {
        return static_cast<int>(std::count(drawn.begin(), drawn.end(), picture));
    }
};

TEST_F(SceneTest, EachSceneDrawsItsOwnScreenAndOverlaysLieOnTheStartMenu)
{
    EXPECT_EQ(Frame(SceneId::StartMenu), (std::vector<std::string>{"menu"}));
    EXPECT_EQ(Frame(SceneId::Settings), (std::vector<std::string>{"menu", "panel"}));

    const std::vector<std::string> table = Frame(SceneId::HighScores);
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table.front(), "menu") << "the table is drawn over the start menu";
    EXPECT_EQ(Count(table, "menu"), 1);
    EXPECT_EQ(Count(table, "panel"), 0);

    // The help picture and the game screen stand alone.
    for (SceneId alone : {SceneId::Help, SceneId::Game}) {
        const std::vector<std::string> drawn = Frame(alone);
        EXPECT_EQ(Count(drawn, "menu"), 0) << static_cast<int>(alone);
        EXPECT_EQ(Count(drawn, "panel"), 0) << static_cast<int>(alone);
    }
}

TEST_F(SceneTest, EachSceneUpdatesOnlyItsOwnScreen)
{
    // The clock runs in the game scene only.
    for (SceneId scene : {SceneId::StartMenu, SceneId::Settings, SceneId::HighScores, SceneId::Help}) {
        currentScene = scene;
        helpReturnScene = settingsReturnScene = scene == SceneId::Help ? SceneId::StartMenu : scene;
        UpdateScene(0.5f);
        EXPECT_FLOAT_EQ(clockSeconds, 0) << static_cast<int>(scene);
    }
    currentScene = SceneId::Game;
    gamePhase = GamePhase::Idle;
    UpdateScene(0.5f);
    EXPECT_FLOAT_EQ(clockSeconds, 0.5f);

    // A press anywhere closes the high-score table and the help picture;
    // the settings panel closes only by its buttons.
    struct Case {
        SceneId scene;
        SceneId after;
    };
    for (const Case& c : {Case{SceneId::HighScores, SceneId::StartMenu}, Case{SceneId::Help, SceneId::StartMenu},
                          Case{SceneId::Settings, SceneId::Settings}}) {
        currentScene = c.scene;
        helpReturnScene = settingsReturnScene = SceneId::StartMenu;
        Mouse(5, 5, true);
        UpdateScene(0.01f);
        Mouse(5, 5, false);
        UpdateScene(0.01f);
        EXPECT_EQ(currentScene, c.after) << static_cast<int>(c.scene);
    }
}

TEST_F(SceneTest, LosingTheFocusSilencesTheGameUntilItComesBack)
{
    SoundBank::play(startMenuMusic, true);
    ASSERT_TRUE(menuMusicStream->playing);
    ASSERT_FALSE(gameMusicStream->playing);

    FocusLostFunc();
    EXPECT_FALSE(menuMusicStream->playing);
    FocusLostFunc();  // a second loss must not forget what played
    FocusGainFunc();
    EXPECT_TRUE(menuMusicStream->playing);
    EXPECT_TRUE(menuMusicStream->repeat) << "the music goes on looping";
    EXPECT_FALSE(gameMusicStream->playing) << "what was quiet stays quiet";

    // A gain with nothing lost starts nothing that has stopped.
    SoundBank::stop(startMenuMusic);
    FocusGainFunc();
    EXPECT_FALSE(menuMusicStream->playing);
}

}  // namespace
