// After start-up the game checks that every screen got what makes it usable
// and names the files to look at when one did not.
#include "screens/usability_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "screens/game_over.h"
#include "screens/in_game_menu.h"
#include "screens/settings_screen.h"
#include "screens/start_menu.h"
#include "toolkit/animation.h"
#include "toolkit/app.h"

namespace {

// The global buttons that the fixture loads and clears. One that the checks require but that is
// absent here would stay without a picture and fail the test in which all screens pass.
std::vector<Button*> AllButtons()
{
    return {&startButton,          &continueButton, &setButton,      &helpButton,     &moreButton,
            &exitButton,           &topButton,      &menuMainButton, &menuBackButton, &menuHelpButton,
            &menuSettingsButton,   &menuSaveButton, &effectsKnob,    &musicKnob,      &settingsOkButton,
            &settingsCancelButton, &backButton};
}

// Starts each test from a usable state: a running engine, a visible picture on each listed button
// and for each ball, and a recorder for log lines. A test then takes single pictures away and
// looks at what the checks report.
class UsabilityCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hge = hgeCreate(HGE_VERSION);
        texture_ = hge->Texture_Create(30, 10);
        // Three frames of 10x10 side by side fill the 30x10 texture. The second animation has the
        // same frames but texture 0, so a button can own an animation and still have nothing to
        // draw.
        shown_ = std::make_unique<Animation>(texture_, 3, 1.0f, 0, 0, 10, 10);
        unshown_ = std::make_unique<Animation>(0, 3, 1.0f, 0, 0, 10, 10);
        for (Button* b : AllButtons()) b->load(shown_.get(), 3, 0, 0);
        // Covers ball states 0 to 3 for each color; colors count from 1.
        for (int state = 0; state < 4; ++state)
            for (int color = 1; color <= kBallColors; ++color)
                SetBallAnimation(color, static_cast<BallState>(state), shown_.get());
        hgetest::SetLogObserver([this](const std::string& line) { log.push_back(line); });
    }

    void TearDown() override
    {
        // The order matters. The observer captures this fixture, and the global buttons and ball
        // table were given raw pointers to its animations, so they are cleared before the
        // animations go. The texture is freed while the engine that made it still exists.
        hgetest::SetLogObserver({});
        for (Button* b : AllButtons()) b->load(nullptr, 0, 0, 0);
        for (int state = 0; state < 4; ++state)
            for (int color = 1; color <= kBallColors; ++color)
                SetBallAnimation(color, static_cast<BallState>(state), nullptr);
        shown_.reset();
        unshown_.reset();
        hge->Texture_Free(texture_);
        hge->Release();
        hge = nullptr;
    }

    // Keeps only the descriptions, so one comparison checks which problems were found and in what
    // order.
    std::vector<std::string> Whats(const std::vector<UsabilityProblem>& problems)
    {
        std::vector<std::string> whats;
        for (const UsabilityProblem& p : problems) whats.push_back(p.what);
        return whats;
    }

    std::unique_ptr<Animation> shown_, unshown_;
    HTEXTURE texture_ = 0;
    std::vector<std::string> log;
};

TEST_F(UsabilityCheckTest, ScreensWithTheirButtonsAndBallsPass)
{
    EXPECT_TRUE(CheckStartupScreens().empty());
    EXPECT_TRUE(CheckGameOverScreen().empty());
    // An empty list must not leave a line in the log.
    ReportUsabilityProblems({});
    EXPECT_TRUE(log.empty());
}

// A button that is not there, or has no picture, and balls without pictures
// are each named with the screen's files; nothing of the test's own folder
// holds them, so they read as missing.
TEST_F(UsabilityCheckTest, MissingOrInvisibleButtonsAndBallsAreNamed)
{
    // Covers both ways to be unusable: no animation at all, and one without a texture. One missing
    // ball picture is enough for the balls to be reported. backButton belongs to the game-over
    // check, so it adds nothing to the four start-up problems.
    exitButton.load(nullptr, 0, 0, 0);
    menuBackButton.load(unshown_.get(), 3, 0, 0);
    settingsCancelButton.load(nullptr, 0, 0, 0);
    SetBallAnimation(4, BallState::Select, nullptr);
    backButton.load(nullptr, 0, 0, 0);

    const std::vector<UsabilityProblem> problems = CheckStartupScreens();
    EXPECT_EQ(Whats(problems), (std::vector<std::string>{"the balls cannot be shown", "the start menu lacks buttons",
                                                         "the game's buttons are missing",
                                                         "the settings panel lacks its knobs or buttons"}));
    ASSERT_EQ(problems.size(), 4u);
    EXPECT_EQ(problems[0].files, (std::vector<std::string>{"res/block.pak (missing)"}));
    EXPECT_EQ(problems[1].files, (std::vector<std::string>{"res/start.pak (missing)", "script/start.luac (missing)"}));
    EXPECT_EQ(Whats(CheckGameOverScreen()), (std::vector<std::string>{"the game-over panel has no way back"}));

    // The message ends with the log's full path, which needs a log file name to be set; the name
    // is taken back once the message has been checked.
    hge->System_SetState(HGE_LOGFILE, "usability.log");
    const std::string message = UsabilityMessage(problems);
    // In the message the description starts with a capital and ends with a full stop, and each
    // file stands on its own indented line.
    EXPECT_NE(
        message.find("The start menu lacks buttons.\n    res/start.pak (missing)\n    script/start.luac (missing)\n"),
        std::string::npos)
        << message;
    // The hint may be broken across lines at any blank, so newlines are turned into blanks before
    // searching for it.
    std::string flat = message;
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    EXPECT_NE(flat.find("Escape closes a panel and quits from the start menu"), std::string::npos) << message;
    EXPECT_NE(message.find("The log has the details:\n" + std::string(hge->Resource_MakePath("usability.log"))),
              std::string::npos)
        << message;
    // A message box does not wrap: no line is long.
    size_t longest = 0, start = 0;
    // Lines that start with a slash are full paths and do not count, as their length depends on
    // where the program runs.
    for (size_t end = message.find('\n'); end != std::string::npos; start = end + 1, end = message.find('\n', start))
        if (message.compare(start, 1, "/") != 0) longest = std::max(longest, end - start);
    EXPECT_LE(longest, 64u) << message;
    hge->System_SetState(HGE_LOGFILE, static_cast<const char*>(nullptr));

    // Reported once each in the log; headless, no box waits for a click.
    ReportUsabilityProblems(problems);
    // The recorder has run since SetUp, so this also shows that the checks and UsabilityMessage
    // log nothing themselves. In the log the files are joined by commas on one line.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1],
              "Not usable: the start menu lacks buttons (res/start.pak (missing), script/start.luac (missing))");
}

}  // namespace
