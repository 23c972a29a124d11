// The name the entry hands to the score table: one word, whole characters,
// at most 20 bytes, whatever the code page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scores/name_entry.h"
#include "scores/score_table.h"

namespace {

struct NameCase {
    const char* label;
    const char* codepage;
    std::string typed;     // in the code page
    std::string recorded;  // playerName
};

class PlayerNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(PlayerNameTest, IsOneWordCutAtACharacterBoundary)
{
    const NameCase& c = GetParam();
    std::memset(playerName, 'x', sizeof playerName);
    SetPlayerName(c.typed.c_str(), c.codepage);
    EXPECT_EQ(std::string(playerName), c.recorded);
    EXPECT_EQ(playerName[sizeof playerName - 1], '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlayerNameTest,
    ::testing::Values(NameCase{"Plain", "GBK", "Ming", "Ming"}, NameCase{"TabBlanks", "GBK", "ab    cd", "ab____cd"},
                      NameCase{"LeadingAndTrailing", "GBK", " a ", "_a_"},
                      // 王　明 with the ideographic space an input method types.
                      NameCase{"WideBlank", "GBK", "\xCD\xF5\xA1\xA1\xC3\xF7", "\xCD\xF5_\xC3\xF7"},
                      // Ten Chinese characters are exactly 20 bytes in GBK.
                      NameCase{"TenChineseFitGbk", "GBK",
                               "\xD2\xBB\xB6\xFE\xC8\xFD\xCB\xC4\xCE\xE5\xC1\xF9\xC6\xDF\xB0\xCB\xBE\xC5\xCA\xAE",
                               "\xD2\xBB\xB6\xFE\xC8\xFD\xCB\xC4\xCE\xE5\xC1\xF9\xC6\xDF\xB0\xCB\xBE\xC5\xCA\xAE"},
                      // In UTF-8 the same ten take 30 bytes: six whole ones fit.
                      NameCase{"CutAtACharacterUtf8", "UTF-8", "一二三四五六七八九十", "一二三四五六"},
                      NameCase{"MixedUtf8", "UTF-8", "abc王小明和他的", "abc王小明和他"},
                      NameCase{"Empty", "GBK", "", ""}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

}  // namespace
