/*
 * Checks the path from SDL keyboard and text input to Windows-style messages, first in pieces and
 * then through the engine's frame loop. The table tests call the translation functions directly
 * and compare whole message lists. The later tests push synthetic SDL events, install a recording
 * window procedure and run the engine for a frame or two, then look at what arrived. The recording
 * procedure and frame functions share file-level globals, so a test sets the engine pointer and
 * clears the record before starting the loop.
 */
#include "engine/window_messages.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/engine_fixture.h"

namespace {

// The low bits of a key message's lParam hold the repeat count, here 1.
constexpr LPARAM kDown = 1;
// Bit 30 says the key was already down before this message, which marks an auto-repeat.
constexpr LPARAM kRepeat = 1 | (LPARAM(1) << 30);
// A release sets bit 31 as well as bit 30: the key was down and is now going up.
constexpr LPARAM kUp = 1 | (LPARAM(1) << 30) | (LPARAM(1) << 31);

struct KeyCase {
    const char* name;
    // A Windows virtual key code, so a letter is its capital: 'A' is 65. With Ctrl held the
    // character is the code less 64, giving 1 for A and 26 for Z.
    int vk;
    bool down, repeat, ctrl, alt;
    // In order of delivery, the key message before its character. Empty means that no message at
    // all may come out, as for key 0.
    std::vector<WindowMessage> expected;
};

class KeyTranslation : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslation, GivesKeyMessageAndCharacter)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(TranslateKey(c.vk, c.down, c.repeat, c.ctrl, c.alt), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, KeyTranslation,
    ::testing::Values(
        KeyCase{"CtrlA", 'A', true, false, true, false, {{WM_KEYDOWN, 'A', kDown}, {WM_CHAR, 1, kDown}}},
        KeyCase{"CtrlZ", 'Z', true, false, true, false, {{WM_KEYDOWN, 'Z', kDown}, {WM_CHAR, 26, kDown}}},
        KeyCase{"Enter", 13, true, false, false, false, {{WM_KEYDOWN, 13, kDown}, {WM_CHAR, 13, kDown}}},
        KeyCase{"Backspace", 8, true, false, false, false, {{WM_KEYDOWN, 8, kDown}, {WM_CHAR, 8, kDown}}},
        KeyCase{"Tab", 9, true, false, false, false, {{WM_KEYDOWN, 9, kDown}, {WM_CHAR, 9, kDown}}},
        KeyCase{"Escape", 27, true, false, false, false, {{WM_KEYDOWN, 27, kDown}, {WM_CHAR, 27, kDown}}},
        KeyCase{"BackspaceRepeats", 8, true, true, false, false,
                {{WM_KEYDOWN, 8, kRepeat}, {WM_CHAR, 8, kRepeat}}},
        // Plain letters arrive as text, not from the key.
        KeyCase{"LetterAlone", 'A', true, false, false, false, {{WM_KEYDOWN, 'A', kDown}}},
        KeyCase{"CtrlDigit", '1', true, false, true, false, {{WM_KEYDOWN, '1', kDown}}},
        KeyCase{"Home", HGEK_HOME, true, false, false, false, {{WM_KEYDOWN, HGEK_HOME, kDown}}},
        KeyCase{"AltEnter", 13, true, false, false, true, {{WM_KEYDOWN, 13, kDown}}},
        KeyCase{"EnterUp", 13, false, false, false, false, {{WM_KEYUP, 13, kUp}}},
        KeyCase{"CtrlAUp", 'A', false, false, true, false, {{WM_KEYUP, 'A', kUp}}},
        KeyCase{"NoKey", 0, true, false, false, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct TextCase {
    const char* name;
    const char* codepage;
    const char* utf8;
    // A two-byte character is one WM_IME_CHAR with the first byte high: 中 is D6 D0 in GBK, so
    // 0xD6D0. The last number of each message is its lParam, a repeat count of 1.
    std::vector<WindowMessage> expected;
};

class TextTranslation : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextTranslation, GivesOneMessagePerCharacter)
{
    const TextCase& c = GetParam();
    // Each case builds its own translator, so nothing carries over from one string to the next.
    TextTranslator translator(c.codepage);
    EXPECT_EQ(translator.translate(c.utf8), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, TextTranslation,
    ::testing::Values(
        TextCase{"Ascii", "GBK", "a", {{WM_CHAR, 'a', 1}}},
        TextCase{"Space", "GBK", " ", {{WM_CHAR, ' ', 1}}},
        TextCase{"Chinese", "GBK", "中", {{WM_IME_CHAR, 0xD6D0, 1}}},
        TextCase{"Mixed", "GBK", "a中b文",
                 {{WM_CHAR, 'a', 1}, {WM_IME_CHAR, 0xD6D0, 1}, {WM_CHAR, 'b', 1}, {WM_IME_CHAR, 0xCEC4, 1}}},
        // Not in the code page: dropped, the rest goes on.
        TextCase{"Unmappable", "GBK", "x\xF0\x9F\x98\x80y", {{WM_CHAR, 'x', 1}, {WM_CHAR, 'y', 1}}},
        // A single-byte code page with the high bit set is still one WM_CHAR.
        TextCase{"Latin1", "CP1252", "é", {{WM_CHAR, 0xE9, 1}}},
        // An unknown code page lets ASCII through only.
        TextCase{"UnknownCodePage", "NO-SUCH-CODEPAGE", "a中", {{WM_CHAR, 'a', 1}}},
        TextCase{"Empty", "GBK", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(TextTranslator, KnowsWhetherTheCodePageExists)
{
    EXPECT_TRUE(TextTranslator("GBK").valid());
    // Not valid, yet still usable: the table above has the same name passing ASCII through.
    EXPECT_FALSE(TextTranslator("NO-SUCH-CODEPAGE").valid());
}

struct SdlKeyCase {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    int vk;
};

// Left and right modifiers share one code, as do Return and the keypad's Enter. A key with no
// counterpart gives 0, for which TranslateKey returns no messages.
TEST(VirtualKeys, FollowTheWindowsNumbering)
{
    const SdlKeyCase cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 'A'},
        {SDLK_z, SDL_SCANCODE_Z, 'Z'},
        {SDLK_0, SDL_SCANCODE_0, '0'},
        {SDLK_9, SDL_SCANCODE_9, '9'},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
        {SDLK_TAB, SDL_SCANCODE_TAB, 9},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17},
        {SDLK_LALT, SDL_SCANCODE_LALT, 18},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
        {SDLK_END, SDL_SCANCODE_END, 35},
        {SDLK_HOME, SDL_SCANCODE_HOME, 36},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
        {SDLK_UP, SDL_SCANCODE_UP, 38},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 46},
        {SDLK_F1, SDL_SCANCODE_F1, 112},
        {SDLK_F12, SDL_SCANCODE_F12, 123},
        // A Cyrillic layout's letter key: by its position.
        {0x444, SDL_SCANCODE_A, 'A'},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const SdlKeyCase& c : cases) EXPECT_EQ(VirtualKeyFromSdl(c.sym, c.scancode), c.vk) << "SDL key " << c.sym;
}

// ---------------------------------------------------------------- through the frame loop

struct Seen {
    unsigned msg;
    WPARAM wParam;
    bool ctrlDown;  // the engine's key state while the message was handled
    bool enterDown;
};
// Global because the window procedure and the frame functions are plain functions, with no
// argument through which a test could hand them its own state.
std::vector<Seen> g_seen;
HGE* g_engine = nullptr;
// What System_SetWindowProc returned. RecordingProc forwards to it, so it has to be filled in
// before the loop delivers anything.
WNDPROC g_previous = nullptr;
bool g_keyDownA = false;

LRESULT RecordingProc(HWND wnd, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    // The key state is read before the message is passed on, so it is the state a real handler
    // would find on entry.
    g_seen.push_back({msg, wParam, g_engine->Input_GetKeyState(HGEK_CTRL), g_engine->Input_GetKeyState(HGEK_ENTER)});
    return g_engine->CallWindowProc(g_previous, wnd, msg, wParam, lParam);
}

// Returning true ends the loop, so System_Start comes back to the test after a single frame.
bool StopAfterOneFrame()
{
    g_keyDownA = g_engine->Input_KeyDown('A');
    return true;
}

// The second frame: what the first one left for it.
int g_frames = 0;
bool g_keyUpA = false;
bool StopAfterTwoFrames()
{
    // The count goes up first, so frame 1 samples the press and frame 2 the release. It must be 0
    // before each start: left at 2 it would go on to 3, and the equality below would never stop
    // the loop.
    if (++g_frames == 1)
        g_keyDownA = g_engine->Input_KeyDown('A');
    else
        g_keyUpA = g_engine->Input_KeyUp('A');
    return g_frames == 2;
}

void PushKey(Uint32 type, SDL_Keycode sym, SDL_Scancode sc)
{
    // Zeroed, so the event carries no modifier flags: Ctrl+A is recognised from the Ctrl press
    // pushed before it.
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    // SDL returns 1 when the event was queued, 0 when a filter dropped it. A failed ASSERT here
    // leaves only this helper, and the test runs on.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

void PushText(const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Cuts the text to the event's fixed buffer and always terminates it, so test strings must be
    // short enough to fit.
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

class WindowProcTest : public EngineTest {};

TEST_F(WindowProcTest, KeyboardAndTextReachTheInstalledProcedure)
{
    g_engine = hge;
    g_seen.clear();
    g_previous = hge->System_SetWindowProc(RecordingProc);
    ASSERT_NE(g_previous, nullptr) << "the engine's own procedure comes back";

    PushKey(SDL_KEYDOWN, SDLK_LCTRL, SDL_SCANCODE_LCTRL);
    PushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
    PushKey(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A);
    PushKey(SDL_KEYUP, SDLK_LCTRL, SDL_SCANCODE_LCTRL);
    PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN);
    PushText("中a");
    // A's release in the same frame as its press waits for the next frame,
    // and everything after it with it.
    g_frames = 0;
    hge->System_SetState(HGE_FRAMEFUNC, StopAfterTwoFrames);
    ASSERT_TRUE(hge->System_Start());

    std::vector<std::pair<unsigned, WPARAM>> messages;
    for (const Seen& s : g_seen) messages.push_back({s.msg, s.wParam});
    std::vector<std::pair<unsigned, WPARAM>> expected = {
        {WM_KEYDOWN, HGEK_CTRL},  {WM_KEYDOWN, 'A'}, {WM_CHAR, 1},          {WM_KEYUP, 'A'}, {WM_KEYUP, HGEK_CTRL},
        {WM_KEYDOWN, HGEK_ENTER}, {WM_CHAR, 13},     {WM_IME_CHAR, 0xD6D0}, {WM_CHAR, 'a'}};
    // Fatal on a mismatch, because the checks below index the record by position: 2 is Ctrl+A's
    // character, 4 is Ctrl's release, 6 is Enter's character.
    ASSERT_EQ(messages, expected);
    // The key state already shows the key when its messages are handled.
    EXPECT_TRUE(g_seen[2].ctrlDown) << "Ctrl+A's character is handled with Ctrl down";
    EXPECT_FALSE(g_seen[4].ctrlDown) << "Ctrl's key-up is handled with Ctrl up";
    EXPECT_TRUE(g_seen[6].enterDown);
    EXPECT_TRUE(g_keyDownA) << "a press and release between frames is a press";
    EXPECT_TRUE(g_keyUpA) << "and a release in the frame after";
    EXPECT_FALSE(hge->Input_GetKeyState('A'));
    // No release was pushed for Enter, so it stays down after the loop ends.
    EXPECT_TRUE(hge->Input_GetKeyState(HGEK_ENTER));

    // Putting the engine's procedure back returns ours.
    EXPECT_EQ(hge->System_SetWindowProc(g_previous), RecordingProc);
}

TEST_F(WindowProcTest, CodePageStateChoosesTheConversion)
{
    g_engine = hge;
    g_seen.clear();
    EXPECT_STREQ(hge->System_GetState(HGE_CODEPAGE), "GBK");
    hge->System_SetState(HGE_CODEPAGE, "CP1252");
    g_previous = hge->System_SetWindowProc(RecordingProc);
    PushText("é");
    hge->System_SetState(HGE_FRAMEFUNC, StopAfterOneFrame);
    ASSERT_TRUE(hge->System_Start());
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].msg, WM_CHAR);
    // é is the single byte E9 in CP1252, hence a WM_CHAR and not a WM_IME_CHAR.
    EXPECT_EQ(g_seen[0].wParam, 0xE9u);
    hge->System_SetWindowProc(g_previous);
}

// A code page the system cannot convert is replaced by the default one for
// everything that asks the engine (typing, the font, the name box), and the
// log says so once.
TEST_F(WindowProcTest, AnUnknownCodePageFallsBackOnceLogged)
{
    g_engine = hge;
    g_seen.clear();
    std::vector<std::string> lines;
    // The observer holds a reference to the local list, so it is removed below before the list
    // goes out of scope.
    hgetest::SetLogObserver([&](const std::string& l) { lines.push_back(l); });
    hge->System_SetState(HGE_CODEPAGE, "GBKX");
    // Setting the same unknown name again must add no second line to the log.
    hge->System_SetState(HGE_CODEPAGE, "GBKX");
    hgetest::SetLogObserver(nullptr);
    EXPECT_STREQ(hge->System_GetState(HGE_CODEPAGE), "GBK");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Unknown code page GBKX: text uses GBK instead");

    g_previous = hge->System_SetWindowProc(RecordingProc);
    PushText("a中");
    hge->System_SetState(HGE_FRAMEFUNC, StopAfterOneFrame);
    ASSERT_TRUE(hge->System_Start());
    std::vector<std::pair<unsigned, WPARAM>> messages;
    for (const Seen& s : g_seen) messages.push_back({s.msg, s.wParam});
    const std::vector<std::pair<unsigned, WPARAM>> expected = {{WM_CHAR, 'a'}, {WM_IME_CHAR, 0xD6D0}};
    EXPECT_EQ(messages, expected) << "Chinese is still typed, as GBK";
    hge->System_SetWindowProc(g_previous);
    hge->System_SetState(HGE_CODEPAGE, "GBK");
}

TEST_F(WindowProcTest, DesktopTextInputIsOnOnlyWhileAFieldAsksForIt)
{
    EXPECT_FALSE(hge->Input_IsTextInput());
    EXPECT_FALSE(SDL_IsTextInputActive()) << "keys on the board must start no composition";
    hge->Input_SetTextInput(true, 200, 281, 160, 16);
    EXPECT_TRUE(hge->Input_IsTextInput());
    EXPECT_TRUE(SDL_IsTextInputActive());
    hge->Input_SetTextInput(true, 210, 281, 160, 16);  // moved: stays on
    EXPECT_TRUE(SDL_IsTextInputActive());
    hge->Input_SetTextInput(false);
    EXPECT_FALSE(hge->Input_IsTextInput());
    EXPECT_FALSE(SDL_IsTextInputActive());
}

void PushEditing(const char* utf8, int start)
{
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    SDL_strlcpy(e.edit.text, utf8, sizeof e.edit.text);
    // The cursor's place within the composed text, which Input_GetComposition is expected to hand
    // back.
    e.edit.start = start;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

std::string g_composed;
bool RecordCompositionAndStop()
{
    // Starts at -1, so a cursor that was never written would show up as "@-1" in the recorded
    // string.
    int cursor = -1;
    std::string text = g_engine->Input_GetComposition(&cursor);
    g_composed = text + "@" + std::to_string(cursor);
    return true;
}

TEST_F(WindowProcTest, CompositionShowsUntilItIsCommittedOrTextInputEnds)
{
    g_engine = hge;
    g_seen.clear();
    g_previous = hge->System_SetWindowProc(RecordingProc);
    // Composition belongs to an active text field, so text input is switched on before any editing
    // event is pushed.
    hge->Input_SetTextInput(true, 0, 0, 160, 16);
    hge->System_SetState(HGE_FRAMEFUNC, RecordCompositionAndStop);

    PushEditing("xiao ming", 4);
    ASSERT_TRUE(hge->System_Start());
    EXPECT_EQ(g_composed, "xiao ming@4");
    EXPECT_TRUE(g_seen.empty()) << "nothing is typed while it is composed";

    PushText("小明");
    ASSERT_TRUE(hge->System_Start());
    EXPECT_EQ(g_composed, "@0");
    // One message for each of the two characters. The record was empty up to here, so both come
    // from the commit, which also cleared the composition and put the cursor at 0.
    EXPECT_EQ(g_seen.size(), 2u);

    PushEditing("wang", 2);
    ASSERT_TRUE(hge->System_Start());
    // No frame runs after this call: the composition must be gone as soon as it returns.
    hge->Input_SetTextInput(false);
    EXPECT_STREQ(hge->Input_GetComposition(), "") << "a field that lets go drops the composition";
    hge->System_SetWindowProc(g_previous);
}

}  // namespace
