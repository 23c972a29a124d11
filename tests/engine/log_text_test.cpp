// Log lines may quote damaged files; what reaches the log or a terminal is
// text, never raw control bytes.
#include "engine/log_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/hge.h"

namespace {

// Tests the escaping at two levels: a table of raw and expected strings goes straight through
// EscapeForLog, then one formatted line goes through System_Log, where an observer collects what
// the engine really emits.
TEST(LogText, ControlBytesAndBrokenTextAreEscaped)
{
    // D0 A1 happens to be valid UTF-8 and stays, while the lone D3 is escaped. C2 9B is valid too,
    // but encodes a C1 control, so both bytes are escaped.
    const struct {
        std::string raw, logged;
    } cases[] = {
        {"plain text, tab\there", "plain text, tab\there"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
        {"line\nfeed\rreturn", "line\\x0Afeed\\x0Dreturn"},
        {"\xe5\xb0\x8f\xe6\xb8\xb8\xe6\x88\x8f", "\xe5\xb0\x8f\xe6\xb8\xb8\xe6\x88\x8f"},
        {"gbk \xd0\xa1\xd3", "gbk \xd0\xa1\\xD3"},
        {"\xff\xfe bad", "\\xFF\\xFE bad"},
        {"c1 \xc2\x9b"
         "2J",
         "c1 \\xC2\\x9B2J"},
        {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7F"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeForLog(c.raw), c.logged) << c.logged;
}

TEST(LogText, TheEngineLogsEscapedLines)
{
    HGE* hge = hgeCreate(HGE_VERSION);
    std::vector<std::string> lines;
    hgetest::SetLogObserver([&](const std::string& l) { lines.push_back(l); });
    hge->System_Log("name '%s'", "\x1b[31mred\xff");
    // The observer refers to the local vector, so it is removed before Release can log anything
    // more.
    hgetest::SetLogObserver({});
    hge->Release();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "name '\\x1B[31mred\\xFF'");
}

}  // namespace
