/*
 * Checks the message that StartupProblem builds from the game folder, the settings, the settings
 * path and the engine's pack error. Each test makes a scratch folder with chosen data folders and
 * passes the rest through Problem. Together they fix the order in which causes are reported:
 * missing folders, then an unreadable settings file, then the picture pack, with an empty string
 * when nothing is wrong.
 */
#include "shell/startup_problem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/settings.h"

namespace {

// A game folder with the data folders named.
class StartupProblemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/startup_problem.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = std::string(name) + "/";
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
    void Make(std::initializer_list<const char*> names)
    {
        for (const char* n : names) mkdir((folder + n).c_str(), 0755);
    }
    std::string Problem(const Settings& settings, const std::string& packError = "")
    {
        // The settings file is never created in the folder. Default settings still give no
        // problem, so the outcome follows settings.problem and not the file's presence.
        return StartupProblem(folder, settings, folder + "tavorine.conf", packError);
    }
    std::string folder;
};

TEST_F(StartupProblemTest, NothingWrongIsNoProblem)
{
    Make({"res", "script", "sound", "image"});
    EXPECT_EQ(Problem(Settings{}), "");
}

TEST_F(StartupProblemTest, MissingDataFoldersAreNamedFirst)
{
    // All three causes are present at once: res and sound are absent, the settings are unreadable
    // and the pack failed. Only the folders may lead the message.
    Make({"script", "image"});
    Settings unreadable;
    unreadable.problem = "Permission denied";
    std::string text = Problem(unreadable, "Resource pack x not attached: wrong password");
    EXPECT_NE(text.find("data folders are missing"), std::string::npos) << text;
    EXPECT_NE(text.find("\n    " + folder + "res\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n    " + folder + "sound\n"), std::string::npos) << text;
    EXPECT_EQ(text.find(folder + "script"), std::string::npos) << "folders that are there are not named";
}

TEST_F(StartupProblemTest, AnUnreadableSettingsFileComesBeforeThePack)
{
    Make({"res", "script", "sound", "image"});
    Settings unreadable;
    unreadable.problem = "Permission denied";
    std::string text = Problem(unreadable, "Resource pack x not attached: no password given");
    // rfind with position 0 can match only at the very start, so this is a starts-with check.
    EXPECT_EQ(text.rfind("Tavorine can't start: its settings file can't be read (Permission denied):", 0), 0u) << text;
    EXPECT_NE(text.find("\n    " + folder + "tavorine.conf\n"), std::string::npos) << text;
    EXPECT_NE(text.find("chmod a+r"), std::string::npos) << text;
}

TEST_F(StartupProblemTest, PackProblemsNameThePackAndForAPasswordTheSettings)
{
    Make({"res", "script", "sound", "image"});
    const std::string pack = folder + "image.dat";
    // The reason is what follows "not attached: " in the engine's text; a text without that form
    // is quoted whole, and the pack is still named as image.dat in the game folder. Only the
    // password case sends the player to the settings file.
    struct Case {
        std::string engine;
        std::string reason;
        bool namesSettings;
    } cases[] = {
        {"Resource pack " + pack + " not attached: wrong password", "wrong password", true},
        {"Resource pack " + pack + " not attached: No such file or directory", "No such file or directory", false},
        {"something else went wrong", "something else went wrong", false},
    };
    for (const Case& c : cases) {
        std::string text = Problem(Settings{}, c.engine);
        EXPECT_EQ(text.rfind("Tavorine can't start: its picture pack can't be opened (" + c.reason + "):", 0), 0u)
            << text;
        EXPECT_NE(text.find("\n    " + pack + "\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("tavorine.conf") != std::string::npos, c.namesSettings) << text;
        // Walks the message line by line, taking the end of the text as the end of a last line
        // without a newline. Indented paths are exempt from the limit, since their length depends
        // on the folder.
        for (size_t start = 0, end; start < text.size(); start = end + 1) {
            end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (line.rfind("    /", 0) != 0) {
                EXPECT_LE(line.size(), 90u) << "a message box does not wrap: " << line;
            }
        }
    }
}

}  // namespace
