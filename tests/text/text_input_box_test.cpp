// The name box: typing and its limit, the swallowed keys, double-byte
// characters, the editing keys and the clipboard, focus, blinking, caret
// placement, drag selection, scrolling and the input method's composition.
#include <gtest/gtest.h>

#include <SDL.h>

#include <ostream>
#include <string>
#include <vector>

#include "text/text_box_fixture.h"

namespace {

// Sends a message straight to the box's window procedure, as the engine
// would.
void Message(unsigned msg, WPARAM wParam) { TextInputBox::textBoxWindowProc(nullptr, msg, wParam, 0); }

class TypingTest : public TextBoxTest {
protected:
    void SetUp() override
    {
        TextBoxTest::SetUp();
        MakeBox(16);
        Click(kX + 100, kY + 8);  // focus; the text is empty, so the caret is at 0
        ASSERT_TRUE(box->focused());
    }
};

TEST_F(TypingTest, ElevenTypedCharactersKeepTheFirstTen)
{
    Type("abcdefghijk");
    EXPECT_EQ(Text(), "abcdefghij");
    EXPECT_EQ(box->caret(), 10);

    Press(HGEK_HOME);
    Type("王");
    EXPECT_EQ(Text(), "abcdefghij") << "a full box takes nothing at the caret either";
}

TEST_F(TypingTest, ChineseCharactersAreOneCodeUnitEach)
{
    Type("王小明和他的朋友们在一起");
    EXPECT_EQ(Text(), "王小明和他的朋友们在");
    EXPECT_STREQ(box->getText(), "\xCD\xF5\xD0\xA1\xC3\xF7\xBA\xCD\xCB\xFB\xB5\xC4\xC5\xF3\xD3\xD1\xC3\xC7\xD4\xDA")
        << "getText gives the system code page (GBK)";
}

TEST_F(TypingTest, SpaceAndEnterInsertNothing)
{
    Type("a b");
    Press(HGEK_SPACE);
    Press(HGEK_ENTER);
    Message(WM_CHAR, ' ');
    Message(WM_CHAR, '\r');
    Type("c");
    EXPECT_EQ(Text(), "abc");
}

TEST_F(TypingTest, TabInsertsUpToFourSpacesWithinTheLimit)
{
    Type("ab");
    Press(HGEK_TAB);
    EXPECT_EQ(Text(), "ab    ");
    EXPECT_EQ(box->caret(), 6);
    Type("cd");
    Press(HGEK_TAB);
    EXPECT_EQ(Text(), "ab    cd  ") << "only two spaces fit";
    EXPECT_EQ(box->caret(), 10);
}

TEST_F(TypingTest, TabReplacesTheSelection)
{
    Type("abcdefgh");
    Press('A', true);
    Press(HGEK_TAB);
    EXPECT_EQ(Text(), "    ");
}

TEST_F(TypingTest, DoubleByteCharacterAsTwoCharMessagesIsInsertedAfterTheSecond)
{
    Message(WM_CHAR, 0xCD);
    EXPECT_EQ(Text(), "") << "nothing after the lead byte";
    Message(WM_CHAR, 0xF5);
    EXPECT_EQ(Text(), "王");
    Message(WM_CHAR, 0xD0);
    Message(WM_CHAR, 'x');  // a single byte ends the wait: the lead byte is dropped
    EXPECT_EQ(Text(), "王x");
    Message(WM_IME_CHAR, 0xD0A1);
    EXPECT_EQ(Text(), "王x小");
}

TEST_F(TypingTest, InputMethodCodesFrom0x80To0xFFInsertNothing)
{
    for (WPARAM code = 0x80; code <= 0xFF; ++code) Message(WM_IME_CHAR, code);
    EXPECT_EQ(Text(), "");
    Message(WM_IME_CHAR, 'k');
    EXPECT_EQ(Text(), "k") << "a code below 0x80 is the character itself";
}

TEST_F(TypingTest, ControlCharactersInsertNothing)
{
    Press('B', true);  // Ctrl+B: a character 2 with no meaning here
    Message(WM_CHAR, 0x7F);
    Message(WM_CHAR, 27);  // Escape does nothing
    Press(HGEK_ESCAPE);
    Press('Z', true);
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(box->length(), 0);
}

TEST_F(TypingTest, BackspaceAtTheStartAndDeleteAtTheEndDoNothing)
{
    Type("abc");
    Press(HGEK_DELETE);
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(box->caret(), 3);
    Press(HGEK_HOME);
    Press(HGEK_BACKSPACE);
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(box->caret(), 0);

    Press(HGEK_DELETE);
    EXPECT_EQ(Text(), "bc");
    Press(HGEK_END);
    Press(HGEK_BACKSPACE);
    EXPECT_EQ(Text(), "b");
}

TEST_F(TypingTest, ArrowsHomeAndEndMoveTheCaretWithinTheText)
{
    Type("小明ab");
    struct Step {
        int key;
        int caret;
    };
    const Step steps[] = {{HGEK_LEFT, 3},  {HGEK_LEFT, 2}, {HGEK_HOME, 0}, {HGEK_LEFT, 0},
                          {HGEK_RIGHT, 1}, {HGEK_END, 4},  {HGEK_RIGHT, 4}};
    for (const Step& s : steps) {
        Press(s.key);
        EXPECT_EQ(box->caret(), s.caret) << "after key " << s.key;
    }
    Press(HGEK_LEFT);
    Press(HGEK_LEFT);
    Type("王");
    EXPECT_EQ(Text(), "小明王ab");
}

TEST_F(TypingTest, SelectAllThenACharacterReplacesEverything)
{
    Type("Zelk小游戏");
    Press(HGEK_HOME);
    Press('A', true);
    EXPECT_EQ(box->selectionAnchor(), 0);
    EXPECT_EQ(box->selectionEnd(), 7);
    EXPECT_EQ(box->caret(), 7);
    EXPECT_TRUE(box->hasSelection()) << "Ctrl+A keeps its selection";
    Rect h = box->highlight();
    EXPECT_FLOAT_EQ(h.x1, kX - 2);
    EXPECT_FLOAT_EQ(h.x2, kX - 1 + 4 * 8 + 3 * 16 - 1);
    EXPECT_FLOAT_EQ(h.y1, kY - 1);
    EXPECT_FLOAT_EQ(h.y2, kY + 17);

    Type("王");
    EXPECT_EQ(Text(), "王");
    EXPECT_FALSE(box->hasSelection());
}

TEST_F(TypingTest, BackspaceDeletesTheSelectionAndOtherKeysCollapseIt)
{
    Type("abcdef");
    Press('A', true);
    Press(HGEK_LEFT);
    EXPECT_FALSE(box->hasSelection()) << "a key other than Ctrl+A leaves just the caret";
    EXPECT_EQ(box->caret(), 5);
    Press('A', true);
    Press(HGEK_BACKSPACE);
    EXPECT_EQ(Text(), "");
}

TEST_F(TypingTest, CopyPutsTheSelectionOnTheClipboard)
{
    Type("王小明");
    Press('C', true);
    EXPECT_EQ(Clipboard(), "") << "no selection, nothing copied";
    Press('A', true);
    Press('C', true);
    EXPECT_EQ(Clipboard(), "王小明");
    EXPECT_EQ(Text(), "王小明");
}

TEST_F(TypingTest, PasteIntoEightCodeUnitsAddsTwo)
{
    Type("abcdefgh");
    SetClipboard("XYZW");
    Press('V', true);
    EXPECT_EQ(Text(), "abcdefghXY");
    EXPECT_EQ(Clipboard(), "XYZW") << "a copied text stays for further pastes";
}

TEST_F(TypingTest, CutThenTwoPastesGiveTheCutTextOnce)
{
    Type("王小明");
    Press('A', true);
    Press('X', true);
    EXPECT_EQ(Text(), "");
    EXPECT_TRUE(box->cutPending());
    EXPECT_EQ(Clipboard(), "王小明");

    Press('V', true);
    EXPECT_EQ(Text(), "王小明");
    EXPECT_FALSE(box->cutPending());
    EXPECT_EQ(Clipboard(), "");
    Press('V', true);
    EXPECT_EQ(Text(), "王小明");
}

TEST_F(TypingTest, CutWithoutASelectionDoesNothing)
{
    Type("ab");
    SetClipboard("kept");
    Press('X', true);
    EXPECT_EQ(Text(), "ab");
    EXPECT_FALSE(box->cutPending());
    EXPECT_EQ(Clipboard(), "kept");
}

TEST_F(TypingTest, AHugeClipboardIsCutNotOverrun)
{
    std::string huge;
    for (int i = 0; i < 5000; ++i) huge += i % 2 ? "字" : "a";
    SetClipboard(huge);
    Press('V', true);
    EXPECT_EQ(Text(), "a字a字a字a字a字");
    SetClipboard(std::string(1023, 'q') + "zz");
    Press('A', true);
    Press('V', true);
    EXPECT_EQ(Text(), "qqqqqqqqqq");
}

// Ctrl+V replaces the selection with the clipboard's text, whatever that is:
// an empty clipboard deletes the selection and inserts nothing.
TEST_F(TypingTest, PasteOfAnEmptyClipboardStillDeletesTheSelection)
{
    Type("王小明");
    Press('A', true);
    SetClipboard("");
    Press('V', true);
    EXPECT_EQ(Text(), "");
    EXPECT_FALSE(box->hasSelection());

    // The same once a cut has been pasted and has emptied the clipboard.
    Type("abcd");
    Press('A', true);
    Press('X', true);
    Press('V', true);
    ASSERT_EQ(Text(), "abcd");
    ASSERT_EQ(Clipboard(), "");
    // "bc" selected by the mouse.
    Feed("mouse " + std::to_string(kX + 8 + 2) + " 38");
    Feed("down");
    Frame();
    Feed("mouse " + std::to_string(kX + 24 + 2) + " 38");
    Frame();
    Frame();
    Feed("up");
    Frame();
    ASSERT_EQ(box->selectionAnchor(), 1);
    ASSERT_EQ(box->selectionEnd(), 3);
    Press('V', true);
    EXPECT_EQ(Text(), "ad");
    EXPECT_EQ(box->caret(), 1);
}

TEST_F(TypingTest, PastedControlCharactersAreLeftOut)
{
    SetClipboard("ab\r\ncd\tef");
    Press('V', true);
    EXPECT_EQ(Text(), "abcdef");
}

TEST_F(TypingTest, PressOutsideTheFrameTakesTheFocusAway)
{
    Type("ab");
    Feed("mouse 230 70");
    Feed("down");
    Frame();
    Feed("up");
    Frame();
    EXPECT_FALSE(box->focused());
    EXPECT_FALSE(hge->Input_IsTextInput()) << "no field, no desktop text input";
    Type("cd");
    Press(HGEK_BACKSPACE);
    EXPECT_EQ(Text(), "ab") << "typing is ignored without the focus";

    Click(kX + 50, kY + 8);
    EXPECT_TRUE(box->focused());
    EXPECT_TRUE(hge->Input_IsTextInput());
    Type("e");
    EXPECT_EQ(Text(), "abe");
}

TEST(TextBoxWithoutWindow, ConstructionThrows)
{
    texttest::ResetTextBoxes();
    HGE* hge = hgeCreate(HGE_VERSION);
    try {
        TextInputBox box(12);
        ADD_FAILURE() << "a box was made without a game window";
    } catch (int code) {
        EXPECT_EQ(code, TextInputBox::kNoWindow);
    }
    hge->Release();
}

class FocusTest : public TextBoxTest {};

TEST_F(FocusTest, PressOverTheBoxFocusesItAndTurnsOnTextInputAtItsPlace)
{
    MakeBox(16);
    EXPECT_FALSE(box->focused());
    EXPECT_FALSE(hge->Input_IsTextInput());
    Type("ignored");
    EXPECT_EQ(Text(), "");

    Feed("mouse 40 38");
    Feed("down");
    Frame();
    EXPECT_TRUE(box->focused());
    EXPECT_TRUE(SDL_IsTextInputActive());
    Feed("up");
    Frame();

    box->showBorder = false;
    box->focus();  // a second focus changes nothing
    EXPECT_TRUE(box->focused());
    box.reset();
    EXPECT_EQ(TextInputBox::focusedBox, nullptr);
    EXPECT_FALSE(hge->Input_IsTextInput()) << "a box that goes lets go of the keyboard";
}

TEST_F(FocusTest, DefaultTextIsTypedWithTheCaretAtItsEnd)
{
    MakeBox(16);
    box->fillDefaultText();
    EXPECT_EQ(Text(), "Zelk小游戏");
    EXPECT_EQ(box->caret(), 7);
    EXPECT_STREQ(box->getText(), "Zelk\xD0\xA1\xD3\xCE\xCF\xB7");
}

class BlinkTest : public TypingTest {};

TEST_F(BlinkTest, CaretHiddenForTheFirstHalfOfEachSecondAndShownAfterAKey)
{
    // The click left the timer at half a second and two frames.
    for (int i = 0; i < 60 && box->caretVisible(); ++i) Frame(0.05f);
    ASSERT_FALSE(box->caretVisible());
    EXPECT_EQ(CaretQuad(), nullptr) << "a hidden caret is not drawn";
    int hidden = 0;
    while (!box->caretVisible() && hidden < 100) {
        Frame(0.05f);
        ++hidden;
    }
    EXPECT_NEAR(hidden, 10, 1) << "hidden for half a second";
    ASSERT_NE(CaretQuad(), nullptr);

    for (int i = 0; i < 60 && box->caretVisible(); ++i) Frame(0.05f);
    ASSERT_FALSE(box->caretVisible());
    Type("a");
    Frame(0.01f);
    EXPECT_TRUE(box->caretVisible()) << "a keystroke shows the caret at once";
}

TEST_F(BlinkTest, HoldingSpaceOrEnterFreezesBlinkAndMouse)
{
    for (int i = 0; i < 60 && box->caretVisible(); ++i) Frame(0.05f);
    ASSERT_FALSE(box->caretVisible());
    for (int key : {HGEK_SPACE, HGEK_ENTER}) {
        Feed("key " + std::to_string(key) + " down");
        for (int i = 0; i < 40; ++i) Frame(0.05f);
        EXPECT_FALSE(box->caretVisible()) << "key " << key;
        Feed("mouse 230 70");  // a press outside would take the focus
        Feed("down");
        Frame();
        Feed("up");
        Frame();
        EXPECT_TRUE(box->focused()) << "key " << key;
        Feed("key " + std::to_string(key) + " up");
    }
    for (int i = 0; i < 40 && !box->caretVisible(); ++i) Frame(0.05f);
    EXPECT_TRUE(box->caretVisible()) << "released, the caret blinks again";
}

class MouseTest : public TextBoxTest {
protected:
    void SetUp() override
    {
        TextBoxTest::SetUp();
        MakeBox(16);
        box->fillDefaultText();  // Zelk: 8 pixels each; 小游戏: 16 each
        Frame();
    }
    // Left edge of code unit i (frame x is kX - 1).
    static float Edge(int i) { return kX - 1 + (i <= 4 ? 8 * i : 32 + 16 * (i - 4)); }
};

TEST_F(MouseTest, ClickPlacesTheCaretAtTheNearestBoundaryAndSelectsNothing)
{
    // Middles, measured from the frame's left - 1 as the drag measures:
    // Z e l k at 3, 11, 19, 27 from the frame's left; 小 游 戏 at 39, 55, 71.
    struct Case {
        float x;
        int caret;
    };
    const Case cases[] = {
        {Edge(0) + 1, 0}, {Edge(0) + 3, 0}, {Edge(0) + 4, 1}, {Edge(2) + 3, 2}, {Edge(2) + 4, 3}, {Edge(4) + 7, 4},
        {Edge(4) + 8, 5}, {Edge(6) + 7, 6}, {Edge(6) + 8, 7}, {Edge(7) - 1, 7}, {kX + 150, 7},
    };
    for (const Case& c : cases) {
        Click(c.x, kY + 8);
        EXPECT_EQ(box->caret(), c.caret) << "x " << c.x;
    }
    // Wherever it lands, a click leaves no selection behind.
    for (float x = kX; x < kX + 90; x += 0.5f) {
        Click(x, kY + 8);
        ASSERT_FALSE(box->hasSelection()) << "x " << x;
    }
}

TEST_F(MouseTest, DragSelectsOneCodeUnitPerFrame)
{
    Feed("mouse " + std::to_string(Edge(1) + 1) + " 38");
    Feed("down");
    Frame();
    ASSERT_TRUE(box->dragging());
    EXPECT_EQ(box->caret(), 1);

    Feed("mouse 170 38");  // far right, beyond the text
    std::vector<int> ends;
    for (int i = 0; i < 8; ++i) {
        Frame();
        ends.push_back(box->selectionEnd());
    }
    EXPECT_EQ(ends, (std::vector<int>{2, 3, 4, 5, 6, 7, 7, 7}));
    EXPECT_EQ(box->selectionAnchor(), 1);
    EXPECT_EQ(box->caret(), 7);
    Rect h = box->highlight();
    EXPECT_FLOAT_EQ(h.x1, Edge(1) - 1);
    EXPECT_FLOAT_EQ(h.x2, Edge(7) - 1);

    // The selection is drawn under the text, light blue.
    bool drawn = false;
    for (const hgeQuad& q : quads)
        if (q.tex == 0 && q.v[0].col == 0x99BCCEF7) {
            drawn = true;
            EXPECT_FLOAT_EQ(q.v[0].x, Edge(1));
            EXPECT_FLOAT_EQ(q.v[1].x, Edge(7));
        }
    EXPECT_TRUE(drawn);

    Feed("mouse " + std::to_string(Edge(5) + 2) + " 38");
    Frame();
    Frame();
    EXPECT_EQ(box->selectionEnd(), 5) << "back one code unit a frame";
    Feed("up");
    Frame();
    EXPECT_FALSE(box->dragging());
    Feed("mouse 2 38");
    Frame();
    EXPECT_EQ(box->selectionEnd(), 5) << "released: the selection stays";

    Press('C', true);
    EXPECT_EQ(Clipboard(), "elk小");
    EXPECT_FALSE(box->hasSelection()) << "after the copy only the caret is left";
    Type("王");
    EXPECT_EQ(Text(), "Zelk小王游戏");
}

TEST_F(MouseTest, DragLeftSelectsBackwardsAndDeleteTakesItAsDeleteWould)
{
    Feed("mouse " + std::to_string(Edge(6) + 2) + " 38");
    Feed("down");
    Frame();
    Feed("mouse 0 38");
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(box->selectionAnchor(), 6);
    EXPECT_EQ(box->selectionEnd(), 0);
    Feed("up");
    Frame();
    Press(HGEK_BACKSPACE);
    EXPECT_EQ(Text(), "戏");
    EXPECT_EQ(box->caret(), 0);
}

// Caret and selection lie within the text after every event, whatever keys
// are held while others go down, the mouse drags and text is typed: a
// selection kept by a held Ctrl+A while other keys moved the caret once let
// a drag take the caret below 0 and typing write before the text.
struct HeldKeysCase {
    const char* label;
    std::vector<std::string> lines;  // drive lines; "frame" runs a frame
    std::string text;                // the text afterwards
};

void PrintTo(const HeldKeysCase& c, std::ostream* os) { *os << c.label; }

class HeldKeysTest : public MouseTest, public ::testing::WithParamInterface<HeldKeysCase> {};

TEST_P(HeldKeysTest, CaretAndSelectionStayWithinTheText)
{
    const HeldKeysCase& c = GetParam();
    for (const std::string& line : c.lines) {
        if (line == "frame")
            Frame();
        else
            Feed(line);
        const int n = box->length();
        ASSERT_LE(n, TextInputBox::kMaxLength) << line;
        ASSERT_GE(box->caret(), 0) << line;
        ASSERT_LE(box->caret(), n) << line;
        ASSERT_GE(box->selectionAnchor(), 0) << line;
        ASSERT_LE(box->selectionAnchor(), n) << line;
        ASSERT_GE(box->selectionEnd(), 0) << line;
        ASSERT_LE(box->selectionEnd(), n) << line;
        if (box->hasSelection()) {
            ASSERT_EQ(box->caret(), box->selectionEnd()) << line;
        }
    }
    EXPECT_EQ(Text(), c.text);
}

// Press in the box (at the end of "Zelk小游戏") and hold; the same released.
const std::vector<std::string> kHoldInTheBox = {"mouse 150 38", "down", "frame"};
const std::vector<std::string> kClickInTheBox = {"mouse 150 38", "down", "frame", "up", "frame"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, HeldKeysTest,
    ::testing::Values(
        // Ctrl+A held, then Home: the caret goes to 0 and the selection goes
        // with it; the drag left then has nowhere to go, and typing inserts
        // at the start.
        HeldKeysCase{"HomeUnderCtrlAThenDragLeftAndType",
                     Join(kHoldInTheBox, {"key 17 down", "key 65 down", "key 36 down", "key 36 up", "mouse 0 38",
                                          "frame", "frame", "frame", "frame", "frame", "frame", "frame", "frame",
                                          "key 65 up", "key 17 up", "text ab", "frame"}),
                     "abZelk小游戏"},
        // Escape and Ctrl+A held: Backspace takes a code unit; no selection
        // is left behind the end of the shorter text. A drag then selects
        // "k小", which typing replaces.
        HeldKeysCase{
            "BackspaceUnderEscapeAndCtrlA",
            Join(kClickInTheBox, {"key 27 down", "key 17 down", "key 65 down", "key 8 down", "key 8 up", "key 8 down",
                                  "key 8 up", "key 65 up", "key 17 up", "key 27 up", "mouse 150 38", "down", "frame",
                                  "mouse 0 38", "frame", "frame", "up", "frame", "text x"}),
            "Zelx"},
        // Ctrl+A held through End, Left and Delete, then a paste.
        HeldKeysCase{"EditingKeysUnderCtrlA",
                     Join(kClickInTheBox,
                          {"key 17 down", "key 65 down", "key 37 down", "key 37 up", "key 46 down", "key 46 up",
                           "key 35 down", "key 35 up", "key 86 down", "key 86 up", "key 65 up", "key 17 up", "text z"}),
                     "Zelk小游z"},
        // Select all, then the selection grows and shrinks by a drag while
        // the keys are still held.
        HeldKeysCase{"SelectAllDuringADrag",
                     Join(kHoldInTheBox, {"key 17 down", "key 65 down", "frame", "mouse 0 38", "frame", "frame",
                                          "frame", "key 36 down", "key 36 up", "frame", "up", "frame", "key 65 up",
                                          "key 17 up", "key 8 down", "key 8 up", "text q"}),
                     "qZelk小游戏"}),
    [](const ::testing::TestParamInfo<HeldKeysCase>& info) { return std::string(info.param.label); });

class ScrollTest : public TextBoxTest {};

TEST_F(ScrollTest, LongTextScrollsSoThatTheCaretStaysVisible)
{
    MakeBox(24);  // ten Chinese characters: 240 pixels in a 160-pixel box
    Click(kX + 10, kY + 8);
    Type("一二三四五六七八九十");
    Frame();
    for (int i = 0; i < 60 && !box->caretVisible(); ++i) Frame(0.05f);
    ASSERT_TRUE(box->caretVisible());
    EXPECT_FLOAT_EQ(box->textX(), kX - 80);
    const hgeQuad* caret = CaretQuad();
    ASSERT_NE(caret, nullptr);
    EXPECT_FLOAT_EQ(caret->v[0].x, kX + 160 - 1) << "the caret sits at the right edge";

    Press(HGEK_HOME);
    Frame();
    EXPECT_FLOAT_EQ(box->textX(), kX) << "back at the start, no scroll";
    Press(HGEK_END);
    Press(HGEK_LEFT);
    Frame();
    EXPECT_FLOAT_EQ(box->textX(), kX - 56) << "nine characters: 216 pixels, 56 beyond the box";
}

TEST_F(ScrollTest, DrawingIsClippedToTheFrame)
{
    MakeBox(24);
    Click(kX + 10, kY + 8);
    Type("一二三四五六七八九十");
    Frame();
    bool leftOfBox = false;
    for (const hgeQuad& q : quads)
        if (q.tex != 0 && q.v[0].x < kX - 1) leftOfBox = true;
    EXPECT_TRUE(leftOfBox) << "glyphs scrolled out are drawn, to be clipped";
    // Nothing reaches the screen left of the frame.
    hge->Gfx_BeginScene(0);
    hge->Gfx_Clear(0xFFFFFFFF);
    box->render(kX, kY);
    std::vector<uint32_t> outside = hgetest::ReadPixels(0, int(kY), int(kX) - 2, 24);
    std::vector<uint32_t> inside = hgetest::ReadPixels(int(kX), int(kY), 160, 24);
    hge->Gfx_EndScene();
    ASSERT_FALSE(outside.empty());
    for (uint32_t p : outside) ASSERT_EQ(p | 0xFF000000, 0xFFFFFFFFu);
    int dark = 0;
    for (uint32_t p : inside) dark += (p & 0xFF) < 0x80;
    EXPECT_GT(dark, 100) << "the text shows inside";
}

class CompositionTest : public TypingTest {};

TEST_F(CompositionTest, ComposedTextShowsUnderlinedAtTheCaretUntilCommitted)
{
    Type("ab");
    Press(HGEK_LEFT);
    Feed("compose wang");
    Frame();
    EXPECT_EQ(Text(), "ab") << "nothing is typed while it is composed";
    int glyphs = 0;
    for (const hgeQuad& q : quads) glyphs += q.tex != 0;
    EXPECT_EQ(glyphs, 6) << "a, w, a, n, g, b";

    // The underline spans the composition: 4 Latin letters, 8 pixels each.
    hge->Gfx_BeginScene(0);
    hge->Gfx_Clear(0xFFFFFFFF);
    box->render(kX, kY);
    std::vector<uint32_t> line = hgetest::ReadPixels(0, int(kY) + 16, 240, 1);
    hge->Gfx_EndScene();
    ASSERT_EQ(line.size(), 240u);
    int first = -1, last = -1;
    for (int x = 0; x < 240; ++x)
        if ((line[size_t(x)] & 0xFFFFFF) == 0) {
            if (first < 0) first = x;
            last = x;
        }
    EXPECT_EQ(first, int(kX) + 8);
    EXPECT_NEAR(last, int(kX) + 8 + 32, 1);

    // Keys belong to the input method while it composes.
    Press(HGEK_BACKSPACE);
    Press(HGEK_HOME);
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(box->caret(), 1);

    Type("王");
    Frame();
    EXPECT_EQ(Text(), "a王b");
    EXPECT_STREQ(hge->Input_GetComposition(), "");
    Press(HGEK_BACKSPACE);
    EXPECT_EQ(Text(), "ab") << "committed, the keys are the box's again";
}

}  // namespace
