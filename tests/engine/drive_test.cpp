// Drive scripts through the real frame loop: input, shots, dumps, quit.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/drive_script.h"
#include "engine/engine_fixture.h"
#include "engine/modal.h"

namespace {

// What the game logic saw in one frame. DriveFrame adds exactly one per call, so the tests can use
// the frame number as the index into g_frames.
struct FrameSeen {
    float x, y;
    bool held, wentDown, wentUp, keyA;
    float dt;
    std::string answer;  // what a file dialog in this frame would be told
};

// The engine's callbacks are plain functions and cannot carry a test object, so they share these
// globals with the tests. DriveTest::SetUp sets or clears all four before each test.
HGE* g_engine = nullptr;
std::vector<FrameSeen> g_frames;
std::vector<std::pair<unsigned, WPARAM>> g_messages;
WNDPROC g_previous = nullptr;

// Copies the input state while the frame runs, because the edges and positions change with the
// next one. Returning true ends the loop, here at the 201st frame at the latest.
bool DriveFrame()
{
    FrameSeen f{};
    g_engine->Input_GetMousePos(&f.x, &f.y);
    f.held = g_engine->Input_GetKeyState(HGEK_LBUTTON);
    f.wentDown = g_engine->Input_KeyDown(HGEK_LBUTTON);
    f.wentUp = g_engine->Input_KeyUp(HGEK_LBUTTON);
    f.keyA = g_engine->Input_GetKeyState('A');
    f.dt = g_engine->Timer_GetDelta();
    // Takes at most one answer per frame, so several queued together show up in successive frames.
    const engine::FileAnswer answer = engine::TakeFileAnswer();
    if (answer.kind == engine::FileAnswer::Kind::Path) f.answer = answer.path;
    if (answer.kind == engine::FileAnswer::Kind::Cancel) f.answer = "<cancel>";
    g_frames.push_back(f);
    return g_frames.size() > 200;  // a script that forgets to quit
}

// A red 8x8 square under the mouse on white.
bool DriveRender()
{
    g_engine->Gfx_BeginScene(0);
    g_engine->Gfx_Clear(0xFFFFFFFF);
    float x, y;
    g_engine->Input_GetMousePos(&x, &y);
    // With the mouse at 40, 16 this covers columns 40 to 47 and rows 16 to 23, which the shot test
    // samples.
    hgeQuad q = MakeQuad(x, y, x + 8, y + 8, 0xFFFF0000);
    g_engine->Gfx_RenderQuad(&q);
    g_engine->Gfx_EndScene();
    return false;
}

// Records each message in order of arrival, then hands it to the procedure that was installed
// before, so recording does not swallow it.
LRESULT DriveProc(HWND wnd, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    g_messages.push_back({msg, wParam});
    return g_engine->CallWindowProc(g_previous, wnd, msg, wParam, lParam);
}

class DriveTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The base class goes first, since hge is used straight after it.
        EngineTest::SetUp();
        g_engine = hge;
        g_frames.clear();
        g_messages.clear();
        hge->System_SetState(HGE_FRAMEFUNC, DriveFrame);
        hge->System_SetState(HGE_RENDERFUNC, DriveRender);
        // DriveProc forwards to this procedure, so it has to be stored before the loop delivers a
        // message.
        g_previous = hge->System_SetWindowProc(DriveProc);
    }
    void TearDown() override
    {
        // A test may install a dump function that refers to its own locals; removing it here keeps
        // it from outliving them.
        hgetest::SetDumpFunction(nullptr);
        EngineTest::TearDown();
    }
    // Runs the loop over a script; true when System_Start returned true.
    bool Run(const std::string& script)
    {
        // The engine is already set up at this point, so the script is picked up by System_Start.
        // The file and both variables must be in place before that call, and the two guards live
        // until it has returned.
        WriteFile(dir.file("drive.txt"), script);
        ScopedEnv drive("TAVORINE_DRIVE", dir.file("drive.txt").c_str());
        ScopedEnv fast("TAVORINE_FAST", "1");
        return hge->System_Start();
    }

    TempDir dir;
};

TEST_F(DriveTest, InputCommandsActBeforeTheirFrame)
{
    ASSERT_TRUE(
        Run("0 mouse 10 20\n"
            "2 down\n"
            "2 mouse 30 40\n"
            "4 up\n"
            "5 key 65 down\n"
            "6 key 65 up\n"
            "6 quit\n"));
    ASSERT_EQ(g_frames.size(), 7u) << "frames 0 to 6, quit after the last";
    EXPECT_FLOAT_EQ(g_frames[0].x, 10);
    EXPECT_FLOAT_EQ(g_frames[0].y, 20);
    EXPECT_FALSE(g_frames[1].held);
    // Both commands of frame 2 have acted by the time its logic runs: the press and the move
    // written after it.
    EXPECT_TRUE(g_frames[2].held);
    EXPECT_TRUE(g_frames[2].wentDown);
    EXPECT_FLOAT_EQ(g_frames[2].x, 30);
    // held lasts from the down to the up, while wentDown is true for frame 2 alone.
    EXPECT_TRUE(g_frames[3].held);
    EXPECT_FALSE(g_frames[3].wentDown);
    EXPECT_FALSE(g_frames[4].held);
    EXPECT_TRUE(g_frames[4].wentUp);
    EXPECT_TRUE(g_frames[5].keyA);
    EXPECT_FALSE(g_frames[6].keyA);
}

// A down and an up on one frame are a whole click: the press is seen on that
// frame, the release on the next, where the mouse was; a move after the up
// waits with it.
TEST_F(DriveTest, DownAndUpInOneFrameAreSeenInTurn)
{
    ASSERT_TRUE(
        Run("1 mouse 10 20\n"
            "1 down\n"
            "1 up\n"
            "1 mouse 50 60\n"
            "3 key 65 down\n"
            "3 key 65 up\n"
            "5 quit\n"));
    ASSERT_EQ(g_frames.size(), 6u);
    EXPECT_TRUE(g_frames[1].held && g_frames[1].wentDown && !g_frames[1].wentUp);
    EXPECT_FLOAT_EQ(g_frames[1].x, 10);
    EXPECT_TRUE(!g_frames[2].held && g_frames[2].wentUp && !g_frames[2].wentDown);
    EXPECT_FLOAT_EQ(g_frames[2].x, 50) << "the move after the up comes with it";
    EXPECT_FLOAT_EQ(g_frames[2].y, 60);
    EXPECT_FALSE(g_frames[3].wentUp) << "the edge lasts one frame";
    // Keys are spread out in the same way: the up written for frame 3 is seen in frame 4.
    EXPECT_TRUE(g_frames[3].keyA);
    EXPECT_FALSE(g_frames[4].keyA);
}

TEST_F(DriveTest, KeysAndTextGoThroughTheWindowProcedure)
{
    ASSERT_TRUE(
        Run("1 key 17 down\n"
            "1 key 65 down\n"
            "2 key 65 up\n"
            "2 key 17 up\n"
            "3 text a 中\n"
            "3 key 13 down\n"
            "3 quit\n"));
    // With Ctrl (17) held, A yields the control character 1 instead of a letter. The typed text
    // arrives as characters without key messages, and 中 as one WM_IME_CHAR with its GBK code
    // 0xD6D0. Enter gives a key message and then character 13.
    std::vector<std::pair<unsigned, WPARAM>> expected = {
        {WM_KEYDOWN, 17}, {WM_KEYDOWN, 65}, {WM_CHAR, 1},          {WM_KEYUP, 65},   {WM_KEYUP, 17},
        {WM_CHAR, 'a'},   {WM_CHAR, ' '},   {WM_IME_CHAR, 0xD6D0}, {WM_KEYDOWN, 13}, {WM_CHAR, 13}};
    EXPECT_EQ(g_messages, expected);
}

// Both strings gain one entry per frame, closed by a semicolon, so the position of an entry tells
// its frame.
std::string g_composition;
std::string g_clipboard;

// Stands in for DriveFrame and ends by calling it, so that g_frames and the limit on frames still
// work.
bool RecordComposeAndClip()
{
    int cursor = 0;
    std::string text = g_engine->Input_GetComposition(&cursor);
    g_composition += text + "@" + std::to_string(cursor) + ";";
    // SDL hands over a copy that the caller must release with SDL_free; the check below keeps a
    // null from reaching std::string.
    char* clip = SDL_GetClipboardText();
    g_clipboard += std::string(clip ? clip : "") + ";";
    SDL_free(clip);
    return DriveFrame();
}

TEST_F(DriveTest, ComposeShowsUntilTextCommitsItAndClipSetsTheClipboard)
{
    // SetUp does not clear these two, so the test does it itself.
    g_composition.clear();
    g_clipboard.clear();
    hge->System_SetState(HGE_FRAMEFUNC, RecordComposeAndClip);
    ASSERT_TRUE(
        Run("1 compose wang\n"
            "1 clip 剪贴 板\n"
            "2 compose 王\n"
            "3 text 王\n"
            "4 compose x\n"
            "5 compose\n"
            "5 clip\n"
            "5 quit\n"));
    // Frames 0 to 5 in turn: nothing, "wang", 王, nothing once the text is committed, "x", and
    // nothing after the empty compose. The cursor counts characters, not bytes: 王 takes three
    // bytes in UTF-8 but gives 1.
    EXPECT_EQ(g_composition, "@0;wang@4;王@1;@0;x@1;@0;");
    // Frame 0 shows whatever the clipboard held before the script, so its entry is cut off. Frames
    // 1 to 4 hold the text and frame 5 the empty clip.
    EXPECT_EQ(g_clipboard.substr(g_clipboard.find(';') + 1), "剪贴 板;剪贴 板;剪贴 板;剪贴 板;;");
    std::vector<std::pair<unsigned, WPARAM>> expected = {{WM_IME_CHAR, 0xCDF5}};
    EXPECT_EQ(g_messages, expected) << "only committed text is typed";
}

TEST_F(DriveTest, ScriptInputReplacesTheRealMouse)
{
    // Both events are waiting in SDL's queue when the loop starts. Neither the position 50, 50 nor
    // the press may reach a frame.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 50;
    e.motion.y = 50;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&e);
    ASSERT_TRUE(Run("0 mouse 3 4\n1 quit\n"));
    EXPECT_FLOAT_EQ(g_frames[1].x, 3);
    EXPECT_FALSE(g_frames[0].held);
    EXPECT_FALSE(g_frames[1].held);
}

// Answers wait for a dialog to take them, oldest first; each is taken once.
TEST_F(DriveTest, ChooseQueuesAnswersForTheFileDialogs)
{
    // Frame 0 must find no answer, so starting a script has to drop what was queued earlier.
    engine::QueueFileAnswer({engine::FileAnswer::Kind::Path, "left over from before the run"});
    ASSERT_TRUE(
        Run("1 choose /tmp/a b.tvr\n"
            "1 choose cancel\n"
            "3 quit\n"));
    // The two answers given for frame 1 are taken in frames 1 and 2, and frame 3 finds the queue
    // empty.
    ASSERT_EQ(g_frames.size(), 4u);
    EXPECT_EQ(g_frames[0].answer, "");
    EXPECT_EQ(g_frames[1].answer, "/tmp/a b.tvr");
    EXPECT_EQ(g_frames[2].answer, "<cancel>");
    EXPECT_EQ(g_frames[3].answer, "");
}

TEST_F(DriveTest, FramesGetTheFixedDelta)
{
    // Must be set before Run, which starts the loop. Each frame then reports 0.25 seconds, however
    // long it really took.
    ScopedEnv dt("TAVORINE_DT", "0.25");
    ASSERT_TRUE(Run("3 quit\n"));
    ASSERT_EQ(g_frames.size(), 4u);
    for (const FrameSeen& f : g_frames) EXPECT_FLOAT_EQ(f.dt, 0.25f);
}

TEST_F(DriveTest, DefaultDeltaIsASixtiethOfASecond)
{
    ASSERT_TRUE(Run("1 quit\n"));
    for (const FrameSeen& f : g_frames) EXPECT_FLOAT_EQ(f.dt, 1.0f / 60);
}

TEST_F(DriveTest, ShotWritesTheFrameAsPresented)
{
    std::string shot = dir.file("frame.png");
    ASSERT_TRUE(Run("0 mouse 40 16\n2 shot " + shot + "\n2 quit\n"));
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // Brings the picture into one known 32-bit layout, so a pixel can be read as a Uint32 and
    // compared with 0xAARRGGBB.
    SDL_Surface* png = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(png->w, 64);
    EXPECT_EQ(png->h, 64);
    // pitch is in bytes, so dividing by 4 turns the row offset into pixels.
    auto at = [&](int x, int y) { return static_cast<Uint32*>(png->pixels)[y * png->pitch / 4 + x]; };
    EXPECT_EQ(at(44, 20), 0xFFFF0000u) << "the square under the mouse";
    EXPECT_EQ(at(10, 10), 0xFFFFFFFFu) << "opaque white elsewhere";
    // One pixel left of the square's edge at 40, so a picture shifted by a single column would
    // fail.
    EXPECT_EQ(at(39, 20), 0xFFFFFFFFu);
    SDL_FreeSurface(png);
}

TEST_F(DriveTest, ShotWithRelativePathLandsInTheWorkingDirectory)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // The working directory belongs to the whole process. The result is only stored here, so that
    // the directory is put back before a failed run can leave the test.
    bool ran = Run("0 shot rel.png\n0 quit\n");
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_TRUE(ran);
    EXPECT_FALSE(ReadFile(dir.file("rel.png")).empty());
}

TEST_F(DriveTest, DumpWritesTheDumpFunctionsJson)
{
    std::string first = dir.file("first.json"), second = dir.file("second.json");
    int calls = 0;
    // Numbers its calls from 2, so the values 2 and 3 below show one call per dump and none for
    // the frames between.
    hgetest::SetDumpFunction([&] { return "{\"scene\": " + std::to_string(2 + calls++) + "}"; });
    ASSERT_TRUE(Run("1 dump " + first + "\n4 dump " + second + "\n4 quit\n"));
    // The dump adds the final newline itself; the function's text has none.
    EXPECT_EQ(ReadFile(first), "{\"scene\": 2}\n");
    EXPECT_EQ(ReadFile(second), "{\"scene\": 3}\n");
}

TEST_F(DriveTest, DumpWithoutAFunctionIsAnEmptyObject)
{
    std::string path = dir.file("d.json");
    ASSERT_TRUE(Run("0 dump " + path + "\n0 quit\n"));
    EXPECT_EQ(ReadFile(path), "{}\n");
}

TEST_F(DriveTest, QuitInTheSameFrameAsAShotComesAfterIt)
{
    std::string shot = dir.file("last.png");
    // quit stands first, yet the shot must still be written: the frame's remaining commands act
    // before the loop ends.
    ASSERT_TRUE(Run("0 quit\n0 shot " + shot + "\n"));
    EXPECT_EQ(g_frames.size(), 1u);
    EXPECT_FALSE(ReadFile(shot).empty());
}

// close is the window's close button: the loop ends after the next frame's
// events, as it does when the window manager asks.
TEST_F(DriveTest, CloseEndsTheLoopLikeTheCloseButton)
{
    ASSERT_TRUE(Run("3 close\n"));
    // close acts after frame 3, so frames 0 to 3 have run and no fifth follows.
    EXPECT_EQ(g_frames.size(), 4u);
}

// A bad script stops the process before the first frame, exit code 2, the
// message naming the line on standard error.
void RunScriptAndExit(const std::string& path, const char* dtValue)
{
    // Runs in the child process of an EXPECT_EXIT, so the variables and the engine set up here
    // never touch the parent.
    setenv("TAVORINE_DRIVE", path.c_str(), 1);
    if (dtValue) setenv("TAVORINE_DT", dtValue, 1);
    HGE* hge = hgeCreate(HGE_VERSION);
    hge->System_SetState(HGE_SCREENWIDTH, 32);
    hge->System_SetState(HGE_SCREENHEIGHT, 32);
    // Leaves a line on standard error if it is ever called, which NoFrameRunsBeforeTheError would
    // notice.
    hge->System_SetState(
        HGE_FRAMEFUNC, +[] {
            std::fprintf(stderr, "a frame ran\n");
            return true;
        });
    // 99 here and 0 below both differ from the expected 2, so neither a failed start nor an
    // accepted script can pass for a refusal.
    if (!hge->System_Initiate()) std::_Exit(99);
    hge->System_Start();
    std::_Exit(0);
}

class DriveErrors : public ::testing::Test {
protected:
    // In this style the child starts the test program afresh and runs the test again up to its
    // EXPECT_EXIT, instead of carrying on from a fork. Files the test writes beforehand are
    // therefore written in the child too.
    void SetUp() override { ::testing::FLAGS_gtest_death_test_style = "threadsafe"; }
    TempDir dir;
};

TEST_F(DriveErrors, MalformedLineExitsWithTheLineNamed)
{
    WriteFile(dir.file("bad.txt"), "0 mouse 1 2\n1 mouse 3\n2 quit\n");
    EXPECT_EXIT(RunScriptAndExit(dir.file("bad.txt"), nullptr), ::testing::ExitedWithCode(2),
                "line 2: \"1 mouse 3\": missing arguments");
}

TEST_F(DriveErrors, NoFrameRunsBeforeTheError)
{
    WriteFile(dir.file("bad.txt"), "0 quit\n9 explode\n");
    EXPECT_EXIT(RunScriptAndExit(dir.file("bad.txt"), nullptr), ::testing::ExitedWithCode(2),
                "^[^\n]*line 2[^\n]*explode[^\n]*\n$");
}

TEST_F(DriveErrors, UnreadableScriptExits)
{
    EXPECT_EXIT(RunScriptAndExit(dir.file("missing.txt"), nullptr), ::testing::ExitedWithCode(2), "missing.txt");
}

// A drive script must be a regular file: a folder, a device without end or
// a pipe nobody writes to is refused at once instead of read for ever.
TEST_F(DriveErrors, ScriptsThatAreNotRegularFilesAreRefused)
{
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    // Each path may be refused with either wording, but exit code 2 is required for all three.
    for (const std::string& path : {dir.path(), std::string("/dev/zero"), dir.file("pipe")})
        EXPECT_EXIT(RunScriptAndExit(path, nullptr), ::testing::ExitedWithCode(2),
                    "It is (a folder|not a regular file)")
            << path;
}

// A line longer than a few kilobytes is refused; the message quotes its
// start, and bytes that are not text reach the terminal escaped.
TEST_F(DriveErrors, OverLongLinesAndRawBytesAreToldSafely)
{
    // 7 characters for "0 text " and 4096 for the x's make the 4103 in the message.
    WriteFile(dir.file("long.txt"), "0 text " + std::string(kDriveLineLimit, 'x') + "\n0 quit\n");
    EXPECT_EXIT(RunScriptAndExit(dir.file("long.txt"), nullptr), ::testing::ExitedWithCode(2),
                "line 1: \"0 text x+\\.\\.\\.\": the line is 4103 characters long, more than 4096\n$");
    // An escape sequence that would clear the terminal, then a byte that cannot occur in UTF-8.
    WriteFile(dir.file("raw.txt"), "0 text \x1b[2J\xff\n");
    // Four backslashes here are two in the pattern and match one in the output, so the bytes must
    // appear as the visible text \x1B and \xFF.
    EXPECT_EXIT(RunScriptAndExit(dir.file("raw.txt"), nullptr), ::testing::ExitedWithCode(2),
                "\"0 text \\\\x1B\\[2J\\\\xFF\": text is not valid UTF-8");
}

TEST_F(DriveErrors, BadDeltaExits)
{
    WriteFile(dir.file("ok.txt"), "0 quit\n");
    // The script itself is valid, so the refusal has to come from the delta: first a word, then a
    // negative number.
    EXPECT_EXIT(RunScriptAndExit(dir.file("ok.txt"), "fast"), ::testing::ExitedWithCode(2), "TAVORINE_DT");
    EXPECT_EXIT(RunScriptAndExit(dir.file("ok.txt"), "-1"), ::testing::ExitedWithCode(2), "TAVORINE_DT");
}

}  // namespace
