// The navigator: every outcome a screen reports, from the scene and phase of
// the moment, and where it leads (scene, phase, pause, music), the return
// points of help, settings and the pause included.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "overlays_fixture.h"
#include "screens/game_over.h"
#include "screens/navigator.h"

namespace {

// A place the game can be in. As a route's start, paused means the pause is entered through the
// navigator; as its end, it is compared with menuOpen.
struct Place {
    SceneId scene;
    GamePhase phase;
    bool paused;
};

// All three parts count, so a route that reaches the right scene and phase but leaves menuOpen set
// still fails.
bool operator==(const Place& a, const Place& b)
{
    return a.scene == b.scene && a.phase == b.phase && a.paused == b.paused;
}

// googletest prints a Place through this when a comparison fails. The enums appear as their
// numbers.
std::ostream& operator<<(std::ostream& os, const Place& p)
{
    return os << "scene " << static_cast<int>(p.scene) << " phase " << static_cast<int>(p.phase)
              << (p.paused ? " paused" : "");
}

// The track a route must end with: Menu is startMenuMusic, Game is backMusic. With Unchanged
// neither may be playing.
enum class Music { Unchanged, Menu, Game };

// One row of the table: the outcomes are reported in order from `from`, and only the place and
// music after the last one are checked. The name becomes the end of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct Route {
    std::string name;
    Place from;
    std::vector<Outcome> outcomes;
    Place to;
    Music music;
};

// Without this googletest would describe the parameter by its raw bytes.
std::ostream& operator<<(std::ostream& os, const Route& r) { return os << r.name; }

constexpr SceneId kMenu = SceneId::StartMenu;
constexpr SceneId kGame = SceneId::Game;

class NavigatorRoute : public OverlayTest, public ::testing::WithParamInterface<Route> {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        // The game-over panel's pictures are not needed to enter it.
        gameOverLoaded = true;
    }
    // Both flags are globals that outlive the test, and a route that ends in a lost game sets
    // gameOverActive, so they are cleared for the next one.
    void TearDown() override
    {
        gameOverLoaded = false;
        gameOverActive = false;
        OverlayTest::TearDown();
    }
};

TEST_P(NavigatorRoute, LeadsWhereTheScreensExpect)
{
    const Route& r = GetParam();
    currentScene = r.from.scene;
    gamePhase = r.from.phase;
    if (r.from.paused) {
        // Paused from a resting game: the pause remembers Idle.
        gamePhase = GamePhase::Idle;
        // Going through the navigator sets menuOpen and the phase to return to along with
        // MenuOpen; assigning gamePhase alone would set neither. The phase is put to Idle first,
        // because the row's own phase is already MenuOpen.
        Navigate(Outcome::PauseToggled);
        ASSERT_EQ(gamePhase, r.from.phase);
    }
    // A change of music must both stop one track and start the other. For NewGameFromTheMenu
    // startMenuMusic is on and backMusic off here, and the checks below want the reverse.
    startMenuMusic.playing = r.music == Music::Game;
    backMusic.playing = r.music == Music::Menu;
    // Each outcome starts from what the one before left. HelpInsideSettingsKeepsBothReturns goes
    // from Idle to SettingsOpen, then to help, and closing help must lead back to SettingsOpen and
    // not to Idle.
    for (Outcome o : r.outcomes) Navigate(o);

    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((Place{currentScene, gamePhase, menuOpen}), r.to);
    switch (r.music) {
    case Music::Unchanged:
        EXPECT_FALSE(startMenuMusic.playing);
        EXPECT_FALSE(backMusic.playing);
        break;
    case Music::Menu:
        EXPECT_TRUE(startMenuMusic.playing);
        EXPECT_FALSE(backMusic.playing);
        break;
    case Music::Game:
        EXPECT_FALSE(startMenuMusic.playing);
        EXPECT_TRUE(backMusic.playing);
        break;
    }
}

using O = Outcome;
using P = GamePhase;

// Music::Menu and Music::Game start with the other track playing; a route
// that leaves the music alone starts with none.
INSTANTIATE_TEST_SUITE_P(
    Navigator, NavigatorRoute,
    ::testing::Values(
        Route{"NewGameFromTheMenu",
              {kMenu, P::GameOver, false},
              {O::NewGameStarted},
              {kGame, P::Idle, false},
              Music::Game},
        Route{"NewGameEndsAPause",
              {kGame, P::MenuOpen, true},
              {O::GameLeft, O::NewGameStarted},
              {kGame, P::Idle, false},
              Music::Game},
        Route{"LoadedRestingGame",
              {kMenu, P::Moving, false},
              {O::SavedGameLoaded},
              {kGame, P::Idle, false},
              Music::Unchanged},
        Route{"LoadedFlightEndsAPause",
              {kGame, P::MenuOpen, true},
              {O::SavedFlightLoaded},
              {kGame, P::Moving, false},
              Music::Unchanged},
        Route{"LeavingKeepsThePhase", {kGame, P::Moving, false}, {O::GameLeft}, {kMenu, P::Moving, false}, Music::Menu},
        Route{"HelpFromTheMenuAndBack",
              {kMenu, P::Idle, false},
              {O::HelpOpened},
              {SceneId::Help, P::Idle, false},
              Music::Unchanged},
        Route{"HelpClosesToTheMenu",
              {kMenu, P::Idle, false},
              {O::HelpOpened, O::HelpClosed},
              {kMenu, P::Idle, false},
              Music::Unchanged},
        Route{
            "HelpInAFlight", {kGame, P::Moving, false}, {O::HelpOpened}, {kGame, P::HelpOpen, false}, Music::Unchanged},
        Route{"HelpReturnsToTheFlight",
              {kGame, P::Moving, false},
              {O::HelpOpened, O::HelpClosed},
              {kGame, P::Moving, false},
              Music::Unchanged},
        Route{"SettingsFromTheMenu",
              {kMenu, P::Idle, false},
              {O::SettingsOpened},
              {SceneId::Settings, P::Idle, false},
              Music::Unchanged},
        Route{"SettingsInAGameAndBack",
              {kGame, P::Idle, false},
              {O::GameSettingsOpened, O::SettingsClosed},
              {kGame, P::Idle, false},
              Music::Unchanged},
        Route{"SettingsOverTheFinishedGame",
              {kGame, P::GameOver, false},
              {O::GameSettingsOpened},
              {kGame, P::SettingsOpen, false},
              Music::Unchanged},
        Route{"HelpInsideSettingsKeepsBothReturns",
              {kGame, P::Idle, false},
              {O::GameSettingsOpened, O::HelpOpened, O::HelpClosed},
              {kGame, P::SettingsOpen, false},
              Music::Unchanged},
        Route{"HighScoresAndBack",
              {kMenu, P::Idle, false},
              {O::HighScoresOpened},
              {SceneId::HighScores, P::Idle, false},
              Music::Unchanged},
        Route{"HighScoresClose",
              {kMenu, P::Idle, false},
              {O::HighScoresOpened, O::HighScoresClosed},
              {kMenu, P::Idle, false},
              Music::Unchanged},
        Route{"PauseInAFlight",
              {kGame, P::Moving, false},
              {O::PauseToggled},
              {kGame, P::MenuOpen, true},
              Music::Unchanged},
        Route{"ResumeGoesBackToTheFlight",
              {kGame, P::Moving, false},
              {O::PauseToggled, O::PauseToggled},
              {kGame, P::Moving, false},
              Music::Unchanged},
        Route{"HelpUnderThePause",
              {kGame, P::MenuOpen, true},
              {O::HelpOpened, O::HelpClosed},
              {kGame, P::MenuOpen, true},
              Music::Unchanged},
        Route{"NameEntryFromGameOver",
              {kGame, P::GameOver, false},
              {O::NameEntryOpened},
              {kGame, P::NameEntry, false},
              Music::Unchanged},
        Route{"FlightStarts", {kGame, P::Idle, false}, {O::FlightStarted}, {kGame, P::Moving, false}, Music::Unchanged},
        Route{"FlightLands", {kGame, P::Moving, false}, {O::FlightLanded}, {kGame, P::Idle, false}, Music::Unchanged},
        Route{"GameLost", {kGame, P::Moving, false}, {O::GameLost}, {kGame, P::GameOver, false}, Music::Unchanged}),
    [](const auto& info) { return info.param.name; });

// A panel closing onto a finished game gets its game-over panel ready again
// (it takes clicks again), whichever panel it was.
TEST_F(OverlayTest, ClosingAPanelOntoAFinishedGameEntersGameOverAgain)
{
    // This test runs on OverlayTest itself, so NavigatorRoute's SetUp and TearDown do not handle
    // the flags; they are set here and cleared at the end.
    gameOverLoaded = true;
    for (auto [open, close] : {std::pair{Outcome::HelpOpened, Outcome::HelpClosed},
                               std::pair{Outcome::GameSettingsOpened, Outcome::SettingsClosed}}) {
        // Scene and phase are set anew for both panels, so the second round does not depend on
        // where the first ended. The scene must be the game, since from the menu help opens as a
        // scene of its own.
        currentScene = SceneId::Game;
        gamePhase = GamePhase::GameOver;
        Navigate(open);
        // Cleared while the panel is open, so that finding it true below can only come from the
        // closing.
        gameOverActive = false;
        Navigate(close);
        EXPECT_EQ(gamePhase, GamePhase::GameOver);
        EXPECT_TRUE(gameOverActive);
    }
    // A game lost enters the panel at once.
    gameOverActive = false;
    // The game is lost out of a flight, as in the GameLost route, with gameOverActive cleared just
    // before so that only this outcome can set it.
    gamePhase = GamePhase::Moving;
    Navigate(Outcome::GameLost);
    EXPECT_TRUE(gameOverActive);
    gameOverActive = false;
    gameOverLoaded = false;
}

}  // namespace
