// The volumes remembered between runs: the file's text, and the file itself
// in the player's config folder, written whole.
#include "screens/remembered_volumes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

TEST(RememberedVolumes, TextRoundTripsAndHoldsValuesInRange)
{
    for (bool on : {true, false}) {
        Volumes v;
        v.effects = 0.25f;
        v.music = 0.8f;
        v.showNextBalls = on;
        Volumes back;
        back.showNextBalls = !on;
        ASSERT_TRUE(ParseVolumes(FormatVolumes(v), back));
        EXPECT_FLOAT_EQ(back.effects, 0.25f);
        EXPECT_FLOAT_EQ(back.music, 0.8f);
        EXPECT_EQ(back.showNextBalls, on);
    }

    // Read over the defaults but for the volumes, as a load does. The first
    // text is the whole file of a game from before the switch was kept.
    struct Case {
        const char* text;
        bool any;
        float effects, music;
        bool next;
    } cases[] = {
        {"# Tavorine's sound volumes, 0 (silent) to 1 (full), as the settings panel\n"
         "# left them.\neffects = 0.25\nmusic = 0.8\n",
         true, 0.25f, 0.8f, false},
        {"effects = 2\nmusic = -1\n", true, 1, 0, false},
        {"# nothing\n\nvolume = 0.5\n", false, 0.5f, 0.5f, false},
        {"effects = loud\nmusic=0.3\n", true, 0.5f, 0.3f, false},
        {"effects = nan\nmusic = inf\n", false, 0.5f, 0.5f, false},
        {"  music =0  \r\n", true, 0.5f, 0, false},
        {"show_next = 1\n", true, 0.5f, 0.5f, true},
        {"effects = 0.1\nshow_next=1\r\nmusic = 0.2\n", true, 0.1f, 0.2f, true},
        {"show_next = 0\n", true, 0.5f, 0.5f, false},
        {"show_next = yes\nmusic = 0.3\n", true, 0.5f, 0.3f, false},
        {"show_next = 2\n", false, 0.5f, 0.5f, false},
        {"show_next = 1x\n", false, 0.5f, 0.5f, false},
        {"show_next =\n", false, 0.5f, 0.5f, false},
        {"show_next_balls = 1\n", false, 0.5f, 0.5f, false},
    };
    for (const Case& c : cases) {
        Volumes got;
        got.effects = got.music = 0.5f;
        EXPECT_EQ(ParseVolumes(c.text, got), c.any) << c.text;
        EXPECT_FLOAT_EQ(got.effects, c.effects) << c.text;
        EXPECT_FLOAT_EQ(got.music, c.music) << c.text;
        EXPECT_EQ(got.showNextBalls, c.next) << c.text;
    }
}

TEST(RememberedVolumes, SavedInTheConfigFolderAndReadBack)
{
    char name[] = "/tmp/volumes.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string dir = name;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);

    Volumes none;
    EXPECT_FALSE(LoadRememberedVolumes(none)) << "no file yet";
    EXPECT_FLOAT_EQ(none.effects, 1);
    Volumes v;
    v.effects = 0.125f;
    v.music = 0;
    v.showNextBalls = true;
    std::string why;
    ASSERT_TRUE(SaveRememberedVolumes(v, why)) << why;
    EXPECT_EQ(VolumesPath(), dir + "/tavorine/volumes.conf");
    Volumes back;
    ASSERT_TRUE(LoadRememberedVolumes(back));
    EXPECT_FLOAT_EQ(back.effects, 0.125f);
    EXPECT_FLOAT_EQ(back.music, 0);
    EXPECT_TRUE(back.showNextBalls);
    // Nothing but the file is left in the folder (no temporary beside it).
    EXPECT_EQ(std::system(("test $(ls -A '" + dir + "/tavorine' | wc -l) = 1").c_str()), 0);

    // Turned off again, the file replaced says so.
    v.showNextBalls = false;
    ASSERT_TRUE(SaveRememberedVolumes(v, why)) << why;
    back.showNextBalls = true;
    ASSERT_TRUE(LoadRememberedVolumes(back));
    EXPECT_FALSE(back.showNextBalls);

    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
