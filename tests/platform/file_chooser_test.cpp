// The default extension a chosen name gets, and the answers queued ahead of
// the file dialog.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/modal.h"
#include "platform/file_chooser.h"

namespace {

struct ExtensionCase {
    const char* path;
    const char* saved;  // what a save writes to
};

class SaveExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(SaveExtension, AddsTvrToANameWithoutAnExtension)
{
    EXPECT_EQ(WithDefaultExtension(GetParam().path, "tvr", FileDialogMode::Save), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(Names, SaveExtension,
                         ::testing::Values(ExtensionCase{"/home/p/game", "/home/p/game.tvr"},
                                           ExtensionCase{"/home/p/game.tvr", "/home/p/game.tvr"},
                                           ExtensionCase{"/home/p/game.sav", "/home/p/game.sav"},
                                           ExtensionCase{"/home/p/game.", "/home/p/game.tvr"},
                                           ExtensionCase{"/home/p/.hidden", "/home/p/.hidden.tvr"},
                                           ExtensionCase{"/home/p.d/game", "/home/p.d/game.tvr"},
                                           ExtensionCase{"relative", "relative.tvr"},
                                           ExtensionCase{"/home/p/", "/home/p/"}));

// Opening: a bare name that is no file is taken with the extension when that
// is one; a file that is there is taken as it is.
TEST(OpenExtension, FallsBackToTheNameWithTheExtension)
{
    std::string dir = ::testing::TempDir() + "openextXXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    std::ofstream(dir + "/saved.tvr") << "x";
    std::ofstream(dir + "/plain") << "x";
    EXPECT_EQ(WithDefaultExtension(dir + "/saved", "tvr", FileDialogMode::Open), dir + "/saved.tvr");
    EXPECT_EQ(WithDefaultExtension(dir + "/plain", "tvr", FileDialogMode::Open), dir + "/plain");
    EXPECT_EQ(WithDefaultExtension(dir + "/nothing", "tvr", FileDialogMode::Open), dir + "/nothing");
    std::filesystem::remove_all(dir);
}

// Queued answers stand in for the dialog one at a time; without one and
// without a display there is no dialog, and the path is left alone.
TEST(ChooseFile, TakesQueuedAnswersInTurn)
{
    engine::ClearFileAnswers();
    FileDialogSetup setup;
    setup.filterName = "Tavorine(*.tvr)";
    setup.filterPattern = "*.tvr";
    setup.defaultExtension = "tvr";
    engine::QueueFileAnswer({engine::FileAnswer::Kind::Path, "/tmp/first"});
    engine::QueueFileAnswer({engine::FileAnswer::Kind::Cancel, ""});

    std::string name = "/tmp/earlier.tvr";
    EXPECT_TRUE(ChooseFile(setup, FileDialogMode::Save, name));
    EXPECT_EQ(name, "/tmp/first.tvr");
    EXPECT_FALSE(ChooseFile(setup, FileDialogMode::Save, name));
    EXPECT_EQ(name, "/tmp/first.tvr");
    EXPECT_FALSE(ChooseFile(setup, FileDialogMode::Open, name));
    EXPECT_EQ(name, "/tmp/first.tvr");
}

}  // namespace
