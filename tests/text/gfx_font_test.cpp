// The glyph font: its advance table, measuring, hit testing, glyphs made
// once, and what actually reaches the screen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/hge.h"
#include "platform/glyph_rasteriser.h"
#include "text/gfx_font.h"

namespace {

// Holds the engine for a test and collects the quads drawn meanwhile.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = hgeCreate(HGE_VERSION);
        // The callback holds this fixture's address, so TearDown has to remove it before the
        // fixture goes.
        hgetest::SetQuadObserver([this](const hgeQuad& q) { quads.push_back(q); });
    }
    void TearDown() override
    {
        hgetest::SetQuadObserver(nullptr);
        engine->Release();
    }

    HGE* engine = nullptr;
    std::vector<hgeQuad> quads;
};

// Corner 0 of a quad is its top left and corner 2 its bottom right, as the size checks further
// down rely on.
float Left(const hgeQuad& q) { return q.v[0].x; }
float Top(const hgeQuad& q) { return q.v[0].y; }

TEST_F(FontTest, FindsAChineseFaceForSimSun)
{
    auto r = GlyphRasteriser::Open({"宋体", "SimSun"}, "zh-cn", 12);
    ASSERT_NE(r, nullptr) << "no face: is fonts-arphic-uming installed?";
    EXPECT_NE(std::string(r->familyName()).find("UMing"), std::string::npos) << r->familyName();
    EXPECT_GT(r->ascent(), 6);
    EXPECT_LE(r->ascent(), 12);
    GlyphBitmap zhong;
    ASSERT_TRUE(r->render(0x4E2D, zhong));  // 中
    EXPECT_GT(zhong.width, 6);
    EXPECT_GT(zhong.height, 6);
    EXPECT_FALSE(zhong.bits.empty());
    GlyphBitmap space;
    ASSERT_TRUE(r->render(' ', space));
    // A blank has a box of one pixel by one with no bits in it, so it still counts as a glyph and
    // drawText makes a quad for it.
    EXPECT_EQ(space.width, 1);
    EXPECT_EQ(space.height, 1);
    EXPECT_TRUE(space.bits.empty());
}

// Characters below U+2000 advance half the size and the rest the full size. An odd size rounds its
// half to the even neighbour: 13 gives 6.5 and so 6, 15 gives 7.5 and so 8, 11 gives 6 and 9 gives
// 4. U+1FFF and U+2000 pin the border between the two groups.
TEST_F(FontTest, AdvanceTable)
{
    struct Case {
        int size;
        char16_t c;
        float advance;
    };
    const Case cases[] = {
        {12, u'A', 6},    {12, u'0', 6},    {12, u' ', 6},       {12, 0x1FFF, 6}, {12, u'中', 12},
        {12, 0x2000, 12}, {12, 0xFFFF, 12}, {12, u'\uFF01', 12}, {13, u'A', 6},   {13, u'中', 13},
        {15, u'A', 8},    {15, u'中', 15},  {16, u'g', 8},       {11, u'x', 6},   {9, u'x', 4},
    };
    for (const Case& c : cases) {
        GfxFont font(c.size);
        EXPECT_EQ(font.charWidth(c.c), c.advance) << "size " << c.size << ", U+" << std::hex << int(c.c);
        EXPECT_EQ(font.getSize(), float(c.size));
    }
}

TEST_F(FontTest, MeasureText)
{
    GfxFont font(12);
    struct Case {
        std::u16string text;
        float letterSpacing, lineSpacing;
        int width, height;
    };
    // Width is that of the widest line, with letter spacing added after each character: two full
    // characters at spacing 2 give 2 * (12 + 2) = 28. Line spacing counts between lines only: two
    // lines at spacing 4 give 12 + 4 + 12 = 28, and a single line stays at 12.
    const Case cases[] = {
        {u"中文", 0, 0, 24, 12},    {u"中文\n字", 0, 0, 24, 24}, {u"", 0, 0, 0, 12},
        {u"ab中", 0, 0, 24, 12},    {u"中文", 2, 0, 28, 12},  // spacing after the last character too
        {u"a\r\nb", 0, 0, 6, 36},                             // each of CR and LF is a line
        {u"abc\n中", 0, 4, 18, 28}, {u"a\n", 0, 0, 6, 24},       {u"ab", 0.5f, 0, 13, 12},  // 13.0 truncated
        {u"a", 0.4f, 0.7f, 6, 12},                                                          // 6.4 truncated
        {u"a\nb", 0, 0.7f, 6, 24},                                                          // 12.7 truncated
    };
    for (const Case& c : cases) {
        // The font keeps its spacing from one case to the next, so both values are set each time.
        font.setLetterSpacing(c.letterSpacing);
        font.setLineSpacing(c.lineSpacing);
        const GfxFont::Extent e = font.measureText(c.text.c_str());
        EXPECT_EQ(e.width, c.width) << c.text.size() << " units, spacing " << c.letterSpacing;
        EXPECT_EQ(e.height, c.height) << c.text.size() << " units, spacing " << c.lineSpacing;
    }
    font.setLetterSpacing(0);
    // Null text measures as no width instead of being read.
    EXPECT_EQ(font.measureText(nullptr).width, 0);
}

TEST_F(FontTest, CharAtPoint)
{
    GfxFont font(12);
    // At size 12 the first line's characters span 0 to 12, 12 to 18 and 18 to 30. Each span leaves
    // out its left edge and takes in its right one, and lines do the same downwards, so the second
    // line covers y above 12 up to 24. A result of 0 means no character is there.
    const std::u16string text = u"中a文\nxy";
    struct Case {
        float x, y;
        char16_t expected;
    };
    const Case cases[] = {
        {0, 5, 0},                         // x 0 is no character's
        {0.1f, 5, u'中'}, {12, 5, u'中'},  // the left edge of 'a' belongs to 中
        {12.1f, 5, u'a'}, {18, 5, u'a'},    {18.5f, 5, u'文'},
        {30, 5, u'文'},   {30.5f, 5, 0},  // past the end of the line
        {5, 0, 0},                        // the top edge belongs to the line above
        {5, 12, u'中'},   {5, 12.5f, u'x'}, {6.5f, 24, u'y'},
        {6.5f, 24.5f, 0}, {-1, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(font.charAtPoint(text.c_str(), c.x, c.y)), int(c.expected)) << c.x << ", " << c.y;

    font.setLetterSpacing(4);
    font.setLineSpacing(10);
    // With these spacings the first character ends at 12 and the next starts at 16, so 14 hits
    // neither and 17 hits the second. The first line ends at y 12 and the second starts at 22, so
    // 18 falls between them and 23 is on the second.
    EXPECT_EQ(int(font.charAtPoint(text.c_str(), 14, 5)), 0) << "in the gap after 中";
    EXPECT_EQ(int(font.charAtPoint(text.c_str(), 17, 5)), int(u'a'));
    EXPECT_EQ(int(font.charAtPoint(text.c_str(), 3, 18)), 0) << "between the lines";
    EXPECT_EQ(int(font.charAtPoint(text.c_str(), 3, 23)), int(u'x'));
    // Consecutive line breaks each start a line, as when drawn.
    font.setLetterSpacing(0);
    font.setLineSpacing(0);
    // CR ends the first line and LF an empty second one, so the last letter lies between y 24 and
    // 36.
    EXPECT_EQ(int(font.charAtPoint(u"a\r\nb", 3, 30)), int(u'b'));
    EXPECT_EQ(int(font.charAtPoint(u"a\n", 3, 18)), 0);
    EXPECT_EQ(int(font.charAtPoint(nullptr, 3, 3)), 0);
}

TEST_F(FontTest, EachGlyphIsRasterisedOnce)
{
    GfxFont font(12);
    // Only the growth from here is compared, so glyphs made before this test do not matter.
    const size_t before = RasterisedGlyphCount();
    font.drawText(0, 0, u"中中");
    font.drawText(40, 40, u"中");
    font.measureText(u"中中中");
    font.charAtPoint(u"中", 3, 3);
    font.charWidth(u'中');
    // Two draws, a measurement, a hit test and a width query of the same character cost one
    // rasterisation between them.
    EXPECT_EQ(RasterisedGlyphCount() - before, 1u);
    // Only the two drawText calls make quads, two and one; measuring and hit testing draw nothing.
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_NE(quads[0].tex, 0u);
    EXPECT_EQ(quads[1].tex, quads[0].tex);
    EXPECT_EQ(quads[2].tex, quads[0].tex);

    // A second font makes its own.
    GfxFont other(12);
    other.drawText(0, 0, u"中");
    EXPECT_EQ(RasterisedGlyphCount() - before, 2u);
    EXPECT_NE(quads.back().tex, quads[0].tex);
}

TEST_F(FontTest, DrawTextPlacesOneQuadPerCharacter)
{
    GfxFont font(12);
    GlyphBitmap b;
    // A rasteriser opened apart from the font, with the same size, supplies the box and ascent
    // that the expected positions are worked out from.
    auto r = GlyphRasteriser::Open({"宋体", "SimSun"}, "zh-cn", 12);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->render(u'中', b));

    font.drawText(100, 50, u"中a 中\n中");
    // Six code units give five quads: the blank has one of its own, the line feed has none.
    ASSERT_EQ(quads.size(), 5u);
    // The black box's top-left sits at the origin, the baseline at the
    // ascent below the line top.
    EXPECT_EQ(Left(quads[0]), 100.0f + b.originX);
    EXPECT_EQ(Top(quads[0]), 50.0f + r->ascent() - b.originY);
    EXPECT_EQ(quads[0].v[2].x - quads[0].v[0].x, float(b.width));
    EXPECT_EQ(quads[0].v[2].y - quads[0].v[0].y, float(b.height));
    EXPECT_EQ(Left(quads[3]), Left(quads[0]) + 24) << "中, a and a blank advance 12 + 6 + 6";
    EXPECT_EQ(Top(quads[3]), Top(quads[0]));
    EXPECT_EQ(Left(quads[4]), Left(quads[0])) << "a line feed returns to x";
    EXPECT_EQ(Top(quads[4]), Top(quads[0]) + 12);

    quads.clear();
    font.setLetterSpacing(3);
    font.setLineSpacing(5);
    font.drawText(100, 50, u"中中\n中");
    ASSERT_EQ(quads.size(), 3u);
    // The step is the advance plus the letter spacing, 12 + 3; the line step below is 12 + 5.
    EXPECT_EQ(Left(quads[1]), Left(quads[0]) + 15);
    EXPECT_EQ(Top(quads[2]), Top(quads[0]) + 17);

    // 0xFFFF is not drawn but advances a full size.
    quads.clear();
    font.setLetterSpacing(0);
    // Spelled out as an array, so the terminating 0 has to be given by hand.
    const char16_t odd[] = {u'中', 0xFFFF, u'中', 0};
    font.drawText(0, 0, odd);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(Left(quads[1]), Left(quads[0]) + 24);
    // The undrawn unit spans x 12 to 24, so hit testing still finds it at 20, and it counts in the
    // width: 3 * 12 = 36.
    EXPECT_EQ(int(font.charAtPoint(odd, 20, 5)), 0xFFFF);
    EXPECT_EQ(font.measureText(odd).width, 36);
}

TEST_F(FontTest, ColourAppliesToWhatIsDrawnAfterwards)
{
    GfxFont font(12);
    EXPECT_EQ(font.getColor(0), 0xFFFFFFFFu);
    font.drawText(0, 0, u"a");
    font.setColor(0xFF102030);
    font.drawText(0, 0, u"a");
    // With an index only that corner changes; without one, as above, all four do. The third quad
    // therefore has corner 2 in the new colour and corner 1 in the earlier one.
    font.setColor(0x80FF0000, 2);
    font.drawText(0, 0, u"a");
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].v[0].col, 0xFFFFFFFFu);
    for (int v = 0; v < 4; ++v) EXPECT_EQ(quads[1].v[v].col, 0xFF102030u) << v;
    EXPECT_EQ(quads[2].v[2].col, 0x80FF0000u);
    EXPECT_EQ(quads[2].v[1].col, 0xFF102030u);
    EXPECT_EQ(font.getColor(2), 0x80FF0000u);
    EXPECT_EQ(quads[2].blend, BLEND_DEFAULT);
}

TEST_F(FontTest, Spacing)
{
    GfxFont font(14);
    EXPECT_EQ(font.getLetterSpacing(), 0.0f);
    EXPECT_EQ(font.getLineSpacing(), 0.0f);
    // Fractions and negative values are kept as given, neither rounded nor clamped.
    font.setLetterSpacing(1.5f);
    font.setLineSpacing(-2);
    EXPECT_EQ(font.getLetterSpacing(), 1.5f);
    EXPECT_EQ(font.getLineSpacing(), -2.0f);
}

// printFormatted draws what drawText draws for the converted text.
TEST_F(FontTest, PrintFormattedConvertsTheCodePage)
{
    // A null argument marks a format that takes the number alone. Where the format has only %s,
    // the number is passed all the same and ignored.
    struct Case {
        const char* format;
        const char* argument;  // GBK
        int number;
        std::u16string expected;
    };
    // The first literal is split before its last letter because a hex escape takes in every hex
    // digit that follows, so "\xFD" and "b" joined in one literal would be read as a single
    // escape.
    const Case cases[] = {
        {"%s",
         "\xD5\xC5\xC8\xFD"
         "b",
         0, u"张三b"},
        {"%10d", nullptr, 5000, u"      5000"},
        {"%s|%d", "Zelk\xD0\xA1\xD3\xCE\xCF\xB7", 9, u"Zelk小游戏|9"},
        // Bytes that are not GBK are drawn as replacement marks, not refused.
        {"%s", "a\xFF\xD5", 0, u"a\uFFFD\uFFFD"},
        {"%s", "", 0, u""},
    };
    GfxFont font(12);
    for (const Case& c : cases) {
        quads.clear();
        // The two calls cannot be merged: %d has to find the number as its first argument, not a
        // pointer.
        if (c.argument)
            font.printFormatted(10, 20, c.format, c.argument, c.number);
        else
            font.printFormatted(10, 20, c.format, c.number);
        // Copied because the reference drawing below collects into the same vector.
        const std::vector<hgeQuad> printed = quads;
        quads.clear();
        font.drawText(10, 20, c.expected.c_str());
        ASSERT_EQ(printed.size(), quads.size()) << c.format;
        // One quad per UTF-16 unit, blanks included: the padded number has six blanks and four
        // digits, so ten quads.
        ASSERT_EQ(printed.size(), c.expected.size()) << c.format;
        for (size_t i = 0; i < quads.size(); ++i) {
            EXPECT_EQ(Left(printed[i]), Left(quads[i])) << c.format << " " << i;
            EXPECT_EQ(Top(printed[i]), Top(quads[i])) << c.format << " " << i;
            EXPECT_EQ(printed[i].tex, quads[i].tex) << c.format << " " << i;
        }
    }
}

TEST_F(FontTest, PrintFormattedDrawsTextLongerThanItsBuffer)
{
    GfxFont font(12);
    std::string longName(12000, 'x');
    longName += "\xD5\xC5";  // ends in 张
    font.printFormatted(0, 0, "<%s>", longName.c_str());
    // The opening bracket, 12000 letters, the two-byte character as one and the closing bracket
    // make 12003, so nothing was cut off.
    ASSERT_EQ(quads.size(), 12003u);
    // Index 0 is the bracket and 1 to 12000 the letters, so the character is at 12001, after 12001
    // half-width advances of 6 pixels each.
    const hgeQuad zhang = quads[12001];
    quads.clear();
    font.drawText(6.0f * 12001, 0, u"张");
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(Left(zhang), Left(quads[0]));
}

// However the engine is told of a code page it cannot use, the font draws
// the game's GBK text rather than failing in the middle of a frame.
TEST_F(FontTest, AnUnknownCodePageDrawsAsTheFallback)
{
    GfxFont font(12);
    quads.clear();
    font.drawText(0, 0, u"Zelk小");
    const std::vector<hgeQuad> reference = quads;
    ASSERT_EQ(reference.size(), 5u);
    for (const char* unknown : {"GBKX", "NO-SUCH-CODEPAGE"}) {
        engine->System_SetState(HGE_CODEPAGE, unknown);
        quads.clear();
        EXPECT_NO_THROW(font.printFormatted(0, 0, "%s", "Zelk\xD0\xA1")) << unknown;
        // The count shows the decoding: the last two bytes must come out as one character, making
        // five quads and not six.
        ASSERT_EQ(quads.size(), reference.size()) << unknown;
        for (size_t i = 0; i < quads.size(); ++i) EXPECT_EQ(Left(quads[i]), Left(reference[i])) << unknown << " " << i;
    }
    engine->System_SetState(HGE_CODEPAGE, "CP1252");
    quads.clear();
    // In this code page each byte is a character, so four bytes give four quads.
    font.printFormatted(0, 0, "%s", "caf\xE9");
    EXPECT_EQ(quads.size(), 4u);
    // Tests here that print GBK bytes do not set the code page themselves, so it is put back.
    engine->System_SetState(HGE_CODEPAGE, "GBK");
}

// Without any font face the game goes on: text measures as usual, draws
// nothing, and the log says so once. Run in a fresh process, since the
// desktop's font list is read once per process.
TEST_F(FontTest, WithoutAFaceTextIsMeasuredButNotDrawn)
{
    const std::string config = ::testing::TempDir() + "no-fonts.conf";
    if (FILE* f = std::fopen(config.c_str(), "w")) {
        std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", f);
        std::fclose(f);
    }
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Set before the child process starts, which inherits it; the threadsafe style runs the test
    // program afresh, so the child reads its font list from this empty configuration.
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    // Runs in the child, whose failed expectations would not count in the parent, so all checks
    // are folded into the exit code: 0 when they hold, 1 otherwise.
    auto run = [this] {
        std::vector<std::string> log;
        hgetest::SetLogObserver([&](const std::string& line) { log.push_back(line); });
        // Two fonts of different sizes, so that a single log line shows the message comes once in
        // all and not once per font.
        GfxFont a(12), b(16);
        a.drawText(0, 0, u"中a");
        b.printFormatted(0, 0, "%s", "abc");
        const GfxFont::Extent e = a.measureText(u"中a\n文");
        // The usual advances still hold: 12 + 6 = 18 wide, two lines of 12 high, and x 13 falls in
        // the second character's span of 12 to 18.
        const bool measured = e.width == 18 && e.height == 24 && a.charAtPoint(u"中a", 13, 3) == u'a';
        const bool logged = log.size() == 1 && log[0].find("No font face") != std::string::npos;
        return quads.empty() && measured && logged ? 0 : 1;
    };
    EXPECT_EXIT(std::exit(run()), ::testing::ExitedWithCode(0), "");
    // Later tests in this process must not inherit the empty configuration.
    unsetenv("FONTCONFIG_FILE");
    std::remove(config.c_str());
}

// The frame shows the glyph's bitmap: opaque where a bit is set, untouched
// everywhere else.
class FontPixelsTest : public FontTest {
protected:
    static constexpr int kW = 96, kH = 48;
    void SetUp() override
    {
        FontTest::SetUp();
        // The mode and size are set before System_Initiate, which makes the screen from them.
        engine->System_SetState(HGE_WINDOWED, true);
        engine->System_SetState(HGE_SCREENWIDTH, kW);
        engine->System_SetState(HGE_SCREENHEIGHT, kH);
        ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorMessage();
    }
    void TearDown() override
    {
        // The engine is shut down while it is still held; the base class releases it next.
        engine->System_Shutdown();
        FontTest::TearDown();
    }
};

TEST_F(FontPixelsTest, AGlyphIsOpaqueExactlyWhereItsBitsAreSet)
{
    auto r = GlyphRasteriser::Open({"宋体", "SimSun"}, "zh-cn", 16);
    ASSERT_NE(r, nullptr);
    const char16_t chars[] = {u'榜', u'g'};
    GfxFont font(16);
    font.setColor(0xFF203040);
    for (char16_t c : chars) {
        GlyphBitmap b;
        ASSERT_TRUE(r->render(c, b));
        ASSERT_TRUE(engine->Gfx_BeginScene());
        engine->Gfx_Clear(0xFFFFFFFF);
        const char16_t text[] = {c, 0};
        font.drawText(20, 10, text);
        // Read inside the scene, before Gfx_EndScene finishes the frame.
        std::vector<uint32_t> pixels = hgetest::ReadPixels(0, 0, kW, kH);
        engine->Gfx_EndScene();
        ASSERT_EQ(pixels.size(), size_t(kW) * kH);
        // The same placement as for quads: left from the glyph's origin, top from the line top
        // plus the ascent less the origin.
        const int left = 20 + b.originX, top = 10 + r->ascent() - b.originY;
        int set = 0, wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Most pixels lie outside the glyph's box, with negative coordinates among them;
                // bit() has to answer false there for the untouched white to match.
                const bool ink = b.bit(x - left, y - top);
                set += ink;
                const uint32_t want = ink ? 0xFF203040u : 0xFFFFFFFFu;
                // The alpha byte is forced to opaque on the read side, so only the colour is
                // compared.
                const uint32_t got = pixels[size_t(y) * kW + x] | 0xFF000000u;
                // Each wrong pixel is counted, but only the first five are printed.
                if (got != want && wrong++ < 5)
                    ADD_FAILURE() << "U+" << std::hex << int(c) << " pixel " << std::dec << x << "," << y << " is "
                                  << std::hex << got << ", want " << want;
            }
        EXPECT_EQ(wrong, 0);
        // A glyph without ink would match an all-white frame, so a minimum of set bits is
        // required.
        EXPECT_GT(set, 10) << "the glyph has ink";
    }
}

}  // namespace
