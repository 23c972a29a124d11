// The score file and the recording rules: reading (the defaults, damaged and
// hand-edited files), recording a name, and writing that never loses the old
// file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "board/board.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/user_files.h"
#include "scores/score_table.h"
#include "shell/dump.h"
#include "support/scratch_files.h"

namespace {

// "Zelk小游戏" in GBK, the default names' stem.
const std::string kZelk = "Zelk\xD0\xA1\xD3\xCE\xCF\xB7";
const std::string kZhang = "\xD5\xC5";  // 张
const std::string kSan = "\xC8\xFD";    // 三

struct Row {
    std::string name;  // GBK
    int32_t score;
};

std::vector<Row> Rows(const ScoreTable& t)
{
    std::vector<Row> rows;
    for (int i = 0; i < t.count; ++i) rows.push_back({t.entries[i].name, t.entries[i].score});
    return rows;
}

std::string Show(const std::vector<Row>& rows)
{
    std::string s;
    for (const Row& r : rows) s += "[" + CodePageToUtf8(r.name, "GBK") + " " + std::to_string(r.score) + "] ";
    return s;
}

::testing::AssertionResult SameRows(const std::vector<Row>& actual, const std::vector<Row>& expected)
{
    bool same = actual.size() == expected.size();
    for (size_t i = 0; same && i < actual.size(); ++i)
        same = actual[i].name == expected[i].name && actual[i].score == expected[i].score;
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "table " << Show(actual) << "\n expected " << Show(expected);
}

std::vector<Row> Defaults()
{
    const int32_t scores[] = {5000, 2000, 1500, 1200, 1000, 800, 500, 200, 100, 50};
    std::vector<Row> rows;
    for (int i = 0; i < 10; ++i) rows.push_back({kZelk + std::to_string(9 - i), scores[i]});
    return rows;
}

// A scratch folder holding the score file; the game's table, player name and
// score are put back afterwards.
class ScoreFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTable = scoreTable;
        std::memcpy(savedName, playerName, sizeof savedName);
        savedScore = board.score;
        dir = ::testing::TempDir() + "scoresXXXXXX";
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        path = dir + "/score";
    }
    void TearDown() override
    {
        chmod(dir.c_str(), 0755);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        scoreTable = savedTable;
        std::memcpy(playerName, savedName, sizeof savedName);
        SetBoardScore(savedScore);
    }

    void Load(const std::string& text)
    {
        WriteFileBytes(path, text);
        ReadScoreFile(path);
    }
    void Player(const std::string& name, int32_t score)
    {
        std::memset(playerName, 0, sizeof playerName);
        std::strncpy(playerName, name.c_str(), sizeof playerName - 1);
        SetBoardScore(score);
    }
    // Files in the folder other than the score file.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename() != "score") names.push_back(e.path().filename());
        return names;
    }

    std::string dir, path;
    ScoreTable savedTable;
    char savedName[ScoreTable::kNameSize];
    int32_t savedScore = 0;
};

// Records the board's score under playerName in the file at path.
bool Record(const std::string& path)
{
    std::string why;
    return WriteScoreFile(path, why);
}

// Runs body in a child process and answers its exit code; the table, the
// limits and the user id the child changes stay its own.
int InChild(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(ScoreFileTest, NoFileGivesTheTenDefaults)
{
    scoreTable.count = 0;
    ReadScoreFile(dir + "/missing");
    EXPECT_TRUE(SameRows(Rows(scoreTable), Defaults()));
    EXPECT_EQ(CodePageToUtf8(scoreTable.entries[0].name, "GBK"), "Zelk小游戏9");
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing")) << "reading does not create the file";
}

// The recording rules, each from a table that a file gives.
TEST_F(ScoreFileTest, RecordingCases)
{
    const std::string z = kZelk;
    std::vector<Row> newAt6 = Defaults();
    newAt6.insert(newAt6.begin() + 5, Row{"Ann", 800});
    newAt6.pop_back();
    std::vector<Row> movedUp = Defaults();
    movedUp.erase(movedUp.begin() + 7);
    movedUp.insert(movedUp.begin() + 3, Row{z + "2", 1200});

    struct Case {
        const char* what;
        std::string file;  // empty: no file, the defaults
        std::string name;
        int32_t score;
        std::vector<Row> expected;
    };
    // clang-format off
    const Case cases[] = {
        {"a new name with 800 lands at place 6 above the old 800; the 50 drops off", "", "Ann", 800, newAt6},
        {"an existing name with a higher score keeps it", "", z + "4", 700, Defaults()},
        {"an existing name with an equal score keeps it", "", z + "4", 800, Defaults()},
        {"an existing name with a lower score moves up below the nearest greater score", "", z + "2", 1200, movedUp},
        {"three entries: any score has a place, 0 included",
         "numplayer 3\nname A\nscore 900\nname B\nscore 40\nname C\nscore 7\n", "D", 0,
         {{"A", 900}, {"B", 40}, {"C", 7}, {"D", 0}}},
        {"an empty file holds no entries", "\n", "D", 5, {{"D", 5}}},
        {"a new score above every entry goes first", "numplayer 2\nname A\nscore 9\nname B\nscore 4\n", "C", 10,
         {{"C", 10}, {"A", 9}, {"B", 4}}},
        {"a new score ties above the entries with the same score",
         "numplayer 3\nname A\nscore 9\nname B\nscore 4\nname C\nscore 4\n", "D", 4,
         {{"A", 9}, {"D", 4}, {"B", 4}, {"C", 4}}},
        {"an improved score ties above its equals",
         "numplayer 4\nname A\nscore 9\nname B\nscore 6\nname C\nscore 6\nname D\nscore 1\n", "D", 6,
         {{"A", 9}, {"D", 6}, {"B", 6}, {"C", 6}}},
        {"an improved score can take the first place",
         "numplayer 3\nname A\nscore 9\nname B\nscore 6\nname C\nscore 1\n", "C", 20,
         {{"C", 20}, {"A", 9}, {"B", 6}}},
        {"an improved score that stays in place",
         "numplayer 3\nname A\nscore 9\nname B\nscore 6\nname C\nscore 1\n", "C", 5,
         {{"A", 9}, {"B", 6}, {"C", 5}}},
        {"the name is compared byte for byte", "numplayer 1\nname Ann\nscore 9\n", "ann", 3,
         {{"Ann", 9}, {"ann", 3}}},
        {"negative scores keep their order", "numplayer 2\nname A\nscore -1\nname B\nscore -9\n", "C", -5,
         {{"A", -1}, {"C", -5}, {"B", -9}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file.empty()) {
            // Recording reads the file afresh: none means the defaults.
            std::filesystem::remove(path);
            ReadScoreFile(dir + "/missing");
        } else
            Load(c.file);
        Player(c.name, c.score);
        ASSERT_TRUE(Record(path));
        EXPECT_TRUE(SameRows(Rows(scoreTable), c.expected));
        // What was written reads back to the same table.
        scoreTable.count = 0;
        ReadScoreFile(path);
        EXPECT_TRUE(SameRows(Rows(scoreTable), c.expected));
    }
}

TEST_F(ScoreFileTest, AFullTableWithoutAFreePlaceSkipsANewLowScore)
{
    ReadScoreFile(dir + "/missing");
    EXPECT_FALSE(scoreTable.qualifies(50)) << "equal to the tenth: no place";
    EXPECT_TRUE(scoreTable.qualifies(51));
    Player("Low", 49);
    InsertNewEntry();
    EXPECT_TRUE(SameRows(Rows(scoreTable), Defaults()));
}

TEST_F(ScoreFileTest, AKeptScoreStillRewritesTheFile)
{
    Load("numplayer   1\r\nname\tAnn\r\nscore 900 \r\n");
    Player("Ann", 100);
    ASSERT_TRUE(Record(path));
    EXPECT_EQ(ReadFileBytes(path), "numplayer 1\nname Ann\nscore 900\n");
}

TEST_F(ScoreFileTest, TheFileIsGbkTextInTheGameFormat)
{
    ReadScoreFile(dir + "/missing");
    Player(kZhang + kSan, 1300);
    ASSERT_TRUE(Record(path));
    std::string expected = "numplayer 10\n";
    std::vector<Row> rows = Defaults();
    rows.insert(rows.begin() + 3, Row{kZhang + kSan, 1300});
    rows.pop_back();
    for (const Row& r : rows) expected += "name " + r.name + "\nscore " + std::to_string(r.score) + "\n";
    EXPECT_EQ(ReadFileBytes(path), expected);
    EXPECT_NE(CodePageToUtf8(ReadFileBytes(path), "GBK").find("name 张三\nscore 1300\n"), std::string::npos);
    // Readable by anyone, like a file the game made with the usual mask.
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_TRUE(Leftovers().empty());
}

// Names with white space would split in the file: each white space character
// becomes "_", and the name reads back whole.
TEST_F(ScoreFileTest, BlanksInNamesBecomeUnderscores)
{
    const struct {
        std::string typed, stored;
    } cases[] = {
        {"Ann Lee", "Ann_Lee"},
        {" a\tb\r\nc ", "_a_b__c_"},
        {kZhang + " " + kSan, kZhang + "_" + kSan},
        {kZhang + "\xA1\xA1" + kSan, kZhang + "_" + kSan},  // a full-width space
        {"\xB0\xA1\xA1\xA2", "\xB0\xA1\xA1\xA2"},           // 啊、 holds the bytes A1 A1 across two characters
    };
    for (const auto& c : cases) {
        Load("numplayer 0\n");
        Player(c.typed, 10);
        ASSERT_TRUE(Record(path));
        ASSERT_EQ(scoreTable.count, 1);
        EXPECT_EQ(std::string(scoreTable.entries[0].name), c.stored) << CodePageToUtf8(c.typed, "GBK");
        ReadScoreFile(path);
        ASSERT_EQ(scoreTable.count, 1);
        EXPECT_EQ(std::string(scoreTable.entries[0].name), c.stored);
        EXPECT_EQ(scoreTable.entries[0].score, 10);
    }
    // The same name typed again finds its entry.
    Player("Ann Lee", 20);
    Load("numplayer 1\nname Ann_Lee\nscore 5\n");
    ASSERT_TRUE(Record(path));
    EXPECT_TRUE(SameRows(Rows(scoreTable), {{"Ann_Lee", 20}}));
}

// Hand-edited and damaged files load without running past the table or a
// name, to the entries they plainly hold.
TEST_F(ScoreFileTest, DamagedFilesLoadSafely)
{
    std::string fifty = "numplayer 50\n";
    std::vector<Row> firstTen;
    for (int i = 0; i < 12; ++i) {
        fifty += "name P" + std::to_string(i) + "\nscore " + std::to_string(1000 - i) + "\n";
        if (i < 10) firstTen.push_back({"P" + std::to_string(i), 1000 - i});
    }
    std::string forty, twenty;
    for (int i = 0; i < 20; ++i) forty += i % 2 ? kSan : kZhang;
    twenty = forty.substr(0, 20);
    const std::string longLatin(300000, 'L');

    struct Case {
        const char* what;
        std::string file;
        std::vector<Row> expected;
    };
    const Case cases[] = {
        {"numplayer 50 with 12 entries", fifty, firstTen},
        {"a negative count", "numplayer -4\nname A\nscore 1\n", {}},
        {"a count that is no number", "numplayer many\nname A\nscore 1\n", {}},
        {"no count at all", "numplayer", {}},
        {"a 40-byte Chinese name is cut to whole characters",
         "numplayer 2\nname " + forty + "\nscore 77\nname B\nscore 5\n",
         {{twenty, 77}, {"B", 5}}},
        {"an odd cut keeps whole characters",
         "numplayer 1\nname a" + forty + "\nscore 1\n",
         {{"a" + forty.substr(0, 18), 1}}},
        {"cut off inside a score line", "numplayer 3\nname A\nscore 10\nname B\nsco", {{"A", 10}, {"B", 0}}},
        {"cut off after a key", "numplayer 3\nname A\nscore 10\nname", {{"A", 10}}},
        {"cut off inside a number", "numplayer 2\nname A\nscore 1", {{"A", 1}}},
        {"a score that is no number reads as 0 and the next entry still reads",
         "numplayer 2\nname A\nscore lots\nname B\nscore 3\n",
         {{"A", 0}, {"B", 3}}},
        {"digits followed by letters", "numplayer 1x\nname A\nscore 12ab\n", {{"A", 12}}},
        {"numbers beyond 32 bits are held at the ends",
         "numplayer 2\nname A\nscore 99999999999\nname B\nscore -99999999999\n",
         {{"A", 2147483647}, {"B", -2147483647 - 1}}},
        {"any words as keys", "n 2 x A y 5 x B y 4", {{"A", 5}, {"B", 4}}},
        {"a huge name token", "numplayer 1\nname " + longLatin + "\nscore 8\n", {{std::string(20, 'L'), 8}}},
        {"a NUL byte inside a name", std::string("numplayer 1\nname A\0B\nscore 2\n", 29), {{"A", 2}}},
        {"a name that is nothing before a NUL byte is dropped; the next entry still reads",
         std::string("numplayer 2\nname \0B\nscore 2\nname C\nscore 1\n", 43),
         {{"C", 1}}},
        {"only white space", " \n\t\r\n", {}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadScoreFile(dir + "/missing");
        Load(c.file);
        EXPECT_TRUE(SameRows(Rows(scoreTable), c.expected));
        for (const ScoreEntry& e : scoreTable.entries) EXPECT_EQ(e.name[20], 0);
        // Unused places are empty, not left from the table before.
        for (int i = scoreTable.count; i < ScoreTable::kPlaces; ++i) {
            EXPECT_EQ(scoreTable.entries[i].name[0], 0) << i;
            EXPECT_EQ(scoreTable.entries[i].score, 0) << i;
        }
    }
}

TEST_F(ScoreFileTest, AFolderThatCannotBeWrittenKeepsFileAndTable)
{
    const std::string old = "numplayer 1\nname Old\nscore 3\n";
    WriteFileBytes(path, old);
    ReadScoreFile(path);
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    const int written = InChild([this] {
        // Root writes anywhere: become nobody to meet the folder's mode.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 3;
        const std::vector<Row> before = Rows(scoreTable);
        Player("New", 50);
        if (Record(path)) return 1;
        return SameRows(Rows(scoreTable), before) ? 0 : 2;
    });
    EXPECT_EQ(written, 0) << "1: the write succeeded, 2: the table changed, 3: no user to switch to";
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ScoreFileTest, AWriteThatFailsMidwayKeepsFileAndTable)
{
    // An old file the size of a short table; the new one adds an entry to it
    // and is longer than the file size the child may write.
    const std::string old = "numplayer 2\nname Old\nscore 3\nname Older\nscore 1\n";
    WriteFileBytes(path, old);
    ReadScoreFile(dir + "/missing");
    const int written = InChild([this] {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {32, 32};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
        const std::vector<Row> before = Rows(scoreTable);
        Player("New", 4000);
        if (Record(path)) return 1;
        return SameRows(Rows(scoreTable), before) ? 0 : 2;
    });
    EXPECT_EQ(written, 0) << "1: the write succeeded, 2: the table changed, 3: no file size limit";
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_TRUE(Leftovers().empty()) << "the partial file is removed";
}

TEST_F(ScoreFileTest, AMissingFolderKeepsTheTable)
{
    ReadScoreFile(dir + "/missing");
    Player("New", 4000);
    EXPECT_FALSE(Record(dir + "/no-such-folder/score"));
    EXPECT_TRUE(SameRows(Rows(scoreTable), Defaults()));
}

// What stands at the score path and is no score file reads as the ten
// defaults, at once and without reading it: a folder, a device without end,
// a pipe nobody writes to, a sparse file of a terabyte.
TEST_F(ScoreFileTest, WhatIsNoScoreFileReadsAsTheDefaults)
{
    ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir + "/zero").c_str()), 0);
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0644), 0);
    WriteFileBytes(dir + "/sparse", "numplayer 1\nname Big\nscore 1\n");
    ASSERT_EQ(truncate((dir + "/sparse").c_str(), 1ll << 40), 0);
    for (const char* name : {"folder", "zero", "pipe", "sparse"}) {
        SCOPED_TRACE(name);
        Load("numplayer 1\nname Before\nscore 1\n");
        ReadScoreFile(dir + "/" + name);
        EXPECT_TRUE(SameRows(Rows(scoreTable), Defaults()));
    }
}

// Recording onto a folder fails with the system's reason and leaves both
// the folder and the table as they were.
TEST_F(ScoreFileTest, AFolderAtTheScorePathIsNotReplaced)
{
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    ReadScoreFile(path);
    Player("New", 4000);
    std::string why;
    EXPECT_FALSE(WriteScoreFile(path, why));
    EXPECT_EQ(why, "Is a directory");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_TRUE(SameRows(Rows(scoreTable), Defaults()));

    EXPECT_FALSE(WriteScoreFile("", why)) << "no path: nothing is made in the current folder";
    EXPECT_FALSE(why.empty());
}

// A score file that is a link to a file elsewhere (kept in a synced folder,
// say) stays a link: the file it points to gets the new table.
TEST_F(ScoreFileTest, ALinkedScoreFileIsWrittenThroughTheLink)
{
    ASSERT_EQ(mkdir((dir + "/kept").c_str(), 0755), 0);
    const std::string real = dir + "/kept/score";
    WriteFileBytes(real, "numplayer 1\nname Old\nscore 3\n");
    ASSERT_EQ(symlink("kept/score", path.c_str()), 0);
    ReadScoreFile(path);
    Player("New", 40);
    ASSERT_TRUE(Record(path));
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadFileBytes(real), "numplayer 2\nname New\nscore 40\nname Old\nscore 3\n");
}

int FailingSync(int)
{
    errno = EIO;
    return -1;
}

// The new file must be on the disk before it takes the old one's place:
// when flushing it fails, the old file stays and the player hears why.
TEST_F(ScoreFileTest, AFailedFlushKeepsTheOldFile)
{
    const std::string old = "numplayer 1\nname Old\nscore 3\n";
    WriteFileBytes(path, old);
    ReadScoreFile(path);
    Player("New", 40);
    std::string why;
    const FileSyncCall sync = SetFileSyncCall(&FailingSync);
    const bool recorded = WriteScoreFile(path, why);
    SetFileSyncCall(sync);
    EXPECT_FALSE(recorded);
    EXPECT_EQ(why, "Input/output error");
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_TRUE(SameRows(Rows(scoreTable), {{"Old", 3}}));
    EXPECT_TRUE(Leftovers().empty());
}

// Games that read the table at start-up and record at the same moment each
// keep their entry: each takes its turn at the file and builds on what the
// others wrote.
TEST_F(ScoreFileTest, GamesRecordingAtOnceKeepEveryEntry)
{
    constexpr int kGames = 8;
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> games;
    for (int i = 0; i < kGames; ++i) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(gate[1]);
            ReadScoreFile(path);
            // Every game has read the table before any records.
            char go;
            if (read(gate[0], &go, 1) != 0) _exit(3);
            Player("P" + std::to_string(i), 10000 + i);
            _exit(Record(path) ? 0 : 1);
        }
        games.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);  // opens the gate for all at once
    for (pid_t pid : games) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ReadScoreFile(path);
    std::vector<Row> expected;
    for (int i = kGames - 1; i >= 0; --i) expected.push_back({"P" + std::to_string(i), 10000 + i});
    expected.push_back(Defaults()[0]);
    expected.push_back(Defaults()[1]);
    EXPECT_TRUE(SameRows(Rows(scoreTable), expected));
    EXPECT_TRUE(Leftovers().empty());
}

// Beside the game, in its script folder, where the game may write there;
// else the player's own data folder.
TEST_F(ScoreFileTest, TheFileLivesBesideTheGameOrWithThePlayer)
{
    const std::string p = ScoreFilePath();
    ASSERT_FALSE(p.empty());
    const std::string script = GameFolder() + "script";
    if (access(script.c_str(), W_OK) == 0) {
        EXPECT_EQ(p, script + "/score");
    } else {
        // The player's data folder, or its usual default when unset.
        const char* data = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        ASSERT_TRUE((data && *data) || home);
        const std::string base = data && *data ? data : std::string(home) + "/.local/share";
        EXPECT_EQ(p, base + "/tavorine/score");
    }
}

TEST_F(ScoreFileTest, TheStateDumpShowsNamesAsUtf8)
{
    Load("numplayer 3\nname " + kZhang + kSan + "\nscore 900\nname Zoe\nscore 40\nname " + kZelk + "\"\nscore 7\n");
    const std::string dump = DumpGameState();
    EXPECT_NE(dump.find("\"scores\": [[\"张三\", 900], [\"Zoe\", 40], [\"Zelk小游戏\\\"\", 7]]"), std::string::npos)
        << dump;
}

}  // namespace
