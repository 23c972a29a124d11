// The high-score table in memory: the entries a game starts with and the
// place test of a final score.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>

#include "scores/score_table.h"

namespace {

// Converts in one iconv call. Failures come back as bracketed text rather than an exception, so a
// comparison with the expected name fails and prints the reason.
std::string GbkToUtf8(const std::string& gbk)
{
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "<no converter>";
    std::string in = gbk;
    // Four output bytes per input byte are ample: ASCII stays one byte and a two-byte GBK
    // character normally becomes three in UTF-8.
    std::string out(in.size() * 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t left = in.size(), room = out.size();
    const size_t result = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1)) return "<not GBK>";
    // iconv lowers room by the bytes it writes. The 11 GBK bytes of "Zelk小游戏9" give a 44-byte
    // buffer, 30 are left over, and the result is cut to 14.
    out.resize(out.size() - room);
    return out;
}

TEST(ScoreTable, StartsWithTheTenDefaultEntriesInTheSystemCodePage)
{
    const int32_t scores[] = {5000, 2000, 1500, 1200, 1000, 800, 500, 200, 100, 50};
    // The null entry selects the local table that fillDefaults fills, so both go through the same
    // checks.
    const ScoreTable* const tables[] = {&scoreTable, nullptr};
    for (const ScoreTable* table : tables) {
        ScoreTable filled;
        // Start from a wrong count and a name without a terminator, so that fillDefaults has to
        // overwrite both.
        filled.count = 3;
        std::memset(filled.entries[9].name, 'x', sizeof filled.entries[9].name);
        filled.fillDefaults();
        const ScoreTable& t = table ? *table : filled;
        SCOPED_TRACE(table ? "the game's table" : "fillDefaults");
        ASSERT_EQ(t.count, 10);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(t.entries[i].score, scores[i]) << i;
            EXPECT_EQ(GbkToUtf8(t.entries[i].name), "Zelk小游戏" + std::to_string(9 - i)) << i;
            // The rest of each buffer is zero.
            const size_t length = std::strlen(t.entries[i].name);
            for (size_t k = length; k < sizeof t.entries[i].name; ++k) EXPECT_EQ(t.entries[i].name[k], 0) << i;
        }
    }
}

struct PlaceCase {
    int count;
    int32_t tenth;
    int32_t score;
    bool qualifies;
};

TEST(ScoreTable, PlaceTest)
{
    const PlaceCase cases[] = {
        {0, 0, 0, true},      {9, 0, 0, true},       {9, 900, -5, true}, {10, 200, 200, false}, {10, 200, 202, true},
        {10, 200, 201, true}, {10, 200, 199, false}, {10, 50, 0, false}, {10, -3, -2, true},    {10, -3, -3, false},
    };
    for (const PlaceCase& c : cases) {
        ScoreTable t;
        // Scores fall by 10 per place and end exactly at tenth: ten entries with 200 run from 290
        // down to 200.
        for (int i = 0; i < c.count; ++i) t.set(i, "p", c.tenth + 10 * (c.count - 1 - i));
        t.count = c.count;
        EXPECT_EQ(t.qualifies(c.score), c.qualifies)
            << c.count << " entries, last " << c.tenth << ", score " << c.score;
    }
}

// Names are cut to whole characters within 20 bytes.
TEST(ScoreTable, SetKeepsWholeCharactersWithinTwentyBytes)
{
    const std::string han = "\xD0\xA1";  // one two-byte character
    std::string elevenHan, aThenTenHan = "a";
    for (int i = 0; i < 11; ++i) elevenHan += han;
    for (int i = 0; i < 10; ++i) aThenTenHan += han;
    // The last byte counts show the cut: 22 bytes of pairs keep 20, but "a" plus ten pairs is 21
    // bytes, where a cut at 20 would split the tenth pair, so 19 remain.
    const struct {
        std::string name;
        std::string kept;
    } cases[] = {
        {"short", "short"},
        {std::string(25, 'n'), std::string(20, 'n')},
        {elevenHan, elevenHan.substr(0, 20)},
        {aThenTenHan, aThenTenHan.substr(0, 19)},
        {"", ""},
    };
    ScoreTable t;
    for (const auto& c : cases) {
        // Old non-zero bytes reveal a missing terminator, even for the empty name.
        std::memset(t.entries[4].name, 'z', sizeof t.entries[4].name);
        t.set(4, c.name.c_str(), 7);
        EXPECT_EQ(std::string(t.entries[4].name), c.kept) << c.name.size() << " bytes";
        EXPECT_EQ(t.entries[4].name[20], 0);
        EXPECT_EQ(t.entries[4].score, 7);
    }
    // Places outside the table are left alone.
    ScoreTable before = t;
    // -1 and 10 are the nearest indexes outside the ten places.
    t.set(-1, "x", 1);
    t.set(10, "x", 1);
    EXPECT_EQ(std::memcmp(&before, &t, sizeof t), 0);
}

}  // namespace
