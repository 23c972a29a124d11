// The state dump is JSON that any reader takes, whatever the game's state
// holds: volumes that are not numbers, names with control characters or
// bytes that are not text.
#include "shell/dump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "audio/sound_bank.h"
#include "scores/score_table.h"

namespace {

TEST(JsonPieces, StringsAreAlwaysValid)
{
    const struct {
        std::string text, json;
    } cases[] = {
        {"plain", "\"plain\""},
        {"q\"b\\s", "\"q\\\"b\\\\s\""},
        {"tab\tnl\n\x1b[2J", "\"tab\\u0009nl\\u000a\\u001b[2J\""},
        {"\xe5\xb0\x8f\xe6\xb8\xb8\xe6\x88\x8f", "\"\xe5\xb0\x8f\xe6\xb8\xb8\xe6\x88\x8f\""},
        // Bytes that are not UTF-8 (a name that did not convert): escaped.
        {"\xb2\xe2\xca\xd4", "\"\\u00b2\\u00e2\\u00ca\\u00d4\""},
        {"cut \xe5\xb0", "\"cut \\u00e5\\u00b0\""},
        {std::string("nul\0in", 6), "\"nul\\u0000in\""},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

TEST(JsonPieces, NumbersThatAreNotNumbersAreNull)
{
    EXPECT_EQ(JsonNumber(0.75), "0.75");
    EXPECT_EQ(JsonNumber(-3), "-3");
    EXPECT_EQ(JsonNumber(std::nan("")), "null");
    EXPECT_EQ(JsonNumber(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(JsonNumber(-std::numeric_limits<double>::infinity()), "null");
}

// A stream whose volume reads as NaN, as a broken slider once left it.
class NanVolume : public audio::OutputStream {
public:
    void play() override {}
    void stop() override {}
    bool isPlaying() override { return false; }
    void setRepeat(bool) override {}
    bool getRepeat() override { return false; }
    void setVolume(float) override {}
    float getVolume() override { return std::nanf(""); }
    void setPosition(int) override {}
    int getPosition() override { return 0; }
    int getLength() override { return 1; }
};

TEST(StateDump, StaysValidJson)
{
    const ScoreTable saved = scoreTable;
    const audio::OutputStreamPtr savedButton = buttonSound.stream;
    scoreTable.count = 1;
    scoreTable.set(0, "a\"b\x01\xff", 5);
    buttonSound.stream = audio::OutputStreamPtr(new NanVolume);

    const std::string json = DumpGameState();
    EXPECT_NE(json.find("\"volumes\": {\"effects\": null"), std::string::npos) << json;
    EXPECT_EQ(json.find("nan"), std::string::npos) << json;
    EXPECT_NE(json.find("[\"a\\\"b\\u0001"), std::string::npos) << json;
    for (unsigned char c : json) EXPECT_TRUE(c >= 0x20 || c == '\n') << int(c);

    buttonSound.stream = savedButton;
    scoreTable = saved;
}

}  // namespace
