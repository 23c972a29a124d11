// Paths below the game folder: each answer is the caller's own copy, so a
// second path does not overwrite the first, as the engine's buffer would.
#include <gtest/gtest.h>

#include <string>

#include "platform/user_files.h"
#include "toolkit/app.h"

TEST(GamePath, GivesEachCallerItsOwnWholePath)
{
    hge = hgeCreate(HGE_VERSION);
    const std::string resources = GamePath("res/start.pak");
    const std::string layout = GamePath("script/start.luac");
    EXPECT_EQ(resources, GameFolder() + "res/start.pak");
    EXPECT_EQ(layout, GameFolder() + "script/start.luac");
    EXPECT_EQ(GamePath("/tmp/elsewhere.pak"), "/tmp/elsewhere.pak");
    EXPECT_EQ(GamePath(), GameFolder());
    hge->Release();
    hge = nullptr;

    // Tools run without an engine: the name is left as it is.
    EXPECT_EQ(GamePath("res/start.pak"), "res/start.pak");
    EXPECT_EQ(GamePath(), "");
}
