// Whole-file writes that never leave a half-written file, and small reads
// that turn away what is not a file.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/files.h"

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = ::testing::TempDir() + "filesXXXXXX";
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    int Entries() const
    {
        int n = 0;
        for (auto it = std::filesystem::directory_iterator(dir); it != std::filesystem::directory_iterator(); ++it) ++n;
        return n;
    }
    std::string dir;
};

TEST_F(FilesTest, ReplaceWritesANewFileAndReplacesAnOldOne)
{
    std::string why;
    ASSERT_TRUE(ReplaceFile(Path("a.tvr"), std::string("one\0two", 7), why)) << why;
    EXPECT_EQ(Read(Path("a.tvr")), std::string("one\0two", 7));
    ASSERT_EQ(chmod(Path("a.tvr").c_str(), 0640), 0);
    ASSERT_TRUE(ReplaceFile(Path("a.tvr"), "three", why)) << why;
    EXPECT_EQ(Read(Path("a.tvr")), "three");
    struct stat info;
    ASSERT_EQ(stat(Path("a.tvr").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the old file's permissions are kept";
    EXPECT_EQ(Entries(), 1) << "nothing is left beside the file";
}

// A link stays a link; the file it points to gets the new bytes.
TEST_F(FilesTest, ReplaceThroughALinkKeepsTheLink)
{
    std::string why;
    ASSERT_TRUE(ReplaceFile(Path("real.tvr"), "old", why));
    ASSERT_EQ(symlink("real.tvr", Path("link.tvr").c_str()), 0);
    ASSERT_TRUE(ReplaceFile(Path("link.tvr"), "new", why)) << why;
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.tvr")));
    EXPECT_EQ(Read(Path("real.tvr")), "new");
    EXPECT_EQ(Entries(), 2);
}

// A failure says why and leaves what was there, with nothing beside it.
TEST_F(FilesTest, FailedReplaceLeavesTheOldFileAlone)
{
    std::string why;
    ASSERT_EQ(mkdir(Path("folder.tvr").c_str(), 0755), 0);
    EXPECT_FALSE(ReplaceFile(Path("folder.tvr"), "bytes", why));
    EXPECT_EQ(why, "Is a directory");
    EXPECT_TRUE(std::filesystem::is_directory(Path("folder.tvr")));
    EXPECT_EQ(Entries(), 1);

    EXPECT_FALSE(ReplaceFile(Path("missing/a.tvr"), "bytes", why));
    EXPECT_EQ(why, "No such file or directory");
    EXPECT_FALSE(ReplaceFile("", "bytes", why));
}

TEST_F(FilesTest, ReadSmallFileTakesOnlyRegularFilesUpToTheLimit)
{
    std::string bytes, why;
    std::string path = Path("f");
    std::ofstream(path, std::ios::binary) << "12345";
    EXPECT_EQ(ReadSmallFile(path, 5, bytes, why), ReadStatus::Read);
    EXPECT_EQ(bytes, "12345");
    EXPECT_EQ(ReadSmallFile(path, 4, bytes, why), ReadStatus::TooLarge);
    EXPECT_EQ(why, "It is larger than 4 bytes");

    std::ofstream(Path("empty"), std::ios::binary);
    EXPECT_EQ(ReadSmallFile(Path("empty"), 4, bytes, why), ReadStatus::Read);
    EXPECT_EQ(bytes, "");

    EXPECT_EQ(ReadSmallFile(dir, 100, bytes, why), ReadStatus::NotAFile);
    EXPECT_EQ(why, "It is a folder");
    EXPECT_EQ(ReadSmallFile(Path("gone"), 100, bytes, why), ReadStatus::CannotOpen);
    EXPECT_EQ(why, "No such file or directory");

    // A pipe nobody writes to is turned away at once instead of waited on.
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0644), 0);
    EXPECT_EQ(ReadSmallFile(Path("pipe"), 100, bytes, why), ReadStatus::NotAFile);
    EXPECT_EQ(why, "It is not a regular file");
}

// What a player may leave where the game expects a small file is turned
// away at once, without reading it: a device without end, a pipe, a sparse
// file that claims a terabyte.
TEST_F(FilesTest, ReadSmallFileRefusesWhatCannotBeASmallFileAtOnce)
{
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0644), 0);
    std::ofstream(Path("sparse"), std::ios::binary) << "x";
    ASSERT_EQ(truncate(Path("sparse").c_str(), 1ll << 40), 0);
    const struct {
        std::string path;
        ReadStatus status;
        const char* why;
    } cases[] = {
        {"/dev/zero", ReadStatus::NotAFile, "It is not a regular file"},
        {Path("pipe"), ReadStatus::NotAFile, "It is not a regular file"},
        {Path("sparse"), ReadStatus::TooLarge, "It is larger than 1 MB"},
    };
    for (const auto& c : cases) {
        std::string bytes = "left over", why;
        EXPECT_EQ(ReadSmallFile(c.path, 1 << 20, bytes, why), c.status) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
        EXPECT_EQ(bytes, "") << c.path;
    }
}

int FailingSync(int)
{
    errno = EIO;
    return -1;
}

// The new file is flushed to the disk before it replaces the old one; a
// flush that fails leaves the old file and nothing beside it.
TEST_F(FilesTest, AFailedFlushKeepsTheOldFile)
{
    std::string why;
    ASSERT_TRUE(ReplaceFile(Path("a.tvr"), "old", why)) << why;
    const FileSyncCall sync = SetFileSyncCall(&FailingSync);
    const bool replaced = ReplaceFile(Path("a.tvr"), "new", why);
    SetFileSyncCall(sync);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(why, "Input/output error");
    EXPECT_EQ(Read(Path("a.tvr")), "old");
    EXPECT_EQ(Entries(), 1);
}

// A lock is another process's turn until it is let go; a missing folder
// gives no lock and says why.
TEST_F(FilesTest, ALockKeepsOtherProcessesWaitingUntilReleased)
{
    std::string why;
    {
        const FileLock first(dir, why);
        ASSERT_TRUE(first.held()) << why;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::string childWhy;
            const FileLock second(dir, childWhy);
            _exit(second.busy() && !second.held() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the second lock was had while the first was held";
    }
    const FileLock again(dir, why);
    EXPECT_TRUE(again.held()) << why;

    const FileLock missing(Path("none"), why);
    EXPECT_FALSE(missing.held());
    EXPECT_FALSE(missing.busy());
    EXPECT_EQ(why, "No such file or directory");
}

}  // namespace
