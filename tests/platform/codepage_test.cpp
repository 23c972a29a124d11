// Conversion between the system code page and UTF-16, as the text code uses it.
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"

namespace {

TEST(CodePageUtf16, GbkRoundTrip)
{
    struct Case {
        std::string gbk;
        std::u16string utf16;
    };
    // clang-format off
    const Case cases[] = {
        {"", u""},
        {"Tavorine 5000", u"Tavorine 5000"},
        {"Zelk\xD0\xA1\xD3\xCE\xCF\xB7" "9", u"Zelk小游戏9"},
        {"\xD5\xC5\xC8\xFD_\xC0\xEE\xCB\xC4", u"张三_李四"},
        {"\xA1\xA3\xA3\xA1", u"。！"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(CodePageToUtf16(c.gbk, "GBK"), c.utf16) << c.gbk;
        EXPECT_EQ(Utf16ToCodePage(c.utf16, "GBK"), c.gbk) << c.gbk;
    }
}

TEST(CodePageUtf16, BrokenTextIsMarkedNotRefused)
{
    // clang-format off
    EXPECT_EQ(CodePageToUtf16("a\xD5", "GBK"), u"a\uFFFD");               // cut off
    EXPECT_EQ(CodePageToUtf16("\xFF" "b", "GBK"), u"\uFFFD" "b");          // not GBK
    EXPECT_EQ(Utf16ToCodePage(u"a\u00E9\U0001F600b", "GBK"), "a\xA8\xA6?" "b") << "é is in GBK, the emoji not";
    const char16_t lone[] = {u'x', 0xD800, u'y', 0};
    // clang-format on
    EXPECT_EQ(Utf16ToCodePage(lone, "GBK"), "x?y");
}

// A code page the system does not know (a typing slip in the settings) is
// converted as the default one, GBK, in which the game's own texts are: no
// conversion fails, and names recorded before still read right.
TEST(CodePageUtf16, AnUnknownCodePageConvertsAsTheFallback)
{
    const std::string zelk = "Zelk\xD0\xA1\xD3\xCE\xCF\xB7";  // Zelk小游戏 in GBK
    for (const char* unknown : {"GBKX", "NO-SUCH-CODEPAGE"}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(UsableCodePage(unknown), "GBK");
        EXPECT_EQ(CodePageToUtf16(zelk, unknown), u"Zelk小游戏");
        EXPECT_EQ(Utf16ToCodePage(u"Zelk小游戏", unknown), zelk);
        EXPECT_EQ(CodePageToUtf8(zelk, unknown), "Zelk小游戏");
        EXPECT_EQ(CodePagePrefix(zelk + zelk, 7, unknown), 6u) << "cut before the split 小";
    }
    EXPECT_EQ(UsableCodePage(""), "GBK");
    EXPECT_EQ(UsableCodePage("CP1252"), "CP1252");
    EXPECT_EQ(UsableCodePage("UTF-8"), "UTF-8");
    EXPECT_EQ(CodePageToUtf16("caf\xE9", "CP1252"), u"café");
}

}  // namespace
