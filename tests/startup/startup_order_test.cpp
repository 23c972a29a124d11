// The start-up order as the game really goes through it: the entry point run
// on the built game's data, with every file opened and the window's opening
// recorded in one timeline.
//
// The game looks for its data beside its executable, so this program is
// built into a folder of its own (startup-game/ in the tests' build folder)
// and lays the built game folder out there before the run: everything
// linked, except a start-up script and a score file of the test's own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "board/board.h"
#include "engine/hge.h"
#include "platform/user_files.h"
#include "scores/score_table.h"
#include "screens/scene.h"
#include "shell/shell.h"
#include "support/scratch_files.h"
#include "support/test_paths.h"
#include "toolkit/animation.h"

namespace {

namespace fs = std::filesystem;

// Not the game's own values: what the window and the log show came from
// this script, which must run after the fixed states and before the window.
constexpr const char* kStartupScript =
    "setAppSize(640, 480)\n"
    "setAppLog('startup-order.log')\n";
constexpr const char* kWindowLine = "window 640x480";

// Lays the built game folder out beside this program. False, with the
// missing item named, when the game folder is not built.
::testing::AssertionResult LayOutGameFolder(const std::string& game, const std::string& here)
{
    const char* const items[] = {"image.dat", "tavorine.conf", "res", "script", "sound", "image"};
    for (const char* item : items)
        if (!fs::exists(game + "/" + item))
            return ::testing::AssertionFailure() << game << "/" << item << " is missing: build the game first";
    for (const char* item : items) {
        fs::remove_all(here + item);  // a link from an earlier run, not what it points to
        if (std::string(item) != "script") fs::create_symlink(game + "/" + item, here + item);
    }
    fs::create_directory(here + "script");
    for (const fs::directory_entry& e : fs::directory_iterator(game + "/script")) {
        const std::string name = e.path().filename().string();
        if (name != "hge.luac" && name != "score") fs::create_symlink(e.path(), here + "script/" + name);
    }
    WriteFileBytes(here + "script/hge.luac", kStartupScript);
    WriteFileBytes(here + "script/score", "numplayer 1\nname Ordered\nscore 4321\n");
    for (const char* log : {"tavorine.log", "tavorine.log.old", "startup-order.log", "startup-order.log.old"})
        fs::remove(here + log);
    return ::testing::AssertionSuccess();
}

bool IsPicture(const std::string& file) { return file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0; }

bool IsSound(const std::string& file) { return file.compare(0, 6, "sound/") == 0; }

TEST(StartupOrder, TheGameLoadsEachPartOnceAndInItsOrder)
{
    const std::string here = GameFolder();
    ASSERT_TRUE(LayOutGameFolder(test_paths::kGameDir, here));
    const std::string drive = ::testing::TempDir() + "startup_order_drive." + std::to_string(getpid());
    WriteFileBytes(drive, "1 quit\n");
    ASSERT_EQ(setenv("TAVORINE_DRIVE", drive.c_str(), 1), 0);
    ASSERT_EQ(setenv("TAVORINE_FAST", "1", 1), 0);

    std::vector<std::string> timeline;
    // Shown once, when anything of this test fails.
    struct ShowOnFailure {
        const std::vector<std::string>& timeline;
        ~ShowOnFailure()
        {
            if (!::testing::Test::HasFailure()) return;
            std::cout << "The timeline:\n";
            for (const std::string& entry : timeline) std::cout << "  " << entry << "\n";
        }
    } show{timeline};
    // Files below the game folder, by their names there; the window's
    // opening by its size.
    hgetest::SetFileObserver([&](const std::string& path) {
        if (path.compare(0, here.size(), here) == 0) timeline.push_back(path.substr(here.size()));
    });
    hgetest::SetLogObserver([&](const std::string& line) {
        const size_t screen = line.find(", screen ");
        if (line.compare(0, 9, "Renderer:") == 0 && screen != std::string::npos)
            timeline.push_back("window " + line.substr(screen + 9));
    });
    const int exitCode = RunGame();
    hgetest::SetFileObserver({});
    hgetest::SetLogObserver({});
    std::remove(drive.c_str());
    ASSERT_EQ(exitCode, 0);

    ASSERT_FALSE(timeline.empty());

    // Every sound of the game folder is opened once, one after the other.
    std::multiset<std::string> sounds, soundsOnDisk;
    for (const std::string& entry : timeline)
        if (IsSound(entry)) sounds.insert(entry);
    for (const fs::directory_entry& e : fs::directory_iterator(here + "sound"))
        soundsOnDisk.insert("sound/" + e.path().filename().string());
    EXPECT_FALSE(soundsOnDisk.empty());
    EXPECT_EQ(sounds, soundsOnDisk);

    // Then, pictures aside and the sounds as one step: exactly this, in
    // this order. The settings hold the pack's password; the pack is
    // attached before the start-up script runs, and the script sets the
    // window before it opens; then each part's resource script and layout
    // script, once.
    std::vector<std::string> steps;
    for (const std::string& entry : timeline) {
        if (IsPicture(entry)) continue;
        const std::string step = IsSound(entry) ? "sound/" : entry;
        if (step == "sound/" && !steps.empty() && steps.back() == step) continue;
        steps.push_back(step);
    }
    const std::vector<std::string> expected = {
        "tavorine.conf",
        "image.dat",
        "script/hge.luac",
        kWindowLine,
        "res/block.pak",  // ball pictures
        "res/game-back.pak",
        "script/game-back.luac",
        "sound/",
        "res/start.pak",
        "script/start.luac",
        "res/menu.pak",  // in-game menu
        "script/menu.luac",
        "res/set.pak",
        "script/set.luac",
        "script/game-time.luac",  // the clock
        "res/input.pak",          // name entry
        "script/input.luac",
        "res/top.pak",  // high scores
        "script/top.luac",
        "script/score",  // read by the high-score screen's layout
    };
    EXPECT_EQ(steps, expected);

    // The seven ball pictures come with the ball step, before the next
    // step begins, from the pack.
    const auto ballStep = std::find(timeline.begin(), timeline.end(), "res/block.pak");
    const auto next = std::find(timeline.begin(), timeline.end(), "res/game-back.pak");
    ASSERT_TRUE(ballStep < next);
    for (int color = 1; color <= 7; ++color) {
        const std::string picture = "image.dat/image/ball" + std::to_string(color) + ".png";
        EXPECT_NE(std::find(ballStep, next, picture), next) << picture;
    }

    // The start-up script's log won over the default, which was set first.
    EXPECT_NE(ReadFileBytes(here + "startup-order.log").find("Renderer:"), std::string::npos)
        << "the window's line is not in the log the start-up script named";
    EXPECT_EQ(ReadFileBytes(here + "tavorine.log").find("Renderer:"), std::string::npos)
        << "the window's line went to the default log";

    // The high-score screen read the score file.
    EXPECT_EQ(scoreTable.count, 1);
    EXPECT_STREQ(scoreTable.entries[0].name, "Ordered");
    EXPECT_EQ(scoreTable.entries[0].score, 4321);

    // After loading: the start menu with its music (started once the sounds
    // were there) and a first board whose three balls have their pictures.
    EXPECT_EQ(currentScene, SceneId::StartMenu);
    EXPECT_TRUE(startMenuMusic.stream);
    EXPECT_TRUE(startMenuMusic.playing) << "the start menu's music plays";
    EXPECT_FALSE(backMusic.playing);
    EXPECT_EQ(board.columns, 10);
    EXPECT_EQ(board.rows, 10);
    int balls = 0;
    for (const BoardCell& cell : board.cells) {
        if (cell.color == 0) continue;
        ++balls;
        ASSERT_NE(cell.animation, nullptr) << "a ball without a picture";
        EXPECT_EQ(cell.animation, BallAnimation(cell.color, BallState::Normal));
        EXPECT_NE(cell.animation->getTexture(), 0u);
    }
    EXPECT_EQ(balls, 3);
}

}  // namespace
