/*
 * Feeds short strings to the script tokenizer and compares the type, text and line number of what
 * comes back. The parser holds one current token: getToken replaces it and the accessors read it,
 * so a read has to follow a getToken call. One helper drains a parser into a list for the table of
 * lexical rules, while the remaining tests step a parser by hand to check putting tokens back,
 * converting token text to values and reporting errors.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/script_parser.h"
#include "toolkit/toolkit_fixture.h"

namespace {

struct Tok {
    int type;
    std::string text;
    int line;
    // The line takes part in equality, so a token with the right text on the wrong line still
    // fails.
    bool operator==(const Tok& o) const { return type == o.type && text == o.text && line == o.line; }
};

// GoogleTest finds this operator through the type's namespace and uses it to print readable token
// lists when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Tok& t)
{
    return os << "{" << t.type << ", \"" << t.text << "\", line " << t.line << "}";
}

std::vector<Tok> Lex(const std::string& text)
{
    ScriptParser p("test", text.c_str());
    std::vector<Tok> out;
    while (p.getToken() != TokEnd) out.push_back({p.tokenType(), p.tokenText(), p.getLine()});
    out.push_back({TokEnd, p.tokenText(), p.getLine()});
    return out;
}

using ScriptParserTest = EngineTest;

}  // namespace

TEST_F(ScriptParserTest, LexicalRules)
{
    // Longer than the 127 characters a token keeps. The surplus is dropped, not returned as a
    // second token, so "tail" comes next in both over-long cases.
    const std::string longWord(200, 'x');
    // clang-format off
    struct Case {
        const char* what;
        std::string text;
        std::vector<Tok> tokens;
    } cases[] = {
        {"digits then hex letters split", "80FF00FF",
         {{TokWord, "80FF", 1}, {TokWord, "00FF", 1}, {TokEnd, "", 1}}},
        {"a number stays a number", "-12.5 7", {{TokNumber, "-12.5", 1}, {TokNumber, "7", 1}, {TokEnd, "", 1}}},
        {"hex letters end at a digit", "1e5", {{TokWord, "1e", 1}, {TokNumber, "5", 1}, {TokEnd, "", 1}}},
        {"a letter first reads whole", "FF00FF00 ffa0", {{TokWord, "FF00FF00", 1}, {TokWord, "ffa0", 1}, {TokEnd, "", 1}}},
        {"keyword prefix splits a name", "rectangle",
         {{TokRect, "rect", 1}, {TokWord, "angle", 1}, {TokEnd, "", 1}}},
        {"keywords are case-sensitive", "sprite Sprite RECT rect",
         {{TokSpriteParam, "sprite", 1}, {TokSprite, "Sprite", 1}, {TokRectValue, "RECT", 1}, {TokRect, "rect", 1}, {TokEnd, "", 1}}},
        {"longer keyword listed first wins", "ALPHABLEND ALPHA ALPHAADD",
         {{TokAlphaBlend, "ALPHABLEND", 1}, {TokAlpha, "ALPHA", 1}, {TokAlphaAdd, "ALPHAADD", 1}, {TokEnd, "", 1}}},
        {"booleans", "true truex False",
         {{TokTrue, "true", 1}, {TokTrue, "true", 1}, {TokWord, "x", 1}, {TokWord, "False", 1}, {TokEnd, "", 1}}},
        {"punctuation ends words", "a,b:c=d{e}f;g",
         {{TokWord, "a", 1}, {TokComma, ",", 1}, {TokWord, "b", 1}, {TokColon, ":", 1}, {TokWord, "c", 1},
          {TokEquals, "=", 1}, {TokWord, "d", 1}, {TokOpenBrace, "{", 1}, {TokWord, "e", 1},
          {TokCloseBrace, "}", 1}, {TokWord, "f;g", 1}, {TokEnd, "", 1}}},
        {"quotes keep blanks and keywords", "\"my rect = {x}\" next",
         {{TokWord, "my rect = {x}", 1}, {TokWord, "next", 1}, {TokEnd, "", 1}}},
        {"an open quote ends at the line end", "\"open\nnext",
         {{TokWord, "open", 1}, {TokWord, "next", 2}, {TokEnd, "", 2}}},
        {"an open quote ends at the end of text", "\"open", {{TokWord, "open", 1}, {TokEnd, "", 1}}},
        {"comments run to the line end", "; Sprite\r\nTexture ;x\n\n",
         {{TokTexture, "Texture", 2}, {TokEnd, "", 4}}},
        {"line feeds count lines", "a\n\tb\r\n\n c", {{TokWord, "a", 1}, {TokWord, "b", 2}, {TokWord, "c", 4}, {TokEnd, "", 4}}},
        {"empty text", "", {{TokEnd, "", 1}}},
        {"over-long words are cut", longWord + " tail",
         {{TokWord, std::string(127, 'x'), 1}, {TokWord, "tail", 1}, {TokEnd, "", 1}}},
        {"over-long quotes are cut", "\"" + longWord + "\"" + "tail",
         {{TokWord, std::string(127, 'x'), 1}, {TokWord, "tail", 1}, {TokEnd, "", 1}}},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(Lex(c.text), c.tokens) << c.what;
}

// Each token is read, put back and read again, and the end token is included. Both reads must
// agree in type, text and line.
TEST_F(ScriptParserTest, PutBackReadsTheSameTokenAgain)
{
    const std::string longWord(200, 'y');
    const std::string text = "Sprite\n  80FF00FF " + longWord + " }";
    ScriptParser p("test", text.c_str());
    // The three words are "80FF", "00FF" and the long word cut to 127 characters.
    const int want[] = {TokSprite, TokWord, TokWord, TokWord, TokCloseBrace, TokEnd};
    for (int type : want) {
        ASSERT_EQ(p.getToken(), type);
        // Copied before the token is put back, because the second getToken call sets the current
        // token anew.
        const std::string first = p.tokenText();
        const int line = p.getLine();
        p.putBack();
        EXPECT_EQ(p.getToken(), type);
        EXPECT_EQ(p.tokenText(), first);
        EXPECT_EQ(p.getLine(), line);
    }
}

// The first token uses up four characters (quote, a, b, line feed) but its text is two long, so
// putBack lands on "b" and not on the quote.
TEST_F(ScriptParserTest, LineFeedEndingAnOpenQuoteCountsOnce)
{
    // Putting the quote back steps back by its text length only, so the line
    // feed is read a second time and must not count twice.
    ScriptParser p("test", "\"ab\nc");
    ASSERT_EQ(p.getToken(), TokWord);
    EXPECT_EQ(p.getLine(), 1);
    p.putBack();
    ASSERT_EQ(p.getToken(), TokWord);
    EXPECT_STREQ(p.tokenText(), "b");
    ASSERT_EQ(p.getToken(), TokWord);
    EXPECT_STREQ(p.tokenText(), "c");
    EXPECT_EQ(p.getLine(), 2);
}

// The conversions work on the text, whatever the token type: all these tokens are TokWord, yet
// "80FF" gives the integer 80, stopping at the first non-digit, and the colour 0x80FF. Colours
// keep the last eight digits, so "1234567890" becomes 0x34567890.
TEST_F(ScriptParserTest, ValueConversions)
{
    // clang-format off
    struct Case {
        const char* text;
        DWORD color;  // 0 where the text holds characters below '0'
        int integer;
        float real;
        bool boolean;
    } cases[] = {
        {"80FF", 0x80FF, 80, 80, false},
        {"FF102030", 0xFF102030, 0, 0, false},
        {"ffa0B0c0", 0xFFA0B0C0, 0, 0, false},
        {"1234567890", 0x34567890, 1234567890, 1234567890.0f, false},
        {"GZ", 0xFF, 0, 0, false},  // letters past F count as 15
        {"-2.5x", 0, -2, -2.5f, false},
        {"True", 0xFFFE, 0, 0, true},
        {"tRUE", 0xFFFE, 0, 0, true},
        {"yes", 0xFEF, 0, 0, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A quoted token hands its text over unchanged.
        const std::string text = std::string("\"") + c.text + "\"";
        ScriptParser p("test", text.c_str());
        ASSERT_EQ(p.getToken(), TokWord);
        // Zero marks a row without a colour check, so a text whose colour really is 0 can't be
        // tested through this table.
        if (c.color) {
            EXPECT_EQ(p.tokenAsColor(), c.color) << c.text;
        }
        EXPECT_EQ(p.tokenAsInt(), c.integer) << c.text;
        // Compared with a tolerance, since a float can't hold a value such as 1234567890 exactly.
        EXPECT_FLOAT_EQ(p.tokenAsFloat(), c.real) << c.text;
        EXPECT_EQ(p.tokenAsBool(), c.boolean) << c.text;
    }
}

TEST_F(ScriptParserTest, ErrorLinesNameScriptLineAndToken)
{
    // Has to exist before the first scriptError call to collect its line.
    LogCapture log;
    ScriptParser p("res/menu.pak", "Sprite\n\n  wobble\n");
    p.getToken();
    // The message is built as script name, current line, first argument, quoted token, second
    // argument. It describes the token read last, hence a getToken before each call.
    p.scriptError("Unrecognized resource specificator ", ".");
    p.getToken();
    p.scriptError("Unsupported resource parameter ", ".");
    p.getToken();
    // At the end of the text "<EOF>" stands in the token's place, and the line is 4 because three
    // line feeds have gone by.
    p.scriptError("'}' missed, ", " encountered.");
    const std::vector<std::string> want = {
        "res/menu.pak, line 1: Unrecognized resource specificator 'Sprite'.",
        "res/menu.pak, line 3: Unsupported resource parameter 'wobble'.",
        "res/menu.pak, line 4: '}' missed, '<EOF>' encountered.",
    };
    EXPECT_EQ(log.lines, want);
}
