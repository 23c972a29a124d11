// Where the files the game writes go: beside a game that runs from its own
// writable folder, else in the player's XDG folders, which follow the
// environment and its defaults and are made when missing.
#include "platform/user_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Sets (or with null unsets) an environment variable for the scope.
class Env {
public:
    Env(const char* name, const char* value) : name_(name)
    {
        // The old value is copied into old_ before the change, because setenv and unsetenv may
        // invalidate the pointer getenv returned.
        const char* old = std::getenv(name);
        // Tells a variable that was unset from one that was set but empty, so the destructor can
        // bring back either state.
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Env()
    {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_ = false;
};

class UserFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/user_files.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    static mode_t Mode(const std::string& path)
    {
        struct stat st;
        // A path that cannot be looked up gives 0, which fails a comparison with 0700 just as
        // wrong permissions do. The mask drops the file type bits.
        return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
    }
    std::string dir;
};

TEST_F(UserFilesTest, GameFolderIsTheTestProgramsOwn)
{
    // A program outside an installed bin/ folder runs from its own folder.
    char exe[4096];
    // readlink does not end the text with a zero, so the string below is built from the returned
    // length n.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    std::string folder(exe, size_t(n));
    // Keeps the last slash: /a/b/test becomes /a/b/. GameFolder returns that form too, so a file
    // name can be appended to it directly.
    folder.erase(folder.rfind('/') + 1);
    EXPECT_EQ(GameFolder(), folder);
}

TEST_F(UserFilesTest, PerUserFoldersFollowTheEnvironmentAndAreMade)
{
    struct Case {
        UserFileKind kind;
        const char* variable;
    } cases[] = {{UserFileKind::Data, "XDG_DATA_HOME"},
                 {UserFileKind::State, "XDG_STATE_HOME"},
                 {UserFileKind::Config, "XDG_CONFIG_HOME"}};
    for (const Case& c : cases) {
        // Neither the folder named after the variable nor deeper exists yet, so more than the last
        // level has to be made.
        const std::string base = dir + "/" + c.variable + "/deeper";
        Env env(c.variable, base.c_str());
        // A name whose folder is not in the game folder goes to the player.
        const std::string path = UserFilePath(c.kind, "no-such-folder/file.txt");
        EXPECT_EQ(path, base + "/tavorine/file.txt") << c.variable;
        EXPECT_EQ(Mode(base + "/tavorine"), 0700u) << "made, the player's own: " << c.variable;
        // Compares two truths: the folder is the XDG one exactly when the kind is Config. For Data
        // and State it must be a different one.
        EXPECT_EQ(UserFileFolder(c.kind) == base + "/tavorine/", c.kind == UserFileKind::Config)
            << "only the player's choices leave a writable game folder: " << c.variable;
    }
}

TEST_F(UserFilesTest, UnsetOrRelativeVariablesFallBackBelowHome)
{
    // Points HOME into the scratch folder, so the fallback folders are made there and not in the
    // real home of whoever runs the test.
    Env home("HOME", dir.c_str());
    struct Case {
        UserFileKind kind;
        const char* variable;
        const char* fallback;
    } cases[] = {{UserFileKind::Data, "XDG_DATA_HOME", "/.local/share/tavorine/"},
                 {UserFileKind::State, "XDG_STATE_HOME", "/.local/state/tavorine/"},
                 {UserFileKind::Config, "XDG_CONFIG_HOME", "/.config/tavorine/"}};
    for (const Case& c : cases) {
        // The cast gives the braced list a single element type; a bare nullptr beside string
        // literals would not compile. Unset, empty and relative values must all end in the same
        // fallback.
        for (const char* value : {static_cast<const char*>(nullptr), "", "relative/path"}) {
            Env env(c.variable, value);
            EXPECT_EQ(UserFilePath(c.kind, "nowhere/x"), dir + c.fallback + "x")
                << c.variable << "=" << (value ? value : "(unset)");
        }
    }
}

TEST_F(UserFilesTest, FilesStayBesideAWritableGameFolder)
{
    Env state("XDG_STATE_HOME", (dir + "/state").c_str());
    Env config("XDG_CONFIG_HOME", (dir + "/config").c_str());
    // The State and Data checks below hold only with a writable game folder, so the test stops
    // here if it is not.
    ASSERT_EQ(access(GameFolder().c_str(), W_OK), 0) << "the test program's folder is writable";
    EXPECT_EQ(UserFilePath(UserFileKind::State, "tavorine.log"), GameFolder() + "tavorine.log");
    EXPECT_EQ(UserFileFolder(UserFileKind::Data), GameFolder());
    EXPECT_EQ(UserFilePath(UserFileKind::Config, "volumes.conf"), dir + "/config/tavorine/volumes.conf");
}

TEST_F(UserFilesTest, NoFolderToBeHadGivesNoPath)
{
    // A regular file stands where a parent folder is needed, so making the folder fails even for
    // root, which removing write permission would not ensure.
    const std::string blocker = dir + "/file";
    ASSERT_EQ(system(("touch '" + blocker + "'").c_str()), 0);
    Env config("XDG_CONFIG_HOME", (blocker + "/below").c_str());
    EXPECT_EQ(UserFilePath(UserFileKind::Config, "volumes.conf"), "");
    EXPECT_EQ(UserFileFolder(UserFileKind::Config), "");
}

}  // namespace
