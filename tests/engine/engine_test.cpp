/*
 * Tests the engine from creation to the frame loop: reference counting, states, log files, random
 * numbers, then input, focus and timing while the loop runs. The tests of the object, states,
 * startup, log and random numbers create and release their own engine, while the window and loop
 * tests get an initiated one from EngineTest. The loop's callbacks take no arguments, so they
 * share g_loop and g_away with the tests, which fill them in before System_Start and read them
 * after it returns. Input comes from SDL events pushed into the queue before or during the run.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <sstream>

#include "engine/engine_fixture.h"
#include "engine/modal.h"

namespace {

TEST(EngineObject, OneSharedReferenceCountedInstance)
{
    // A refused version returns null and leaves the count at 0, so there is nothing to release.
    EXPECT_EQ(hgeCreate(0x170), nullptr) << "another version";
    EXPECT_EQ(hgetest::ReferenceCount(), 0);
    HGE* a = hgeCreate(HGE_VERSION);
    HGE* b = hgeCreate(HGE_VERSION);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(hgetest::ReferenceCount(), 2);
    // 33 differs from the default, so reading it back after b's release tells the live object from
    // a newly made one.
    a->System_SetState(HGE_FPS, 33);
    b->Release();
    EXPECT_EQ(hgetest::ReferenceCount(), 1);
    EXPECT_EQ(a->System_GetState(HGE_FPS), 33) << "still the same live object";
    a->Release();
    EXPECT_EQ(hgetest::ReferenceCount(), 0);

    // After the last release a new object starts from the defaults.
    HGE* c = hgeCreate(HGE_VERSION);
    EXPECT_EQ(c->System_GetState(HGE_FPS), HGE_DEFAULT_FPS);
    c->Release();
}

TEST(EngineObject, LastReleaseShutsDownARunningEngine)
{
    HGE* hge = hgeCreate(HGE_VERSION);
    ASSERT_TRUE(hge->System_Initiate()) << hge->System_GetErrorMessage();
    ASSERT_NE(hge->System_GetState(HGE_HWND), nullptr);
    // System_Shutdown isn't called here, so this Release alone has to take down SDL's video.
    hge->Release();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "video is shut down with the last reference";
}

TEST(EngineStates, DefaultsBeforeAnythingIsSet)
{
    HGE* hge = hgeCreate(HGE_VERSION);
    // The values are written out as numbers, so a changed default constant fails here.
    EXPECT_EQ(hge->System_GetState(HGE_SCREENWIDTH), 800);
    EXPECT_EQ(hge->System_GetState(HGE_SCREENHEIGHT), 600);
    EXPECT_EQ(hge->System_GetState(HGE_FPS), 60);
    EXPECT_STREQ(hge->System_GetState(HGE_TITLE), "HGE");
    EXPECT_TRUE(hge->System_GetState(HGE_WINDOWED));
    EXPECT_TRUE(hge->System_GetState(HGE_TEXTUREFILTER));
    EXPECT_FALSE(hge->System_GetState(HGE_HIDEMOUSE));
    EXPECT_EQ(hge->System_GetState(HGE_LOGFILE), nullptr);
    EXPECT_EQ(hge->System_GetState(HGE_INIFILE), nullptr);
    EXPECT_STREQ(hge->System_GetState(HGE_CODEPAGE), "GBK");
    EXPECT_EQ(hge->System_GetState(HGE_HWND), nullptr) << "no window before System_Initiate";
    EXPECT_EQ(hge->System_GetState(HGE_FRAMEFUNC), nullptr);
    hge->Release();
}

// Two separate functions, so reading back the second shows that it replaced the first. The test
// using them never starts the loop, so neither is called.
bool CallbackA() { return false; }
bool CallbackB() { return false; }

TEST(EngineStates, EveryStateReadsBackWhatWasSet)
{
    HGE* hge = hgeCreate(HGE_VERSION);
    // Both values are tried in turn, so a state that merely keeps its default fails one of the two
    // checks.
    for (hgeBoolState s : {HGE_WINDOWED, HGE_TEXTUREFILTER, HGE_DONTSUSPEND, HGE_HIDEMOUSE}) {
        hge->System_SetState(s, true);
        EXPECT_TRUE(hge->System_GetState(s)) << s;
        hge->System_SetState(s, false);
        EXPECT_FALSE(hge->System_GetState(s)) << s;
    }
    for (hgeFuncState s :
         {HGE_FRAMEFUNC, HGE_RENDERFUNC, HGE_FOCUSLOSTFUNC, HGE_FOCUSGAINFUNC, HGE_GFXRESTOREFUNC, HGE_EXITFUNC}) {
        hge->System_SetState(s, CallbackA);
        EXPECT_EQ(hge->System_GetState(s), CallbackA) << s;
        hge->System_SetState(s, CallbackB);
        EXPECT_EQ(hge->System_GetState(s), CallbackB) << s;
    }
    // Raised before each use, so the states get 18, 19, 20 and 21, and a value left over from the
    // previous state can't pass.
    int value = 17;
    for (hgeIntState s : {HGE_SCREENWIDTH, HGE_SCREENHEIGHT, HGE_FPS, HGE_ICON}) {
        hge->System_SetState(s, ++value);
        EXPECT_EQ(hge->System_GetState(s), value) << s;
    }

    // Strings are copied, not kept by pointer.
    char buffer[32];
    std::strcpy(buffer, "Tavorine");
    hge->System_SetState(HGE_TITLE, buffer);
    // If the engine had kept the pointer, the title would now read "changed".
    std::strcpy(buffer, "changed");
    EXPECT_STREQ(hge->System_GetState(HGE_TITLE), "Tavorine");
    hge->System_SetState(HGE_LOGFILE, "game.log");
    EXPECT_STREQ(hge->System_GetState(HGE_LOGFILE), "game.log");
    // Null clears the name, and it reads back as null, not as an empty string.
    hge->System_SetState(HGE_LOGFILE, nullptr);
    EXPECT_EQ(hge->System_GetState(HGE_LOGFILE), nullptr);
    hge->Release();
}

// States with no meaning here take any value and keep reading the same.
TEST(EngineStates, StatesWithoutMeaningHereReadTheirFixedValue)
{
    HGE* hge = hgeCreate(HGE_VERSION);
    const struct {
        hgeBoolState state;
        bool value;
    } flags[] = {{HGE_ZBUFFER, false}, {HGE_USESOUND, true}, {HGE_SHOWSPLASH, false}};
    for (const auto& f : flags) {
        // Sets the opposite of the fixed value, so a state that stored what it was given would
        // fail.
        hge->System_SetState(f.state, !f.value);
        EXPECT_EQ(hge->System_GetState(f.state), f.value) << f.state;
    }
    const struct {
        hgeIntState state;
        int value;
    } numbers[] = {{HGE_SCREENBPP, 32},
                   {HGE_SAMPLERATE, 44100},
                   {HGE_FXVOLUME, 100},
                   {HGE_MUSVOLUME, 100},
                   {HGE_STREAMVOLUME, 100}};
    for (const auto& n : numbers) {
        // 16 is none of the fixed numbers above, so a stored value would show.
        hge->System_SetState(n.state, 16);
        EXPECT_EQ(hge->System_GetState(n.state), n.value) << n.state;
    }
    // The address is made up and must not be dereferenced; the state has to drop it and stay null.
    hge->System_SetState(HGE_HWNDPARENT, reinterpret_cast<SDL_Window*>(0x1234));
    EXPECT_EQ(hge->System_GetState(HGE_HWNDPARENT), nullptr);
    hge->System_SetState(HGE_INIFILE, "x.ini");
    EXPECT_EQ(hge->System_GetState(HGE_INIFILE), nullptr);
    hge->Release();
}

// Adds nothing to EngineTest but a group name for tests of the live window, which keeps the
// fixture's 64 by 64 size.
class WindowTest : public EngineTest {};

TEST_F(WindowTest, TitleAndSizeFollowTheStatesWhileRunning)
{
    SDL_Window* w = hge->System_GetState(HGE_HWND);
    ASSERT_NE(w, nullptr);
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
    hge->System_SetState(HGE_TITLE, "Tavorine");
    EXPECT_STREQ(SDL_GetWindowTitle(w), "Tavorine");
    // The size is read back straight after the state is set, so the window has to be resized
    // within the call, with no turn of the loop in between.
    hge->System_SetState(HGE_SCREENWIDTH, 96);
    SDL_GetWindowSize(w, &width, &height);
    EXPECT_EQ(width, 96);
}

TEST(EngineStart, FailureGivesAMessage)
{
    // SDL looks at this variable when video starts, so an unknown driver name makes
    // System_Initiate fail. The old value comes back at the end of the scope, for the tests that
    // follow.
    ScopedEnv driver("SDL_VIDEODRIVER", "no-such-video-driver");
    HGE* hge = hgeCreate(HGE_VERSION);
    EXPECT_FALSE(hge->System_Initiate());
    // Wrapped in std::string so that the text is compared, not the pointer.
    EXPECT_NE(std::string(hge->System_GetErrorMessage()), "");
    EXPECT_EQ(hge->System_GetState(HGE_HWND), nullptr);
    EXPECT_FALSE(hge->System_Start()) << "no loop without a window";
    hge->Release();
}

// The log's lines, without the time and process number in front of each.
std::vector<std::string> LogMessages(const std::string& text, const std::string& pid)
{
    std::vector<std::string> messages;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The time takes 19 characters, so the tag has to begin at index 19. A line without the
        // tag fails the check and is left out of the result, which may then be shorter than the
        // file.
        size_t tag = line.find(" [" + pid + "] ");
        EXPECT_EQ(tag, 19u) << "time and process first: " << line;
        // The 4 counts " [" and "] " around the process number: with a three-digit number the
        // message starts at 19 + 3 + 4 = 26.
        if (tag != std::string::npos) messages.push_back(line.substr(tag + pid.size() + 4));
    }
    return messages;
}

TEST(EngineLog, LinesGoToTheLogFileFromTheStart)
{
    TempDir dir;
    std::string path = dir.file("engine.log");
    std::vector<std::string> observed;
    // The observer sees messages without the time and process number, and gets them before a log
    // file is named. It holds a reference to `observed`, so it has to be removed before that
    // vector goes away.
    hgetest::SetLogObserver([&](const std::string& l) { observed.push_back(l); });
    HGE* hge = hgeCreate(HGE_VERSION);
    // Logged before the log file is even named (the pack is attached first).
    hge->System_Log("early %d", 1);
    hge->System_SetState(HGE_LOGFILE, path.c_str());
    hge->System_Log("before the window\n");
    ASSERT_TRUE(hge->System_Initiate()) << hge->System_GetErrorMessage();
    hge->System_Log("%s has %d balls", "board", 100);
    // Long enough to be cut short by a formatting buffer of one or two kilobytes.
    std::string longText(3000, 'L');
    hge->System_Log("%s", longText.c_str());
    hge->System_Shutdown();
    hge->Release();
    hgetest::SetLogObserver(nullptr);

    std::vector<std::string> lines = LogMessages(ReadFile(path), std::to_string(getpid()));
    // Five is the opening line plus the four messages logged above. The first three have fixed
    // places because they come before System_Initiate; the later two are searched for, since
    // starting and stopping may log lines of their own.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Tavorine engine log opened: " + path);
    EXPECT_EQ(lines[1], "early 1");
    EXPECT_EQ(lines[2], "before the window");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "board has 100 balls"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), longText), lines.end()) << "long lines are kept whole";
    ASSERT_GE(observed.size(), 4u);
    EXPECT_EQ(observed[0], "early 1");
    EXPECT_EQ(observed[1], "before the window") << "one line, no line end";
}

// A second run appends instead of starting the file over, so two instances
// sharing a log keep each other's lines; a log past a megabyte moves aside
// first.
TEST(EngineLog, RunsAppendAndABigLogMovesAside)
{
    TempDir dir;
    std::string path = dir.file("engine.log");
    WriteFile(path, "an earlier run\n");
    HGE* hge = hgeCreate(HGE_VERSION);
    hge->System_SetState(HGE_LOGFILE, path.c_str());
    hge->System_Log("this run");
    hge->Release();
    std::string text = ReadFile(path);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // earlier text still opens the file.
    EXPECT_EQ(text.rfind("an earlier run\n", 0), 0u) << text;
    EXPECT_NE(text.find("] this run\n"), std::string::npos) << text;

    // 1,100,000 bytes is past a megabyte whether that is counted as 1,000,000 or 1,048,576.
    std::string big(1100000, 'x');
    WriteFile(path, big + "\n");
    hge = hgeCreate(HGE_VERSION);
    hge->System_SetState(HGE_LOGFILE, path.c_str());
    hge->System_Log("after the move");
    hge->Release();
    EXPECT_EQ(ReadFile(path + ".old"), big + "\n");
    text = ReadFile(path);
    // A short file shows that the big content left with the moved one and was not copied back.
    EXPECT_LT(text.size(), 1000u);
    EXPECT_NE(text.find("] after the move\n"), std::string::npos) << text;
}

// Two processes logging at once into one file: every line arrives whole.
TEST(EngineLog, TwoProcessesNeverMixTheirLines)
{
    TempDir dir;
    std::string path = dir.file("shared.log");
    const std::string a(300, 'a'), b(300, 'b');
    // The fork comes before either process creates an engine, so each opens the log for itself and
    // they share no descriptor or engine state.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HGE* hge = hgeCreate(HGE_VERSION);
        hge->System_SetState(HGE_LOGFILE, path.c_str());
        for (int i = 0; i < 2000; ++i) hge->System_Log("%s", b.c_str());
        // _exit skips the destructors; returning normally would let the child's TempDir remove the
        // directory while the parent still writes there. It also flushes no stdio buffers and the
        // engine isn't released, so each line has to have left the process when System_Log
        // returns.
        _exit(0);
    }
    HGE* hge = hgeCreate(HGE_VERSION);
    hge->System_SetState(HGE_LOGFILE, path.c_str());
    for (int i = 0; i < 2000; ++i) hge->System_Log("%s", a.c_str());
    hge->Release();
    int status = 0;
    // Waits before reading the file, so that all of the child's lines are in it.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::istringstream in(ReadFile(path));
    std::string line;
    int as = 0, bs = 0, others = 0;
    while (std::getline(in, line)) {
        // Opening lines are not among the counted messages, and each process may write one.
        if (line.find("engine log opened") != std::string::npos) continue;
        size_t tag = line.find("] ");
        // The prefix is cut at the first "] ", which works for both processes although their
        // numbers differ. A line torn or joined by the other process equals neither a nor b and
        // lands in `others`.
        std::string message = tag == std::string::npos ? line : line.substr(tag + 2);
        if (message == a)
            ++as;
        else if (message == b)
            ++bs;
        else
            ++others;
    }
    EXPECT_EQ(as, 2000);
    EXPECT_EQ(bs, 2000);
    EXPECT_EQ(others, 0);
}

TEST(EngineRandom, SeedsRepeatAndZeroDoesNot)
{
    HGE* hge = hgeCreate(HGE_VERSION);
    // Seeds and then draws 50 numbers from a wide range, so two different seeds giving equal
    // vectors by chance is practically ruled out.
    auto draw = [&](int seed) {
        hge->Random_Seed(seed);
        std::vector<int> v;
        for (int i = 0; i < 50; ++i) v.push_back(hge->Random_Int(0, 1000000000));
        return v;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_EQ(draw(-7), draw(-7));
    EXPECT_NE(draw(42), draw(43));
    // Zero is the exception among the seeds: using it twice must give two different sequences.
    EXPECT_NE(draw(0), draw(0));
    hge->Random_Seed(5);
    float f = hge->Random_Float(2, 3);
    hge->Random_Seed(5);
    // Exact equality is right here, since the same seed has to repeat the same float.
    EXPECT_EQ(hge->Random_Float(2, 3), f);
    hge->Release();
}

TEST(EngineRandom, IntBoundsAreInclusive)
{
    HGE* hge = hgeCreate(HGE_VERSION);
    hge->Random_Seed(1);
    std::set<int> seen;
    // The fixed seed makes each run alike. With seven values and 2000 draws, the chance of missing
    // one is about 7 * (6/7)^2000, which is practically zero.
    for (int i = 0; i < 2000; ++i) {
        int v = hge->Random_Int(1, 7);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 7);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u) << "both ends come up";
    EXPECT_EQ(hge->Random_Int(5, 5), 5);
    // Bounds in the wrong order are accepted and taken as the range 3 to 9.
    int reversed = hge->Random_Int(9, 3);
    EXPECT_GE(reversed, 3);
    EXPECT_LE(reversed, 9);
    // The full range holds 4294967296 values, one more than a uint32_t can count. Results aren't
    // checked, since every int lies in range.
    for (int i = 0; i < 100; ++i) hge->Random_Int(INT32_MIN, INT32_MAX);  // no overflow
    for (int i = 0; i < 1000; ++i) {
        float f = hge->Random_Float(-1, 1);
        ASSERT_GE(f, -1);
        // Unlike the integer version, the upper bound itself is left out.
        ASSERT_LT(f, 1);
    }
    hge->Release();
}

// ---------------------------------------------------------------- the frame loop

struct LoopLog {
    // The callbacks in the order they ran, such as frame0, render, frame1.
    std::vector<std::string> calls;
    // Also the number of the next frame. Counting starts at 0, so a run that stops at frame 3
    // leaves 4 here.
    int frames = 0;
    // The default of -1 matches no frame, so the loop then has to end some other way.
    int stopAt = -1;  // the frame function returns true on this frame
    int quitAt = -1;  // a quit message is posted during this frame
    // Called within each frame, after the frame is recorded and before quitAt is checked. It may
    // refer to a test's locals, so it must not outlive that test.
    std::function<void(int)> onFrame;
} g_loop;

bool LoopFrame()
{
    int n = g_loop.frames++;
    g_loop.calls.push_back("frame" + std::to_string(n));
    if (g_loop.onFrame) g_loop.onFrame(n);
    if (n == g_loop.quitAt) {
        // The quit is only queued here, so this frame still finishes and is rendered before the
        // loop acts on it.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    return n == g_loop.stopAt;
}
bool LoopRender()
{
    g_loop.calls.push_back("render");
    return false;
}
bool LoopFocusLost()
{
    g_loop.calls.push_back("lost");
    return false;
}
bool LoopFocusGained()
{
    g_loop.calls.push_back("gained");
    return false;
}

// Connects the recording callbacks to the initiated engine and offers helpers that queue SDL
// events. Events pushed before System_Start are waiting for the first frame; those pushed in
// onFrame come too late for the current one.
class LoopTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // g_loop outlives the tests, so without this reset a test would inherit the previous one's
        // counts, stop frame and an onFrame that refers to dead locals.
        g_loop = LoopLog{};
        hge->System_SetState(HGE_FRAMEFUNC, LoopFrame);
        hge->System_SetState(HGE_RENDERFUNC, LoopRender);
        hge->System_SetState(HGE_FOCUSLOSTFUNC, LoopFocusLost);
        hge->System_SetState(HGE_FOCUSGAINFUNC, LoopFocusGained);
        hge->System_SetState(HGE_FPS, 0);  // as fast as it goes
    }
    void PushWindowEvent(Uint8 what)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        // The id ties the event to the game's own window, as with a real window event.
        e.window.windowID = SDL_GetWindowID(hge->System_GetState(HGE_HWND));
        SDL_PushEvent(&e);
    }
    void PushButton(Uint32 type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        // Kept in step with the event type, so a handler may go by either field.
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    void PushKey(Uint32 type, SDL_Keycode sym)
    {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        // Only the keycode is filled in and the scancode stays 0, so these tests rely on keys
        // being recognised by sym.
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    }
};

TEST_F(LoopTest, FrameFunctionReturningTrueEndsTheLoopBeforeRendering)
{
    // Frames 0 and 1 are rendered; frame 2 returns true, so its render is skipped.
    g_loop.stopAt = 2;
    EXPECT_TRUE(hge->System_Start());
    EXPECT_EQ(g_loop.calls, (std::vector<std::string>{"frame0", "render", "frame1", "render", "frame2"}));
}

TEST_F(LoopTest, QuitMessageEndsTheLoopAfterTheCurrentFrame)
{
    g_loop.quitAt = 1;
    // A backstop: if the quit were ignored, the run would still end and fail the comparison below
    // instead of hanging.
    g_loop.stopAt = 50;
    EXPECT_TRUE(hge->System_Start());
    EXPECT_EQ(g_loop.calls, (std::vector<std::string>{"frame0", "render", "frame1", "render"}));
}

// As an exit function, false means that the window stays open.
bool RefuseToClose() { return false; }

TEST_F(LoopTest, ClosingTheWindowAsksTheExitFunction)
{
    hge->System_SetState(HGE_EXITFUNC, RefuseToClose);
    g_loop.stopAt = 3;
    // The close request is queued in frame 0 and answered before frame 1. Refused, it lets frames
    // 0 to 3 run, four in all; accepted, it leaves just frame 0.
    g_loop.onFrame = [this](int n) {
        if (n == 0) PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    };
    hge->System_Start();
    EXPECT_EQ(g_loop.frames, 4) << "the exit function said no";

    hge->System_SetState(HGE_EXITFUNC, nullptr);
    // The same engine starts its loop a second time, so the frame count has to begin at 0 again.
    g_loop = LoopLog{};
    g_loop.stopAt = 3;
    g_loop.onFrame = [this](int n) {
        if (n == 0) PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    };
    hge->System_Start();
    EXPECT_EQ(g_loop.frames, 1) << "without one the window closes";
}

// A press and release between two frames (a quick tap, a touchpad's
// tap-to-click, a click during a slow frame) is seen as a press in the next
// frame and a release in the one after, each where it happened; a second
// click queued behind it comes after that.
TEST_F(LoopTest, ClickBetweenFramesIsSeenDownThenUp)
{
    struct FrameInput {
        bool held, wentDown, wentUp;
        float x, y;
    };
    std::vector<FrameInput> seen;
    g_loop.stopAt = 4;
    // All four changes are queued before the loop starts. Taken together in one frame, they would
    // leave the button up and both clicks could be missed.
    PushButton(SDL_MOUSEBUTTONDOWN, 12, 34);
    PushButton(SDL_MOUSEBUTTONUP, 13, 35);
    PushButton(SDL_MOUSEBUTTONDOWN, 20, 21);
    PushButton(SDL_MOUSEBUTTONUP, 22, 23);
    g_loop.onFrame = [&](int) {
        FrameInput in{hge->Input_GetKeyState(HGEK_LBUTTON), hge->Input_KeyDown(HGEK_LBUTTON),
                      hge->Input_KeyUp(HGEK_LBUTTON), 0, 0};
        hge->Input_GetMousePos(&in.x, &in.y);
        seen.push_back(in);
    };
    hge->System_Start();
    ASSERT_EQ(seen.size(), 5u);
    // One button change per frame. The fifth frame has nothing new: the button stays up and the
    // pointer rests where the last release put it, at (22, 23).
    struct Expected {
        bool held, wentDown, wentUp;
        float x, y;
    } expected[] = {{true, true, false, 12, 34},
                    {false, false, true, 13, 35},
                    {true, true, false, 20, 21},
                    {false, false, true, 22, 23},
                    {false, false, false, 22, 23}};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].held, expected[i].held) << "frame " << i;
        EXPECT_EQ(seen[i].wentDown, expected[i].wentDown) << "frame " << i;
        EXPECT_EQ(seen[i].wentUp, expected[i].wentUp) << "frame " << i;
        EXPECT_FLOAT_EQ(seen[i].x, expected[i].x) << "frame " << i;
        EXPECT_FLOAT_EQ(seen[i].y, expected[i].y) << "frame " << i;
    }
}

// Input behind a deferred release waits with it, so nothing overtakes the
// order in which the player did things; other keys changing once in the
// frame are not held back before it.
TEST_F(LoopTest, InputBehindADeferredChangeKeepsItsOrder)
{
    std::vector<std::string> seen;
    g_loop.stopAt = 2;
    // Frame 0 takes both presses. The button's release would be its second change in that frame,
    // so it waits, and the key's release queued behind it waits too. Frame 1 then takes both
    // releases.
    PushButton(SDL_MOUSEBUTTONDOWN, 10, 10);
    PushKey(SDL_KEYDOWN, SDLK_a);
    PushButton(SDL_MOUSEBUTTONUP, 10, 10);
    PushKey(SDL_KEYUP, SDLK_a);
    g_loop.onFrame = [&](int) {
        // A capital means held and a small letter means up, so "Ba" would be the button held and
        // the key up.
        seen.push_back(std::string(hge->Input_GetKeyState(HGEK_LBUTTON) ? "B" : "b") +
                       (hge->Input_GetKeyState('A') ? "A" : "a"));
    };
    hge->System_Start();
    EXPECT_EQ(seen, (std::vector<std::string>{"BA", "ba", "ba"}));
}

TEST_F(LoopTest, MouseMotionMovesThePointer)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 40;
    e.motion.y = 7;
    SDL_PushEvent(&e);
    // The loop ends in frame 0, yet the motion has to count, because events are handled before the
    // frame function runs.
    g_loop.stopAt = 0;
    hge->System_Start();
    float x = 0, y = 0;
    hge->Input_GetMousePos(&x, &y);
    EXPECT_FLOAT_EQ(x, 40);
    EXPECT_FLOAT_EQ(y, 7);
    // Null pointers are accepted for values the caller doesn't want; the call only has to return.
    hge->Input_GetMousePos(nullptr, nullptr);
}

TEST_F(LoopTest, FocusChangesCallTheFocusFunctionsOnce)
{
    // Lets frames go on without the focus. The second loss changes nothing and is not reported,
    // and all three events are handled before frame 0, which ends the loop before any render.
    hge->System_SetState(HGE_DONTSUSPEND, true);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    g_loop.stopAt = 0;
    hge->System_Start();
    EXPECT_EQ(g_loop.calls, (std::vector<std::string>{"lost", "gained", "frame0"}));
}

// Shared between the render callback and the frame hook while the focus is gone. The focus comes
// back only through the fourth render, so the run depends on the window being redrawn while frames
// wait.
struct Away {
    bool away = false;
    int renders = 0;       // render calls while away
    int frames = 0;        // frame calls while away
    float deltaBack = -1;  // the first frame's delta once back
    SDL_Window* window = nullptr;
} g_away;

bool AwayRender()
{
    // Counts only while away. Frame 1 sets the flag before its own render, so that render is
    // number 1 and the third redraw is number 4, which queues the return of the focus.
    if (g_away.away && ++g_away.renders == 4) {
        g_away.away = false;
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        e.window.windowID = SDL_GetWindowID(g_away.window);
        SDL_PushEvent(&e);
    }
    return false;
}

TEST_F(LoopTest, WithoutFocusFramesWaitButTheWindowIsRedrawn)
{
    g_away = Away{};
    g_away.window = hge->System_GetState(HGE_HWND);
    hge->System_SetState(HGE_RENDERFUNC, AwayRender);
    g_loop.stopAt = 4;
    g_loop.onFrame = [&](int n) {
        // Checked before frame 1 sets the flag below, so frame 1 doesn't count itself as a frame
        // run while away.
        if (g_away.away) ++g_away.frames;
        if (n == 1) {
            PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            g_away.away = true;
        }
        // Frame 2 is the first one after the return, so its delta would contain the time away if
        // the clock hadn't been restarted.
        if (n == 2) g_away.deltaBack = hge->Timer_GetDelta();
    };
    hge->System_Start();
    EXPECT_EQ(g_away.frames, 0) << "no frame runs without the focus";
    EXPECT_EQ(g_away.renders, 4) << "frame 1's render, then three redraws while away";
    EXPECT_EQ(g_loop.frames, 5) << "frames go on once the focus is back";
    EXPECT_GE(g_away.deltaBack, 0);
    // The clock restarts on return: not even a whole frame's worth.
    EXPECT_LT(g_away.deltaBack, 0.01f) << "the time away is not a frame's time";
}

TEST_F(LoopTest, DrivenRunsDoNotSuspend)
{
    TempDir dir;
    // The quit comes at frame 3, so frames 0 to 3 run, four in all. stopAt keeps its -1, which
    // leaves the script as the only thing that ends this loop.
    WriteFile(dir.file("drive.txt"), "3 quit\n");
    // Set after SetUp has already initiated the engine, so the variable has to be looked up no
    // earlier than System_Start.
    ScopedEnv drive("TAVORINE_DRIVE", dir.file("drive.txt").c_str());
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_TRUE(hge->System_Start());
    EXPECT_EQ(g_loop.frames, 4);
    EXPECT_EQ(g_loop.calls.front(), "lost");
}

TEST_F(LoopTest, DeltaIsTheTimeBetweenFrames)
{
    hge->System_SetState(HGE_FPS, 100);
    std::vector<float> deltas;
    // Frames 0 to 5 give six deltas with five intervals between them, 50 ms at full pace, which
    // leaves some room above the lower bound checked at the end.
    g_loop.stopAt = 5;
    g_loop.onFrame = [&](int) { deltas.push_back(hge->Timer_GetDelta()); };
    // Read before the loop starts, so the elapsed time covers the whole run and sets an upper
    // limit for the sum; the extra millisecond allows for float rounding.
    float before = hge->Timer_GetTime();
    hge->System_Start();
    float elapsed = hge->Timer_GetTime() - before;
    float sum = 0;
    for (float d : deltas) {
        EXPECT_GE(d, 0);
        sum += d;
    }
    EXPECT_GT(sum, 0);
    EXPECT_LE(sum, elapsed + 0.001f) << "deltas add up to no more than the time passed";
    // Five frames capped at 100 per second take at least 40 ms between the first and last.
    EXPECT_GE(sum, 0.04f);
}

// A modal step (a file dialog) holds the loop without its time counting:
// the next frame gets only the time outside it. A press on the game window
// meanwhile was meant for nobody; a release still lets the button go.
TEST_F(LoopTest, AModalStepIsNotFrameTime)
{
    using Clock = std::chrono::steady_clock;
    struct Seen {
        float delta;
        bool held, wentDown, wentUp;
        Clock::time_point at;
    };
    std::vector<Seen> seen;
    // How long the modal step lasted by the test's own clock, to be taken out of the time between
    // frames 1 and 2.
    Clock::duration held{};
    g_loop.stopAt = 2;
    g_loop.onFrame = [&](int n) {
        seen.push_back({hge->Timer_GetDelta(), hge->Input_GetKeyState(HGEK_LBUTTON), hge->Input_KeyDown(HGEK_LBUTTON),
                        hge->Input_KeyUp(HGEK_LBUTTON), Clock::now()});
        // Queued after frame 0 has read its input, so frame 1 is the first to see the button held.
        if (n == 0) PushButton(SDL_MOUSEBUTTONDOWN, 5, 5);
        if (n == 1) {
            // Lives until the end of this block, so both button events and the delay fall within
            // it, and it is over before frame 1 returns.
            engine::ModalStep dialog;
            const Clock::time_point opened = Clock::now();
            PushButton(SDL_MOUSEBUTTONUP, 5, 5);
            PushButton(SDL_MOUSEBUTTONDOWN, 6, 6);
            SDL_Delay(150);  // the player reading the dialog
            held = Clock::now() - opened;
        }
    };
    hge->System_Start();
    ASSERT_EQ(seen.size(), 3u);
    // If frames 1 and 2 begin 155 ms apart and the step took 150 ms, 5 ms remain outside it, and
    // the delta may be at most 15 ms.
    const float outside = std::chrono::duration<float>(seen[2].at - seen[1].at - held).count();
    EXPECT_GE(std::chrono::duration<float>(held).count(), 0.15f);
    EXPECT_GE(seen[2].delta, 0);
    EXPECT_LE(seen[2].delta, outside + 0.01f) << "the dialog's time counted as frame time";
    EXPECT_TRUE(seen[1].held);
    EXPECT_FALSE(seen[2].held) << "the release was lost";
    EXPECT_TRUE(seen[2].wentUp);
    EXPECT_FALSE(seen[2].wentDown) << "a press made while the dialog was open reached the game";
}

TEST_F(LoopTest, AStalledFrameCountsAsOneOrdinaryFrame)
{
    // At 50 frames a second an ordinary frame is 20 ms, far below the 400 ms stall in frame 1.
    hge->System_SetState(HGE_FPS, 50);
    std::vector<float> deltas;
    g_loop.stopAt = 3;
    g_loop.onFrame = [&](int n) {
        deltas.push_back(hge->Timer_GetDelta());
        if (n == 1) SDL_Delay(400);  // as if a dialog held the loop
    };
    hge->System_Start();
    ASSERT_EQ(deltas.size(), 4u);
    // Frame 2 comes right after the stall, and its delta is replaced by 1/50 = 0.02 s instead of
    // the 0.4 s or more that passed.
    EXPECT_FLOAT_EQ(deltas[2], 1.0f / 50);
    // The stall must not be made up for later: frame 3 gets its own short time again.
    EXPECT_LT(deltas[3], 0.2f);
}

}  // namespace
