/*
 * Feeds script text to ParseDriveScript and checks the commands or the error that come back,
 * without starting an engine. A good script gives commands in script order, each with its frame,
 * its line counted from 1 and its arguments, and an empty error. A bad one gives no commands, the
 * number of the line at fault and a message that quotes it. IsAfterFrameCommand is checked along
 * the way, since it parts the commands that act before their frame from those that act after it.
 */
#include "engine/drive_script.h"

#include <gtest/gtest.h>

namespace {

using Kind = DriveCommand::Kind;

TEST(DriveScript, ReadsEveryCommandWithItsFrameAndLine)
{
    DriveScript s = ParseDriveScript(
        "# warm up\n"
        "\n"
        "0 mouse 120 -4.5\n"
        "  3 down\r\n"
        "3 up\n"
        "7 key 13 down\n"
        "7 key 255 up\n"
        "8 text hello  world\n"
        "8 text 中文\n"
        "9 shot out/frame.png\n"
        "9 dump state.json\n"
        "12 quit\n");
    ASSERT_EQ(s.error, "");
    // An ASSERT, since the indexing below would run past the end of a shorter list. Twelve lines
    // less the comment and the blank one make ten.
    ASSERT_EQ(s.commands.size(), 10u);

    const DriveCommand& mouse = s.commands[0];
    EXPECT_EQ(mouse.kind, Kind::Mouse);
    EXPECT_EQ(mouse.line, 3);
    EXPECT_EQ(mouse.frame, 0);
    EXPECT_FLOAT_EQ(mouse.x, 120);
    EXPECT_FLOAT_EQ(mouse.y, -4.5f);

    EXPECT_EQ(s.commands[1].kind, Kind::Down);
    EXPECT_EQ(s.commands[1].frame, 3);
    EXPECT_EQ(s.commands[1].line, 4);
    EXPECT_EQ(s.commands[2].kind, Kind::Up);

    EXPECT_EQ(s.commands[3].kind, Kind::Key);
    EXPECT_EQ(s.commands[3].key, 13);
    EXPECT_TRUE(s.commands[3].keyDown);
    EXPECT_EQ(s.commands[4].key, 255);
    EXPECT_FALSE(s.commands[4].keyDown);

    // Text keeps its inner spaces; only the one separating blank goes.
    EXPECT_EQ(s.commands[5].kind, Kind::Text);
    EXPECT_EQ(s.commands[5].text, "hello  world");
    EXPECT_EQ(s.commands[6].text, "中文");

    EXPECT_EQ(s.commands[7].kind, Kind::Shot);
    EXPECT_EQ(s.commands[7].text, "out/frame.png");
    EXPECT_EQ(s.commands[8].kind, Kind::Dump);
    EXPECT_EQ(s.commands[8].text, "state.json");
    EXPECT_EQ(s.commands[9].kind, Kind::Quit);
    EXPECT_EQ(s.commands[9].frame, 12);
    EXPECT_EQ(s.commands[9].line, 12);
}

// "desktop" hands the game to the desktop's own input after its frame.
TEST(DriveScript, DesktopIsAnAfterFrameCommandWithoutArguments)
{
    const DriveScript s = ParseDriveScript("3 desktop\n");
    ASSERT_TRUE(s.error.empty()) << s.error;
    ASSERT_EQ(s.commands.size(), 1u);
    EXPECT_EQ(s.commands[0].kind, DriveCommand::Kind::Desktop);
    EXPECT_EQ(s.commands[0].frame, 3);
    EXPECT_TRUE(IsAfterFrameCommand(s.commands[0]));
    EXPECT_FALSE(ParseDriveScript("3 desktop now\n").error.empty()) << "no arguments";
}

TEST(DriveScript, ComposeAndClipTakeTheRestOfTheLineEvenWhenEmpty)
{
    // Both words may stand without text here, whereas a bare "text" is an error in the table
    // below.
    DriveScript s = ParseDriveScript(
        "0 compose wang xiao\n"
        "1 compose\n"
        "2 clip  两个 空格\n"
        "3 clip\n");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.commands.size(), 4u);
    EXPECT_EQ(s.commands[0].kind, Kind::Compose);
    EXPECT_EQ(s.commands[0].text, "wang xiao");
    EXPECT_EQ(s.commands[1].kind, Kind::Compose);
    EXPECT_EQ(s.commands[1].text, "") << "an empty composition ends it";
    EXPECT_EQ(s.commands[2].kind, Kind::Clip);
    // The first blank after "clip" only separates; the second belongs to the text.
    EXPECT_EQ(s.commands[2].text, " 两个 空格");
    EXPECT_EQ(s.commands[3].text, "");
    for (const DriveCommand& c : s.commands) EXPECT_FALSE(IsAfterFrameCommand(c));
}

// A path is the rest of the line, spaces and all; "cancel" cancels.
TEST(DriveScript, ChooseAnswersWithAPathOrCancels)
{
    DriveScript s = ParseDriveScript(
        "4 choose /tmp/my games/first\n"
        "5 choose cancel\n"
        "5 choose cancelled.tvr\n");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.commands.size(), 3u);
    EXPECT_EQ(s.commands[0].kind, Kind::Choose);
    EXPECT_EQ(s.commands[0].frame, 4);
    EXPECT_EQ(s.commands[0].text, "/tmp/my games/first");
    EXPECT_FALSE(s.commands[0].cancel);
    EXPECT_EQ(s.commands[1].kind, Kind::Choose);
    EXPECT_TRUE(s.commands[1].cancel);
    // A path that merely begins with "cancel" is still a path.
    EXPECT_EQ(s.commands[2].text, "cancelled.tvr");
    EXPECT_FALSE(s.commands[2].cancel);
    EXPECT_FALSE(IsAfterFrameCommand(s.commands[0])) << "an answer must be there before the frame asks";
}

TEST(DriveScript, CloseIsTheCloseButtonAfterTheFrame)
{
    DriveScript s = ParseDriveScript("4 close\n");
    ASSERT_TRUE(s.error.empty()) << s.error;
    ASSERT_EQ(s.commands.size(), 1u);
    EXPECT_EQ(s.commands[0].kind, DriveCommand::Kind::Close);
    EXPECT_TRUE(IsAfterFrameCommand(s.commands[0]));
    EXPECT_FALSE(ParseDriveScript("4 close now\n").error.empty());
}

// Lines up to the limit are read; a longer one stops the script, quoting
// only its start.
TEST(DriveScript, LinesLongerThanTheLimitAreRefused)
{
    // "0 text " takes 7 characters, so this fills the line to exactly kDriveLineLimit, its newline
    // not counted. The extra "y" further down goes over by one.
    const std::string text = std::string(kDriveLineLimit - 7, 'y');
    DriveScript fits = ParseDriveScript("0 text " + text + "\n");
    ASSERT_TRUE(fits.error.empty()) << fits.error.substr(0, 100);
    EXPECT_EQ(fits.commands[0].text, text);
    DriveScript over = ParseDriveScript("0 quit\n0 text " + text + "y\n");
    EXPECT_TRUE(over.commands.empty());
    EXPECT_EQ(over.errorLine, 2);
    // The line alone is over 4096 characters, so a message this short cannot hold all of it.
    EXPECT_LT(over.error.size(), 200u);
    EXPECT_NE(over.error.find("more than 4096"), std::string::npos) << over.error;
}

TEST(DriveScript, EmptyScriptHasNoCommands)
{
    DriveScript s = ParseDriveScript("# nothing to do\n\n   \n");
    EXPECT_EQ(s.error, "");
    EXPECT_TRUE(s.commands.empty());
}

TEST(DriveScript, OnlyShotDumpWaitAndQuitActAfterTheFrame)
{
    // Five input commands come first, then the four that act after the frame, matching the five
    // false and four true below.
    DriveScript s = ParseDriveScript(
        "0 mouse 1 1\n0 down\n0 up\n0 key 9 down\n0 text a\n"
        "0 shot a.png\n0 dump a.json\n0 wait 1500\n0 quit\n");
    ASSERT_EQ(s.error, "");
    std::vector<bool> after;
    for (const DriveCommand& c : s.commands) after.push_back(IsAfterFrameCommand(c));
    EXPECT_EQ(after, (std::vector<bool>{false, false, false, false, false, true, true, true, true}));
    EXPECT_EQ(s.commands[7].kind, DriveCommand::Kind::Wait);
    // wait keeps its milliseconds in x, the field where mouse has its first number.
    EXPECT_EQ(s.commands[7].x, 1500);
}

// One row of the error table: the script, the line that must be blamed, counted from 1, and the
// reason.
struct BadLine {
    const char* script;
    int line;
    const char* reason;  // part of the message
};

class DriveScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(DriveScriptErrors, StopAtTheLineAndSayWhy)
{
    const BadLine& c = GetParam();
    DriveScript s = ParseDriveScript(c.script);
    EXPECT_TRUE(s.commands.empty()) << "a bad script must run nothing";
    EXPECT_EQ(s.errorLine, c.line);
    EXPECT_NE(s.error.find("line " + std::to_string(c.line) + ":"), std::string::npos) << s.error;
    EXPECT_NE(s.error.find(c.reason), std::string::npos) << s.error;

    // The message quotes the offending line as written.
    std::string text = c.script;
    for (int i = 1; i < c.line; ++i) text.erase(0, text.find('\n') + 1);
    text = text.substr(0, text.find('\n'));
    // Rows with broken UTF-8 must be quoted byte for byte as well, so the parser's message can
    // hold raw bytes.
    EXPECT_NE(s.error.find("\"" + text + "\""), std::string::npos) << s.error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DriveScriptErrors,
    ::testing::Values(
        BadLine{"0 jump", 1, "unknown command \"jump\""}, BadLine{"0 Quit", 1, "unknown command"},
        BadLine{"0", 1, "missing command"}, BadLine{"x quit", 1, "bad frame number"},
        BadLine{"-1 quit", 1, "bad frame number"}, BadLine{"1.5 quit", 1, "bad frame number"},
        BadLine{"12345678901 quit", 1, "bad frame number"}, BadLine{"5 quit\n3 quit", 2, "frame 3 comes after frame 5"},
        BadLine{"0 mouse 1", 1, "missing arguments"}, BadLine{"0 mouse 1 2 3", 1, "extra arguments"},
        BadLine{"0 mouse a 2", 1, "two numbers"}, BadLine{"0 mouse 1 inf", 1, "two numbers"},
        BadLine{"0 down now", 1, "extra arguments"}, BadLine{"0 up 1", 1, "extra arguments"},
        BadLine{"0 quit please", 1, "extra arguments"}, BadLine{"0 wait", 1, "missing arguments"},
        BadLine{"0 wait -1", 1, "0 to 60000 milliseconds"}, BadLine{"0 wait 60001", 1, "0 to 60000 milliseconds"},
        BadLine{"0 wait soon", 1, "0 to 60000 milliseconds"}, BadLine{"0 key 13", 1, "missing arguments"},
        BadLine{"0 key 13 down up", 1, "extra arguments"}, BadLine{"0 key 0 down", 1, "from 1 to 255"},
        BadLine{"0 key 256 down", 1, "from 1 to 255"}, BadLine{"0 key A down", 1, "from 1 to 255"},
        BadLine{"0 key 13 pressed", 1, "\"down\" or \"up\""}, BadLine{"0 shot", 1, "missing arguments"},
        BadLine{"0 shot a.png b.png", 1, "extra arguments"}, BadLine{"0 dump", 1, "missing arguments"},
        BadLine{"0 text", 1, "needs the text"}, BadLine{"0 choose", 1, "choose needs a path or \"cancel\""},
        BadLine{"0 text \xff\xfe", 1, "not valid UTF-8"}, BadLine{"0 text \xe4\xb8", 1, "not valid UTF-8"},
        BadLine{"0 compose \xff", 1, "compose is not valid UTF-8"},
        BadLine{"0 clip \xc3", 1, "clip is not valid UTF-8"},
        BadLine{"# header\n\n0 down\n1 mous 3 4\n2 quit", 4, "unknown command \"mous\""}));

}  // namespace
