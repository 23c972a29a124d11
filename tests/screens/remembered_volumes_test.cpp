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
    Volumes v;
    v.effects = 0.25f;
    v.music = 0.8f;
    Volumes back;
    ASSERT_TRUE(ParseVolumes(FormatVolumes(v), back));
    EXPECT_FLOAT_EQ(back.effects, 0.25f);
    EXPECT_FLOAT_EQ(back.music, 0.8f);

    struct Case {
        const char* text;
        bool any;
        float effects, music;
    } cases[] = {
        {"effects = 2\nmusic = -1\n", true, 1, 0},
        {"# nothing\n\nvolume = 0.5\n", false, 0.5f, 0.5f},
        {"effects = loud\nmusic=0.3\n", true, 0.5f, 0.3f},
        {"effects = nan\nmusic = inf\n", false, 0.5f, 0.5f},
        {"  music =0  \r\n", true, 0.5f, 0},
    };
    for (const Case& c : cases) {
        Volumes got;
        got.effects = got.music = 0.5f;
        EXPECT_EQ(ParseVolumes(c.text, got), c.any) << c.text;
        EXPECT_FLOAT_EQ(got.effects, c.effects) << c.text;
        EXPECT_FLOAT_EQ(got.music, c.music) << c.text;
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
    std::string why;
    ASSERT_TRUE(SaveRememberedVolumes(v, why)) << why;
    EXPECT_EQ(VolumesPath(), dir + "/tavorine/volumes.conf");
    Volumes back;
    ASSERT_TRUE(LoadRememberedVolumes(back));
    EXPECT_FLOAT_EQ(back.effects, 0.125f);
    EXPECT_FLOAT_EQ(back.music, 0);
    // Nothing but the file is left in the folder (no temporary beside it).
    EXPECT_EQ(std::system(("test $(ls -A '" + dir + "/tavorine' | wc -l) = 1").c_str()), 0);

    if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
