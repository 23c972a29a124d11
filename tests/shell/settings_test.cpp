/*
 * Checks how settings text becomes a Settings value, how LoadSettings reports a file it cannot
 * use, and how GBK text is converted to UTF-8. ParseSettings is tried on literal text,
 * LoadSettings on real paths. After a load, problem is empty on success and otherwise holds the
 * reason, while the values keep their defaults.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

TEST(SettingsTest, ReadsKeysIgnoringCommentsBlanksAndUnknownKeys)
{
    // The password line ends in \r\n and the homepage line has blanks at both ends but none around
    // its equals sign; none of that may end up in the values.
    Settings s = ParseSettings(
        "# pack and web page\n"
        "pack_password = Ab3dEf6hIj9lMn\r\n"
        "\n"
        "   homepage=https://example.org/tavorine  \n"
        "colour = blue\n"
        "not a setting line\n");
    EXPECT_EQ(s.packPassword, "Ab3dEf6hIj9lMn");
    EXPECT_EQ(s.homepage, "https://example.org/tavorine");
    EXPECT_EQ(s.codepage, "GBK") << "missing key keeps its default";
}

TEST(SettingsTest, ValueMayContainEqualsSignsAndLaterLinesWin)
{
    // Only the first equals sign splits a line, so the value a=b stays whole; the second codepage
    // line replaces BIG5.
    Settings s = ParseSettings("pack_password = a=b\ncodepage = BIG5\ncodepage = UTF-8\n");
    EXPECT_EQ(s.packPassword, "a=b");
    EXPECT_EQ(s.codepage, "UTF-8");
}

TEST(SettingsTest, MissingFileGivesDefaultsAndSaysWhy)
{
    Settings s = LoadSettings("/nonexistent/tavorine.conf");
    EXPECT_TRUE(s.packPassword.empty());
    EXPECT_TRUE(s.homepage.empty());
    EXPECT_EQ(s.codepage, "GBK");
    EXPECT_EQ(s.problem, "No such file or directory");
}

TEST(SettingsTest, ReadsAFile)
{
    std::string path = ::testing::TempDir() + "settings_test." + std::to_string(getpid()) + ".conf";
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before LoadSettings opens it.
    std::ofstream(path) << "homepage = https://tavorine.example/\n";
    Settings s = LoadSettings(path);
    EXPECT_EQ(s.homepage, "https://tavorine.example/");
    EXPECT_EQ(s.problem, "");
    std::remove(path.c_str());
}

// The file the game cannot read is named as unreadable, not taken for an
// empty one; what is no small file (a folder, a device without end, a pipe,
// a sparse file of a terabyte) is refused at once, without reading it.
TEST(SettingsTest, UnreadableFileSaysWhy)
{
    const std::string base = ::testing::TempDir() + "settings_test." + std::to_string(getpid());
    ASSERT_EQ(mkdir((base + ".d").c_str(), 0700), 0);
    // Nothing ever opens this pipe for writing, so an ordinary blocking open for reading would
    // hang the test instead of failing it.
    ASSERT_EQ(mkfifo((base + ".fifo").c_str(), 0600), 0);
    std::ofstream(base + ".sparse") << "homepage = x\n";
    // Extends the file to 2^40 bytes as a hole that needs next to no disk space. Its valid first
    // line would show up in homepage if any of it were parsed.
    ASSERT_EQ(truncate((base + ".sparse").c_str(), 1ll << 40), 0);
    const struct {
        std::string path;
        const char* problem;
    } cases[] = {
        {base + ".d", "It is a folder"},
        {"/dev/zero", "It is not a regular file"},
        {base + ".fifo", "It is not a regular file"},
        {base + ".sparse", "It is larger than 64 KB"},
    };
    for (const auto& c : cases) {
        const Settings s = LoadSettings(c.path);
        EXPECT_EQ(s.problem, c.problem) << c.path;
        EXPECT_EQ(s.homepage, "") << c.path;
    }
    rmdir((base + ".d").c_str());
    std::remove((base + ".fifo").c_str());
    std::remove((base + ".sparse").c_str());
}

#include "platform/codepage.h"

TEST(CodePageTest, ConvertsGbkToUtf8AndMarksBrokenBytes)
{
    struct Case {
        std::string gbk;
        std::string utf8;
    };
    // Each two-byte GBK character becomes three bytes of UTF-8. A byte that cannot be converted
    // becomes one U+FFFD (EF BF BD): the lone D6 gives one, FF FF gives two, and the text after
    // them is kept.
    const Case cases[] = {
        {"Tavorine", "Tavorine"},
        {"\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},  // 中文
        {"a\xD6", "a\xEF\xBF\xBD"},                        // cut-off character
        {"\xFF\xFFok",
         "\xEF\xBF\xBD\xEF\xBF\xBD"
         "ok"},  // not GBK at all
    };
    for (const Case& c : cases) EXPECT_EQ(CodePageToUtf8(c.gbk, "GBK"), c.utf8) << c.gbk;
}
