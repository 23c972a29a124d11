#include "engine/engine_impl.h"
#include "engine/log_text.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/x11_keys.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/user_files.h"

namespace engine {

Engine* Engine::instance = nullptr;

namespace {

std::function<void(const hgeQuad&)> g_quadObserver;
std::function<void(const std::string&)> g_logObserver;
std::function<std::string()> g_dumpFunction;

LRESULT DefaultWindowProc(HWND, unsigned, WPARAM, LPARAM) { return 0; }

constexpr float kLongestFrame = 0.2f;  // seconds
constexpr off_t kLogSizeLimit = 1 << 20;

float Seconds(Clock::duration d) { return std::chrono::duration<float>(d).count(); }

size_t Utf8Length(const std::string& s)
{
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Left/right modifier keys: Windows reports both the sided code and the
// generic one.
struct SideKey {
    int sided;
    int generic;
};
constexpr SideKey kSideKeys[6] = {{0xA0, HGEK_SHIFT}, {0xA1, HGEK_SHIFT}, {0xA2, HGEK_CTRL},
                                  {0xA3, HGEK_CTRL},  {0xA4, HGEK_ALT},   {0xA5, HGEK_ALT}};

int SideIndex(SDL_Keycode sym)
{
    switch (sym) {
    case SDLK_LSHIFT: return 0;
    case SDLK_RSHIFT: return 1;
    case SDLK_LCTRL: return 2;
    case SDLK_RCTRL: return 3;
    case SDLK_LALT: return 4;
    case SDLK_RALT: return 5;
    default: return -1;
    }
}

}  // namespace

const std::function<void(const hgeQuad&)>& QuadObserver() { return g_quadObserver; }

Engine::Engine() : windowProc_(DefaultWindowProc), created_(Clock::now())
{
    started_ = created_;
    Random_Seed(0);
    // Room for a busy frame's draws, so that a frame with more of them than
    // the last does not grow the lists while the game runs.
    frame_.reserve(kFrameRoom);
    presented_.reserve(kFrameRoom);
}

Engine::~Engine()
{
    System_Shutdown();
    decodeAhead_.stop();
    Resource_RemoveAllPacks();
    for (Texture* t : textures_) delete t;
    textures_.clear();
    if (logFd_ >= 0) close(logFd_);
}

void Engine::Release()
{
    if (--references > 0) return;
    instance = nullptr;
    delete this;
}

// ---------------------------------------------------------------- log, errors

void Engine::Log(const std::string& text)
{
    // Lines may quote damaged files: nothing raw reaches the log or the
    // terminal that shows it.
    const std::string line = EscapeForLog(text);
    if (logFd_ >= 0) {
        WriteLogLine(line);
    } else if (!initiated_ && earlyLog_.size() < 1000) {
        // The log file is named by the start-up script, after the pack has
        // been attached: keep early lines for it.
        earlyLog_.push_back(line);
    }
    if (g_logObserver) g_logObserver(line);
}

// Each line is one write to a file opened for appending, so the lines of two
// instances sharing the file interleave whole; the process number tells
// them apart.
void Engine::WriteLogLine(const std::string& line)
{
    std::time_t now = std::time(nullptr);
    std::tm local;
    char when[32] = "";
    if (localtime_r(&now, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    std::string text = std::string(when) + " [" + std::to_string(getpid()) + "] " + line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(logFd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
}

void Engine::System_Log(const char* format, ...)
{
    if (!format) return;
    char stack[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(stack, sizeof stack, format, args);
    va_end(args);
    std::string line;
    if (n < 0) {
        line = format;
    } else if (size_t(n) < sizeof stack) {
        line.assign(stack, size_t(n));
    } else {
        line.resize(size_t(n) + 1);
        std::vsnprintf(&line[0], line.size(), format, copy);
        line.resize(size_t(n));
    }
    va_end(copy);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    Log(line);
}

void Engine::OpenLog()
{
    if (logFd_ >= 0) {
        close(logFd_);
        logFd_ = -1;
    }
    if (!hasLogFile_ || logFile_.empty()) return;
    // A bare name is a per-user file: beside a game that may write there,
    // else in the player's state folder.
    std::string path = logFile_[0] == '/' ? logFile_ : UserFilePath(UserFileKind::State, logFile_);
    if (path.empty()) {
        std::fprintf(stderr, "Tavorine: no folder for the log file %s\n", logFile_.c_str());
        return;
    }
    // Past a megabyte the old lines move aside, so the log never grows
    // without end.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && st.st_size > kLogSizeLimit) std::rename(path.c_str(), (path + ".old").c_str());
    logFd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (logFd_ < 0) {
        std::fprintf(stderr, "Tavorine: can't open the log file %s: %s\n", path.c_str(), std::strerror(errno));
        return;
    }
    WriteLogLine("Tavorine engine log opened: " + path);
    for (const std::string& line : earlyLog_) WriteLogLine(line);
    earlyLog_.clear();
}

void Engine::SetError(const std::string& message)
{
    error_ = message;
    Log(message);
}

const char* Engine::System_GetErrorMessage() { return error_.c_str(); }

// ---------------------------------------------------------------- states

// The depth buffer, the engine's own sound, the splash, the parent window, the
// colour depth, the sample rate, the three volumes and the ini file mean
// nothing on this platform: setting them is accepted and changes nothing, and
// reading them gives these values.
constexpr bool kZBuffer = false;
constexpr bool kUseSound = true;
constexpr bool kShowSplash = false;
constexpr int kScreenBpp = 32;
constexpr int kSampleRate = 44100;
constexpr int kVolume = 100;

void Engine::System_SetState(hgeBoolState state, bool value)
{
    switch (state) {
    case HGE_WINDOWED: SetFullscreen(!value); break;
    case HGE_TEXTUREFILTER: textureFilter_ = value; break;
    case HGE_DONTSUSPEND: dontSuspend_ = value; break;
    case HGE_HIDEMOUSE:
        hideMouse_ = value;
        if (window_) SDL_ShowCursor(value ? SDL_DISABLE : SDL_ENABLE);
        break;
    case HGE_ZBUFFER:
    case HGE_USESOUND:
    case HGE_SHOWSPLASH: break;
    }
}

void Engine::System_SetState(hgeFuncState state, hgeCallback value)
{
    switch (state) {
    case HGE_FRAMEFUNC: frameFunc_ = value; break;
    case HGE_RENDERFUNC: renderFunc_ = value; break;
    case HGE_FOCUSLOSTFUNC: focusLostFunc_ = value; break;
    case HGE_FOCUSGAINFUNC: focusGainFunc_ = value; break;
    case HGE_GFXRESTOREFUNC: gfxRestoreFunc_ = value; break;
    case HGE_EXITFUNC: exitFunc_ = value; break;
    }
}

void Engine::System_SetState(hgeHwndState, HWND)
{
    // The game window is the engine's own, and it has no parent.
}

void Engine::System_SetState(hgeIntState state, int value)
{
    switch (state) {
    case HGE_SCREENWIDTH:
        if (value > 0) width_ = value;
        ApplyWindowSize();
        break;
    case HGE_SCREENHEIGHT:
        if (value > 0) height_ = value;
        ApplyWindowSize();
        break;
    case HGE_FPS: fps_ = value; break;
    case HGE_SCREENBPP:
    case HGE_SAMPLERATE:
    case HGE_FXVOLUME:
    case HGE_MUSVOLUME:
    case HGE_STREAMVOLUME:
    case HGE_POWERSTATUS: break;  // read-only
    case HGE_ICON:
        icon_ = value;
        ApplyIcon();
        break;
    }
}

void Engine::System_SetState(hgeStringState state, const char* value)
{
    switch (state) {
    case HGE_TITLE:
        title_ = value ? value : "";
        if (window_) SDL_SetWindowTitle(window_, title_.c_str());
        break;
    case HGE_INIFILE: break;
    case HGE_LOGFILE:
        // Named again as it is: the open log goes on.
        if (value && logFd_ >= 0 && logFile_ == value) break;
        hasLogFile_ = value != nullptr;
        logFile_ = value ? value : "";
        OpenLog();
        break;
    case HGE_CODEPAGE: {
        // One the system cannot convert would fail every text that is typed,
        // drawn or recorded: use the fallback everywhere instead, and say so
        // once.
        const std::string wanted = value && *value ? value : "GBK";
        codepage_ = UsableCodePage(wanted);
        if (codepage_ != wanted && wanted != refusedCodepage_) {
            refusedCodepage_ = wanted;
            Log("Unknown code page " + wanted + ": text uses " + codepage_ + " instead");
        }
        text_.reset();
        break;
    }
    }
}

bool Engine::System_GetState(hgeBoolState state)
{
    switch (state) {
    case HGE_WINDOWED: return !IsFullscreen();
    case HGE_ZBUFFER: return kZBuffer;
    case HGE_TEXTUREFILTER: return textureFilter_;
    case HGE_USESOUND: return kUseSound;
    case HGE_DONTSUSPEND: return dontSuspend_;
    case HGE_HIDEMOUSE: return hideMouse_;
    case HGE_SHOWSPLASH: return kShowSplash;
    }
    return false;
}

hgeCallback Engine::System_GetState(hgeFuncState state)
{
    switch (state) {
    case HGE_FRAMEFUNC: return frameFunc_;
    case HGE_RENDERFUNC: return renderFunc_;
    case HGE_FOCUSLOSTFUNC: return focusLostFunc_;
    case HGE_FOCUSGAINFUNC: return focusGainFunc_;
    case HGE_GFXRESTOREFUNC: return gfxRestoreFunc_;
    case HGE_EXITFUNC: return exitFunc_;
    }
    return nullptr;
}

HWND Engine::System_GetState(hgeHwndState state) { return state == HGE_HWND ? window_ : nullptr; }

int Engine::System_GetState(hgeIntState state)
{
    switch (state) {
    case HGE_SCREENWIDTH: return width_;
    case HGE_SCREENHEIGHT: return height_;
    case HGE_SCREENBPP: return kScreenBpp;
    case HGE_SAMPLERATE: return kSampleRate;
    case HGE_FXVOLUME:
    case HGE_MUSVOLUME:
    case HGE_STREAMVOLUME: return kVolume;
    case HGE_FPS: return fps_;
    case HGE_POWERSTATUS: {
        // Battery percentage, -2 on mains power, -1 when unknown.
        int percent = -1;
        SDL_PowerState power = SDL_GetPowerInfo(nullptr, &percent);
        if (power == SDL_POWERSTATE_ON_BATTERY) return percent;
        if (power == SDL_POWERSTATE_CHARGING || power == SDL_POWERSTATE_CHARGED || power == SDL_POWERSTATE_NO_BATTERY)
            return -2;
        return -1;
    }
    case HGE_ICON: return icon_;
    }
    return 0;
}

const char* Engine::System_GetState(hgeStringState state)
{
    switch (state) {
    case HGE_TITLE: return title_.c_str();
    case HGE_INIFILE: return nullptr;
    case HGE_LOGFILE: return hasLogFile_ ? logFile_.c_str() : nullptr;
    case HGE_CODEPAGE: return codepage_.c_str();
    }
    return nullptr;
}

void Engine::ApplyWindowSize()
{
    if (!window_) return;
    SDL_RenderSetLogicalSize(renderer_, width_, height_);
    SDL_SetWindowMinimumSize(window_, std::max(1, width_ / 2), std::max(1, height_ / 2));
    if (!IsFullscreen()) SDL_SetWindowSize(window_, width_, height_);
}

void Engine::ApplyIcon()
{
    if (!window_ || icon_ <= 0) return;
    std::string name = "image/icon" + std::to_string(icon_) + ".png";
    DWORD size = 0;
    void* data = Resource_Load(name.c_str(), &size);
    if (!data) {
        Log("Can't load the window icon " + name + ": file not found");
        return;
    }
    std::string problem;
    SDL_Surface* picture = DecodePicture(data, size, problem);
    Resource_Free(data);
    if (!picture) {
        Log("Can't load the window icon " + name + ": " + problem);
        return;
    }
    SDL_SetWindowIcon(window_, picture);
    SDL_FreeSurface(picture);
}

// ---------------------------------------------------------------- system

namespace {

volatile sig_atomic_t hangupSeen = 0;
void OnHangup(int) { hangupSeen = 1; }

// The session ending (the terminal or the login going away) ends the frame
// loop as a quit message does, so the game shuts down in order and keeps
// what it keeps on the way out; SDL does the same for SIGINT and SIGTERM. A
// hang-up already ignored (nohup) stays ignored.
void WatchForHangup()
{
    struct sigaction old = {};
    if (sigaction(SIGHUP, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
    struct sigaction watch = {};
    watch.sa_handler = OnHangup;
    sigemptyset(&watch.sa_mask);
    sigaction(SIGHUP, &watch, nullptr);
}

}  // namespace

bool Engine::System_Initiate()
{
    if (initiated_) return true;
    error_.clear();
    started_ = Clock::now();
    const char* plain = std::getenv("TAVORINE_PLAIN_DRAW");
    plainDraw_ = plain && std::strcmp(plain, "1") == 0;

    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");  // closing goes by the exit function
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Compositions longer than one event's 32 bytes arrive whole.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        SetError(std::string("Can't initialize SDL video: ") + SDL_GetError());
        return false;
    }
    WatchForHangup();

    // Any size the player likes: the picture keeps its size in game
    // coordinates and is scaled to fit, drawn at the screen's own resolution.
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!windowed_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_, height_, flags);
    if (!window_) {
        SetError(std::string("Can't create window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // The frame loop paces itself, so no vsync; software when there is no GPU
    // (the dummy video driver, a bare X server).
    renderer_ = CreateRenderer(window_);
    if (!renderer_) {
        SetError(std::string("Can't create renderer: ") + SDL_GetError());
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    windowFormat_ = SDL_GetWindowPixelFormat(window_);
    SDL_RendererInfo rendererInfo;
    softwareRenderer_ =
        SDL_GetRendererInfo(renderer_, &rendererInfo) == 0 && (rendererInfo.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Room for the stretched copies of pictures the size of a ball and more,
    // made now rather than in the frame that first needs it.
    if (softwareRenderer_) StretchRoom(128, 128);
    int imageFlags = IMG_INIT_PNG | IMG_INIT_JPG;
    if ((IMG_Init(imageFlags) & IMG_INIT_PNG) == 0) {
        SetError(std::string("Can't initialize SDL_image: ") + IMG_GetError());
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    initiated_ = true;
    // SDL keeps one description of each pixel format while a surface uses
    // it, made by the first and dropped with the last. Held here, the ones
    // decoded pictures use are made once, on this thread: which thread
    // makes them never depends on which decodes first.
    for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB24,
                          SDL_PIXELFORMAT_BGR24, SDL_PIXELFORMAT_RGB888})
        if (SDL_PixelFormat* held = SDL_AllocFormat(format)) heldFormats_.push_back(held);
    // Scaled with its aspect kept, bars around it; SDL maps the mouse back.
    SDL_RenderSetLogicalSize(renderer_, width_, height_);
    SDL_SetWindowMinimumSize(window_, std::max(1, width_ / 2), std::max(1, height_ / 2));

    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        Log(std::string("Renderer: ") + info.name + ", screen " + std::to_string(width_) + "x" +
            std::to_string(height_));
    }
    if (plainDraw_) Log("Plain drawing: every frame whole, every quad blended, pictures padded");
    ApplyIcon();
    SDL_ShowCursor(hideMouse_ ? SDL_DISABLE : SDL_ENABLE);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_ShowWindow(window_);
    // Video start-up turns desktop text input on; a text field asks for it.
    SDL_StopTextInput();
    StartInputMethod();
    if (textInput_) {
        textInput_ = false;
        const SDL_Rect r = textInputRect_;
        Input_SetTextInput(true, r.x, r.y, r.w, r.h);
    }

    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    SDL_RenderWindowToLogical(renderer_, mx, my, &mouseX_, &mouseY_);
    input_.clear();
    hasFocus_ = true;
    suspended_ = false;
    return true;
}

void Engine::System_Shutdown()
{
    if (!initiated_) return;
    // Gone from the screen at once; the rest of the teardown is unseen.
    SDL_HideWindow(window_);
    SDL_StopTextInput();
    StopInputMethod();
    input_.clear();
    DropGpuTextures();
    // Its pictures stay as files; the image library is about to go.
    decodeAhead_.stop();
    for (Texture* t : textures_) t->decodingAhead = false;
    for (SDL_PixelFormat* held : heldFormats_) SDL_FreeFormat(held);
    heldFormats_.clear();
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    initiated_ = false;
    Log("Engine shut down");
}

// ---------------------------------------------------------------- window messages

WNDPROC Engine::System_SetWindowProc(WNDPROC proc)
{
    WNDPROC previous = windowProc_;
    windowProc_ = proc ? proc : DefaultWindowProc;
    return previous;
}

LRESULT Engine::CallWindowProc(WNDPROC proc, HWND wnd, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(wnd, msg, wParam, lParam) : 0;
}

void Engine::Dispatch(const std::vector<WindowMessage>& messages)
{
    for (const WindowMessage& m : messages) windowProc_(window_, m.msg, m.wParam, m.lParam);
}

// ---------------------------------------------------------------- input

void Engine::SetKey(int vk, bool down)
{
    if (vk <= 0 || vk > 255) return;
    if (keys_[vk] != down) {
        (down ? wentDown_ : wentUp_)[vk] = true;
        changed_[vk] = true;
    }
    keys_[vk] = down;
}

// Key state first, then the messages: a window procedure that looks at the
// key state while handling a message sees the key as the message says.
void Engine::KeyEvent(int vk, bool down, bool repeat)
{
    if (vk <= 0 || vk > 255) return;
    if (!repeat) SetKey(vk, down);
    Dispatch(TranslateKey(vk, down, repeat, keys_[HGEK_CTRL], keys_[HGEK_ALT]));
}

void Engine::Input_SetTextInput(bool on, int x, int y, int w, int h)
{
    if (!on) {
        if (textInput_ && ime_) {
            ime_->reset();
            ime_->focusOut();
        }
        textInput_ = false;
        composition_.clear();
        compositionCursor_ = 0;
        if (initiated_) SDL_StopTextInput();
        return;
    }
    SDL_Rect rect = {x, y, w, h};
    bool moved = rect.x != textInputRect_.x || rect.y != textInputRect_.y || rect.w != textInputRect_.w ||
                 rect.h != textInputRect_.h;
    textInputRect_ = rect;
    if (ime_) {
        if (!textInput_) ime_->focusIn();
        if (moved || !textInput_) PlaceInputMethod();
        textInput_ = true;
        return;
    }
    if (initiated_ && (moved || !textInput_)) SDL_SetTextInputRect(&textInputRect_);
    if (initiated_ && !textInput_) SDL_StartTextInput();
    textInput_ = true;
}

// ------------------------------------------------------------ input method

// On X11 with IBus running, keys go to IBus from here and wait for its
// answer; SDL's own text input stays off, so SDL hands it no key (it would
// give up on a late answer and type the key's letter too).
void Engine::StartInputMethod()
{
    ime_.reset();
    held_.clear();
    heldKeyOpen_ = false;
    if (!IsX11Window(window_)) return;
    // TAVORINE_SDL_IME=1 leaves the input method to SDL, as before.
    if (const char* sdl = std::getenv("TAVORINE_SDL_IME"); sdl && std::strcmp(sdl, "1") == 0) {
        Log("Input method: SDL's own (TAVORINE_SDL_IME)");
        return;
    }
    std::string problem;
    ime_ = IBusClient::Connect(problem);
    if (!ime_) return;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    Log("Input method: IBus");
}

void Engine::StopInputMethod()
{
    if (!ime_) return;
    ime_.reset();
    held_.clear();
    heldKeyOpen_ = false;
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

// The candidate window goes below the text field, in screen pixels.
void Engine::PlaceInputMethod()
{
    if (!ime_ || !renderer_ || !window_) return;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, wx = 0, wy = 0;
    const SDL_Rect& r = textInputRect_;
    SDL_RenderLogicalToWindow(renderer_, float(r.x), float(r.y), &x1, &y1);
    SDL_RenderLogicalToWindow(renderer_, float(r.x + r.w), float(r.y + r.h), &x2, &y2);
    SDL_GetWindowPosition(window_, &wx, &wy);
    ime_->setCursorLocation(wx + x1, wy + y1, x2 - x1, y2 - y1);
}

// Input while the input method is asked about keys: a key goes to it and
// waits; SDL's event for that key joins it; everything else queues behind.
void Engine::HoldForInputMethod(const SDL_Event& e)
{
    X11Key key;
    if (X11KeyFromEvent(e, key)) {
        heldKeyOpen_ = false;
        if (!textInput_ && held_.empty()) return;
        HeldInput h;
        h.key = true;
        if (textInput_) {
            h.number = ime_->processKey(key.keysym, key.keycode, key.state, !key.press);
        } else {
            h.answered = true;  // not for the input method, only in line
        }
        h.text = key.text;
        MakeHeldRoom();
        held_.push_back(std::move(h));
        heldKeyOpen_ = true;
        return;
    }
    InputEvent in;
    const bool input = SdlToInput(e, in);
    const bool keyEvent = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP;
    if (keyEvent && heldKeyOpen_ && !held_.empty()) {
        // SDL's event for the X key just held.
        heldKeyOpen_ = false;
        if (input) {
            held_.back().event = std::move(in);
            held_.back().hasEvent = true;
        }
        return;
    }
    if (e.type != SDL_SYSWMEVENT) heldKeyOpen_ = false;
    if (!input) return;
    if (held_.empty()) {
        QueueInput(std::move(in));
        return;
    }
    HeldInput h;
    h.hasEvent = true;
    h.event = std::move(in);
    MakeHeldRoom();
    held_.push_back(std::move(h));
}

void Engine::PumpInputMethod()
{
    if (!ime_) return;
    std::vector<IBusEvent> events;
    ime_->poll(events);
    for (IBusEvent& ev : events) {
        if (ev.kind == IBusEvent::Kind::Answer) {
            for (std::size_t i = 0; i < held_.size(); ++i)
                if (HeldInput& h = held_[i]; h.key && !h.answered && h.number == ev.key) {
                    h.answered = true;
                    h.taken = ev.handled;
                    break;
                }
            continue;
        }
        // Text and composition come from the key the input method is busy
        // with, the oldest unanswered one: they go before it.
        HeldInput h;
        h.hasEvent = true;
        h.event.kind = ev.kind == IBusEvent::Kind::Commit ? InputEvent::Kind::Text : InputEvent::Kind::Composition;
        h.event.text = std::move(ev.text);
        h.event.code = ev.cursor;
        MakeHeldRoom();
        std::size_t at = 0;
        while (at < held_.size() && !(held_[at].key && !held_[at].answered)) ++at;
        held_.insert(at, std::move(h));
    }
    PassAnsweredHeld();
    if (!ime_->connected()) {
        Log("Input method: IBus went away; SDL's text input from now on");
        StopInputMethod();
        if (textInput_) {
            SDL_SetTextInputRect(&textInputRect_);
            SDL_StartTextInput();
        }
    }
}

// Held input at the front that no longer waits goes on to the game, in order.
void Engine::PassAnsweredHeld()
{
    while (!held_.empty() && (!held_.front().key || held_.front().answered)) {
        HeldInput h = held_.pop_front();
        if (h.key && h.taken) {
            // The input method's: the game never sees it, but a release
            // whose press went through still comes, so that no key sticks.
            const bool release = h.hasEvent && !h.event.down;
            if (!release) continue;
        }
        if (h.hasEvent) QueueInput(std::move(h.event));
        if (h.key && !h.taken && !h.text.empty()) {
            InputEvent text;
            text.kind = InputEvent::Kind::Text;
            text.text = std::move(h.text);
            QueueInput(std::move(text));
        }
    }
}

// A full line of held input: the input method has not answered its oldest
// key for a long while, so that key goes on as if it had left it alone.
void Engine::MakeHeldRoom()
{
    if (!held_.full()) return;
    held_.front().answered = true;
    held_.front().taken = false;
    PassAnsweredHeld();
}

bool Engine::Input_IsTextInput() { return textInput_; }

const char* Engine::Input_GetComposition(int* cursor)
{
    if (cursor) *cursor = compositionCursor_;
    return composition_.c_str();
}

void Engine::CompositionEvent(const std::string& utf8, int cursor)
{
    composition_ = utf8;
    compositionCursor_ = cursor < 0 ? 0 : cursor;
}

void Engine::TextEvent(const std::string& utf8)
{
    // Committed text ends the composition it came from.
    composition_.clear();
    compositionCursor_ = 0;

    if (!text_) {
        text_ = std::make_unique<TextTranslator>(codepage_);
        if (!text_->valid()) Log("Unknown code page " + codepage_ + ": only ASCII text is typed");
    }
    Dispatch(text_->translate(utf8));
}

bool Engine::Input_GetKeyState(int key) { return key > 0 && key < 256 && keys_[key]; }

void Engine::Input_GetMousePos(float* x, float* y)
{
    if (x) *x = mouseX_;
    if (y) *y = mouseY_;
}

bool Engine::Input_KeyDown(int key) { return key > 0 && key < 256 && wentDown_[key]; }

bool Engine::Input_KeyUp(int key) { return key > 0 && key < 256 && wentUp_[key]; }

void Engine::QueueInput(InputEvent e)
{
    // Only the last of a run of movements matters.
    if (e.kind == InputEvent::Kind::Motion && !input_.empty() && input_.back().kind == InputEvent::Kind::Motion) {
        input_.back() = e;
        return;
    }
    if (input_.full()) ApplyInputEvent(input_.pop_front());
    input_.push_back(std::move(e));
}

void Engine::QueueSdlInput(const SDL_Event& e)
{
    if (ime_) {
        HoldForInputMethod(e);
        return;
    }
    InputEvent in;
    if (SdlToInput(e, in)) QueueInput(std::move(in));
}

bool Engine::SdlToInput(const SDL_Event& e, InputEvent& in)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        in.down = e.type == SDL_KEYDOWN;
        in.repeat = e.key.repeat != 0;
        int side = SideIndex(e.key.keysym.sym);
        if (side >= 0) {
            in.kind = InputEvent::Kind::SideKey;
            in.code = side;
        } else {
            in.kind = InputEvent::Kind::Key;
            in.code = VirtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
            if (in.code == 0) return false;
        }
        break;
    }
    case SDL_TEXTINPUT:
        in.kind = InputEvent::Kind::Text;
        in.text = e.text.text;
        break;
    case SDL_TEXTEDITING:
        in.kind = InputEvent::Kind::Composition;
        in.text = e.edit.text;
        in.code = e.edit.start;
        break;
    case SDL_TEXTEDITING_EXT:
        in.kind = InputEvent::Kind::Composition;
        in.text = e.editExt.text ? e.editExt.text : "";
        in.code = e.editExt.start;
        SDL_free(e.editExt.text);
        break;
    case SDL_MOUSEMOTION:
        // With a logical size set, SDL has already mapped the window's
        // pixels to the game's.
        in.kind = InputEvent::Kind::Motion;
        in.x = float(e.motion.x);
        in.y = float(e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        in.kind = InputEvent::Kind::Button;
        switch (e.button.button) {
        case SDL_BUTTON_LEFT: in.code = HGEK_LBUTTON; break;
        case SDL_BUTTON_RIGHT: in.code = HGEK_RBUTTON; break;
        case SDL_BUTTON_MIDDLE: in.code = HGEK_MBUTTON; break;
        case SDL_BUTTON_X1: in.code = 0x05; break;
        case SDL_BUTTON_X2: in.code = 0x06; break;
        default: return false;
        }
        in.down = e.type == SDL_MOUSEBUTTONDOWN;
        in.x = float(e.button.x);
        in.y = float(e.button.y);
        break;
    default: return false;
    }
    return true;
}

// Whether applying the event now would change a key or button that already
// changed in this frame: then it waits, with everything after it, for the
// next frame, so that each frame sees each key change once.
bool Engine::ChangesAKeyAgain(const InputEvent& e) const
{
    auto again = [&](int vk, bool down) { return vk > 0 && vk < 256 && keys_[vk] != down && changed_[vk]; };
    switch (e.kind) {
    case InputEvent::Kind::Key: return !e.repeat && again(e.code, e.down);
    case InputEvent::Kind::Button: return again(e.code, e.down);
    case InputEvent::Kind::SideKey: {
        if (e.repeat) return false;
        int other = e.code ^ 1;
        bool either = e.down || sideKeys_[other];
        return again(kSideKeys[e.code].sided, e.down) || again(kSideKeys[e.code].generic, either);
    }
    default: return false;
    }
}

void Engine::ApplyInputEvent(const InputEvent& e)
{
    switch (e.kind) {
    case InputEvent::Kind::Key: {
        int vk = e.code;
        if (vk <= 0 || vk > 255) break;
        // F11 and Alt+Enter switch fullscreen; the game never sees them.
        if (e.down && !e.repeat && (vk == HGEK_F11 || (vk == HGEK_ENTER && keys_[HGEK_ALT]))) {
            swallowed_[vk] = true;
            SetFullscreen(!IsFullscreen());
            break;
        }
        if (swallowed_[vk]) {
            if (!e.down) swallowed_[vk] = false;
            break;
        }
        KeyEvent(vk, e.down, e.repeat);
        break;
    }
    case InputEvent::Kind::SideKey: {
        // Windows keeps both the sided code and the generic one, which is
        // down while either side is.
        int side = e.code;
        int generic = kSideKeys[side].generic;
        if (e.repeat) {
            KeyEvent(generic, true, true);
            break;
        }
        sideKeys_[side] = e.down;
        SetKey(kSideKeys[side].sided, e.down);
        bool either = sideKeys_[side & ~1] || sideKeys_[side | 1];
        if (either != keys_[generic]) KeyEvent(generic, either, false);
        break;
    }
    case InputEvent::Kind::Button:
        if (e.positioned) {
            mouseX_ = e.x;
            mouseY_ = e.y;
        }
        SetKey(e.code, e.down);
        break;
    case InputEvent::Kind::Motion:
        mouseX_ = e.x;
        mouseY_ = e.y;
        break;
    case InputEvent::Kind::Text: TextEvent(e.text); break;
    case InputEvent::Kind::Composition: CompositionEvent(e.text, e.code); break;
    }
}

// Right before the frame function: this frame's edges, from the input that
// arrived since the last one.
void Engine::BeginFrameInput()
{
    ClearInputEdges();
    while (!input_.empty() && !ChangesAKeyAgain(input_.front())) {
        ApplyInputEvent(input_.pop_front());
    }
}

// ---------------------------------------------------------------- window

bool Engine::IsFullscreen() const
{
    if (!window_) return !windowed_;
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Fullscreen is the desktop's own mode: no mode switch, the picture is
// scaled like in any other window size.
void Engine::SetFullscreen(bool fullscreen)
{
    windowed_ = !fullscreen;
    if (!window_) return;
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log(std::string("Can't switch fullscreen: ") + SDL_GetError());
}

void Engine::HandleWindowEvent(const SDL_WindowEvent& e)
{
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (!hasFocus_) break;
        hasFocus_ = false;
        if (focusLostFunc_) focusLostFunc_();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // SDL's own IBus context takes the focus with the window: ours
        // takes it back while a field has the keyboard.
        if (ime_ && textInput_) ime_->focusIn();
        if (hasFocus_) break;
        hasFocus_ = true;
        if (focusGainFunc_) focusGainFunc_();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:
        // A running game redraws within a frame; a suspended one must not
        // leave a resized or uncovered window unpainted until its next
        // redraw.
        if (suspended_ && renderFunc_) renderFunc_();
        break;
    default: break;
    }
}

// Returns false when the loop should end.
bool Engine::PumpEvents()
{
    bool keepRunning = !hangupSeen;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: keepRunning = false; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                if (!exitFunc_ || exitFunc_()) keepRunning = false;
            } else {
                HandleWindowEvent(e.window);
            }
            break;
        case SDL_RENDER_DEVICE_RESET:
            // The renderer's copies are gone; pixels are still here.
            for (Texture* t : textures_) {
                t->gpu = nullptr;
                t->dirty = true;
            }
            if (gfxRestoreFunc_) gfxRestoreFunc_();
            break;
        case SDL_RENDER_TARGETS_RESET:
            if (gfxRestoreFunc_) gfxRestoreFunc_();
            break;
        default:
            // The drive script owns mouse and keyboard.
            if (!driving_) QueueSdlInput(e);
            break;
        }
    }
    PumpInputMethod();
    return keepRunning;
}

// ---------------------------------------------------------------- frame loop

void Engine::Pace()
{
    Clock::time_point now = Clock::now();
    if (fps_ <= 0 || (driving_ && driveFast_)) {
        nextFrame_ = now;
        return;
    }
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps_));
    nextFrame_ += period;
    // Fallen more than a frame behind (a dialog held the loop, a slow frame):
    // start the schedule afresh instead of rushing to catch up.
    if (nextFrame_ + period < now) nextFrame_ = now;
    if (nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
}

bool Engine::System_Start()
{
    if (!initiated_) {
        SetError("System_Start: System_Initiate has not succeeded");
        return false;
    }
    if (!frameFunc_) {
        SetError("System_Start: no frame function");
        return false;
    }
    if (!LoadDriveScript()) {
        std::fprintf(stderr, "%s\n", EscapeForLog(error_).c_str());
        std::fflush(stderr);
        std::exit(2);
    }

    const char* liveDump = std::getenv("TAVORINE_DUMP");
    liveDumpPath_ = liveDump ? liveDump : "";
    liveDump_.clear();
    running_ = true;
    long frame = 0;
    Clock::time_point now = Clock::now();
    lastFrame_ = now;
    nextFrame_ = now;
    fpsWindow_ = now;
    framesInWindow_ = 0;

    for (;;) {
        if (!PumpEvents()) break;

        // Inactive and allowed to suspend: no frames, only a redraw now and
        // then, until the focus comes back.
        bool suspend = !hasFocus_ && !dontSuspend_ && !driving_;
        if (suspend) {
            suspended_ = true;
            if (renderFunc_) renderFunc_();
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        if (suspended_) {
            suspended_ = false;
            lastFrame_ = Clock::now();  // the pause is not frame time
            nextFrame_ = lastFrame_;
        }

        if (driving_) QueueDriveInput(frame);
        BeginFrameInput();

        now = Clock::now();
        delta_ = driving_ ? driveDt_ : Seconds(now - lastFrame_);
        // A stall (a modal dialog held the loop, the machine was busy) counts
        // as one ordinary frame, so the game does not leap ahead after it.
        if (!driving_ && delta_ > kLongestFrame) delta_ = fps_ > 0 ? 1.0f / fps_ : 1.0f / 60;
        lastFrame_ = now;
        ++framesInWindow_;
        if (now - fpsWindow_ >= std::chrono::seconds(1)) {
            fps_counted_ = int(framesInWindow_ / Seconds(now - fpsWindow_) + 0.5f);
            framesInWindow_ = 0;
            fpsWindow_ = now;
        }

        if (frameFunc_()) break;
        captureFrame_ = false;
        if (driving_) {
            for (size_t i = driveNext_; i < drive_.commands.size() && drive_.commands[i].frame == frame; ++i)
                if (drive_.commands[i].kind == DriveCommand::Kind::Shot) captureFrame_ = true;
        }
        capture_.clear();
        if (renderFunc_) renderFunc_();
        // A render function that draws without presenting: take it as it is.
        if (captureFrame_ && capture_.empty()) CaptureFrame();
        captureFrame_ = false;
        if (!liveDumpPath_.empty()) WriteLiveDump();
        if (driving_ && !RunAfterFrameCommands(frame)) break;
        ++frame;
        // Asked to quit: no waiting for the next frame's turn.
        SDL_Event quit;
        if (SDL_PeepEvents(&quit, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) continue;
        Pace();
    }
    running_ = false;
    return true;
}

float Engine::Timer_GetTime() { return Seconds(Clock::now() - started_); }

float Engine::Timer_GetDelta() { return delta_; }

int Engine::Timer_GetFPS() { return fps_counted_; }

// ---------------------------------------------------------------- random

void Engine::Random_Seed(int seed)
{
    if (seed == 0) {
        std::random_device device;
        auto ticks = uint64_t(Clock::now().time_since_epoch().count());
        std::seed_seq seq{device(), device(), uint32_t(ticks), uint32_t(ticks >> 32)};
        rng_.seed(seq);
    } else {
        rng_.seed(uint32_t(seed));
    }
}

int Engine::Random_Int(int min, int max)
{
    if (min > max) std::swap(min, max);
    uint64_t span = uint64_t(int64_t(max) - int64_t(min)) + 1;
    uint32_t draw;
    if (span > 0xFFFFFFFFull) {
        draw = uint32_t(rng_());
    } else {
        // Reject the top slice that would favour small results.
        uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
        do draw = uint32_t(rng_());
        while (draw >= limit);
        draw = uint32_t(draw % span);
    }
    return int(int64_t(min) + int64_t(draw));
}

float Engine::Random_Float(float min, float max)
{
    float unit = float(uint32_t(rng_()) >> 8) * (1.0f / 16777216.0f);  // [0, 1)
    return min + (max - min) * unit;
}

// ---------------------------------------------------------------- modal steps

void Engine::BeginModal()
{
    if (modalDepth_++ == 0) modalStarted_ = Clock::now();
}

void Engine::EndModal()
{
    if (modalDepth_ == 0 || --modalDepth_ > 0) return;
    // Shift the frame clock past the wait, as if the loop had not stopped.
    const Clock::duration held = Clock::now() - modalStarted_;
    lastFrame_ += held;
    nextFrame_ += held;
    fpsWindow_ += held;
    if (!initiated_) return;
    // What the player did to the game window while the step held the loop
    // was not meant for the game. Releases stay, so nothing is left down.
    SDL_PumpEvents();
    for (Uint32 type :
         {SDL_KEYDOWN, SDL_TEXTEDITING, SDL_TEXTINPUT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEWHEEL, SDL_SYSWMEVENT})
        SDL_FlushEvent(type);
    // Nor is what the input method was still asked about, but for releases.
    for (std::size_t i = 0; i < held_.size(); ++i) {
        const HeldInput& h = held_[i];
        const InputEvent& e = h.event;
        const bool release = e.kind == InputEvent::Kind::Key || e.kind == InputEvent::Kind::SideKey ||
                             e.kind == InputEvent::Kind::Button;
        if (h.hasEvent && release && !e.down) QueueInput(e);
    }
    held_.clear();
    heldKeyOpen_ = false;
}

void Engine::RedrawWhileHeld()
{
    if (modalDepth_ > 0 && initiated_ && renderFunc_) renderFunc_();
}

namespace {
std::deque<FileAnswer> g_fileAnswers;
}  // namespace

void RedrawHeldFrame()
{
    if (Engine::instance) Engine::instance->RedrawWhileHeld();
}

bool Driving() { return Engine::instance && Engine::instance->driving(); }

ModalStep::ModalStep()
{
    if (Engine::instance) Engine::instance->BeginModal();
}

ModalStep::~ModalStep()
{
    if (Engine::instance) Engine::instance->EndModal();
}

void QueueFileAnswer(const FileAnswer& answer) { g_fileAnswers.push_back(answer); }

FileAnswer TakeFileAnswer()
{
    if (g_fileAnswers.empty()) return {};
    FileAnswer answer = g_fileAnswers.front();
    g_fileAnswers.pop_front();
    return answer;
}

void ClearFileAnswers() { g_fileAnswers.clear(); }

// ---------------------------------------------------------------- drive script

bool Engine::LoadDriveScript()
{
    driving_ = false;
    drive_ = DriveScript{};
    driveNext_ = 0;
    const char* path = std::getenv("TAVORINE_DRIVE");
    if (!path || !*path) return true;

    // Not waiting on a pipe or reading a device without end.
    std::string text, problem;
    if (ReadSmallFile(path, kDriveScriptLimit, text, problem) != ReadStatus::Read) {
        SetError(std::string("Drive script ") + path + ": " + problem);
        return false;
    }
    drive_ = ParseDriveScript(text);
    if (!drive_.error.empty()) {
        SetError(std::string("Drive script ") + path + ", " + drive_.error);
        return false;
    }

    driveDt_ = 1.0f / 60;
    if (const char* dt = std::getenv("TAVORINE_DT"); dt && *dt) {
        char* end = nullptr;
        float value = std::strtof(dt, &end);
        if (!end || *end || !(value > 0 && value < 3600)) {
            SetError(std::string("TAVORINE_DT must be a positive number of seconds, not \"") + dt + "\"");
            return false;
        }
        driveDt_ = value;
    }
    const char* fast = std::getenv("TAVORINE_FAST");
    driveFast_ = fast && std::strcmp(fast, "1") == 0;
    driving_ = true;
    ClearFileAnswers();
    // The script's input replaces the real state from the first frame on.
    input_.clear();
    std::memset(keys_, 0, sizeof keys_);
    std::memset(sideKeys_, 0, sizeof sideKeys_);
    mouseX_ = mouseY_ = 0;
    Log(std::string("Drive script ") + path + ": " + std::to_string(drive_.commands.size()) + " commands");
    return true;
}

void Engine::QueueDriveInput(long frame)
{
    // Input commands of this frame, in order; after-frame ones stay queued.
    for (size_t i = driveNext_; i < drive_.commands.size() && drive_.commands[i].frame <= frame; ++i) {
        const DriveCommand& c = drive_.commands[i];
        InputEvent in;
        if (ToInputEvent(c, in))
            QueueInput(std::move(in));
        else
            ApplyInput(c);
    }
}

void Engine::ClearInputEdges()
{
    std::memset(wentDown_, 0, sizeof wentDown_);
    std::memset(wentUp_, 0, sizeof wentUp_);
    std::memset(changed_, 0, sizeof changed_);
}

// The drive commands that are keyboard or mouse input, as the input the
// frames see; the others (clipboard, chooser answers) are not.
bool Engine::ToInputEvent(const DriveCommand& c, InputEvent& in)
{
    switch (c.kind) {
    case DriveCommand::Kind::Mouse:
        in.kind = InputEvent::Kind::Motion;
        in.x = c.x;
        in.y = c.y;
        return true;
    case DriveCommand::Kind::Down:
    case DriveCommand::Kind::Up:
        // Where the mouse is when the press is seen.
        in.kind = InputEvent::Kind::Button;
        in.code = HGEK_LBUTTON;
        in.down = c.kind == DriveCommand::Kind::Down;
        in.positioned = false;
        return true;
    case DriveCommand::Kind::Key:
        in.kind = InputEvent::Kind::Key;
        in.code = c.key;
        in.down = c.keyDown;
        return true;
    case DriveCommand::Kind::Text:
        in.kind = InputEvent::Kind::Text;
        in.text = c.text;
        return true;
    case DriveCommand::Kind::Compose:
        in.kind = InputEvent::Kind::Composition;
        in.text = c.text;
        in.code = int(Utf8Length(c.text));
        return true;
    default: return false;
    }
}

// At once, without waiting for a frame: the test hook FeedInput, and the
// commands that are not input.
void Engine::ApplyInput(const DriveCommand& c)
{
    InputEvent in;
    if (ToInputEvent(c, in)) {
        ApplyInputEvent(in);
        return;
    }
    switch (c.kind) {
    case DriveCommand::Kind::Clip:
        if (SDL_SetClipboardText(c.text.c_str()) != 0)
            Log(std::string("Drive script: can't set the clipboard: ") + SDL_GetError());
        break;
    case DriveCommand::Kind::Choose: {
        FileAnswer answer;
        answer.kind = c.cancel ? FileAnswer::Kind::Cancel : FileAnswer::Kind::Path;
        answer.path = c.text;
        QueueFileAnswer(answer);
        break;
    }
    default: break;
    }
}

bool Engine::RunAfterFrameCommands(long frame)
{
    bool keepRunning = true;
    for (; driveNext_ < drive_.commands.size() && drive_.commands[driveNext_].frame <= frame; ++driveNext_) {
        const DriveCommand& c = drive_.commands[driveNext_];
        switch (c.kind) {
        case DriveCommand::Kind::Shot: WriteShot(c.text); break;
        case DriveCommand::Kind::Dump: WriteDump(c.text); break;
        case DriveCommand::Kind::Quit: keepRunning = false; break;
        case DriveCommand::Kind::Desktop:
            // What the script held goes up, as the player's hands are not on
            // those keys; from the next frame on the desktop's input counts.
            driving_ = false;
            driveNext_ = drive_.commands.size();
            input_.clear();
            for (int vk = 1; vk < 256; ++vk)
                if (keys_[vk]) SetKey(vk, false);
            std::memset(sideKeys_, 0, sizeof sideKeys_);
            if (textInput_) {
                // Keys the desktop sends go to the input method now.
                const SDL_Rect r = textInputRect_;
                textInput_ = false;
                Input_SetTextInput(true, r.x, r.y, r.w, r.h);
            }
            Log("Drive script: the desktop's input from here on");
            return keepRunning;
        case DriveCommand::Kind::Wait:
            std::this_thread::sleep_for(std::chrono::duration<float, std::milli>(c.x));
            break;
        case DriveCommand::Kind::Close: {
            // As the window manager sends it: the next frame's events end the
            // loop the way a click on the close button does.
            SDL_Event close;
            std::memset(&close, 0, sizeof close);
            close.type = SDL_WINDOWEVENT;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            close.window.windowID = window_ ? SDL_GetWindowID(window_) : 0;
            SDL_PushEvent(&close);
            break;
        }
        default: break;
        }
    }
    return keepRunning;
}

void Engine::WriteShot(const std::string& path)
{
    if (capture_.empty()) {
        std::fprintf(stderr, "Drive script: no frame to write to %s\n", path.c_str());
        Log("Drive script: no frame to write to " + path);
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(capture_.data(), captureW_, captureH_, 32, captureW_ * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface || IMG_SavePNG(surface, path.c_str()) != 0) {
        std::fprintf(stderr, "Drive script: can't write %s: %s\n", path.c_str(), SDL_GetError());
        Log("Drive script: can't write " + path + ": " + SDL_GetError());
    }
    if (surface) SDL_FreeSurface(surface);
}

void Engine::WriteDump(const std::string& path)
{
    std::string json = g_dumpFunction ? g_dumpFunction() : std::string("{}");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << json;
    if (json.empty() || json.back() != '\n') out << '\n';
    if (!out) {
        std::fprintf(stderr, "Drive script: can't write %s\n", path.c_str());
        Log("Drive script: can't write " + path);
    }
}

// The state as it changes, for tests that play the real game with real input
// and poll the file: replaced whole, so a reader never sees half of it.
void Engine::WriteLiveDump()
{
    std::string json = g_dumpFunction ? g_dumpFunction() : std::string("{}\n");
    if (json == liveDump_) return;
    liveDump_ = json;
    // Not flushed to the disk: it is rewritten many times a second.
    const std::string fresh = liveDumpPath_ + ".new";
    std::FILE* out = std::fopen(fresh.c_str(), "wb");
    bool ok = out && std::fwrite(json.data(), 1, json.size(), out) == json.size();
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok || std::rename(fresh.c_str(), liveDumpPath_.c_str()) != 0) {
        Log("Can't write the state to " + liveDumpPath_ + ": " + std::strerror(errno));
        liveDumpPath_.clear();
    }
}

}  // namespace engine

// ---------------------------------------------------------------- entry points

HGE* hgeCreate(int version)
{
    if (version != HGE_VERSION) return nullptr;
    if (!engine::Engine::instance) engine::Engine::instance = new engine::Engine();
    ++engine::Engine::instance->references;
    return engine::Engine::instance;
}

namespace hgetest {

void SetQuadObserver(std::function<void(const hgeQuad&)> observer) { engine::g_quadObserver = std::move(observer); }

void SetLogObserver(std::function<void(const std::string&)> observer) { engine::g_logObserver = std::move(observer); }

void SetDumpFunction(std::function<std::string()> dump) { engine::g_dumpFunction = std::move(dump); }

int ReferenceCount() { return engine::Engine::instance ? engine::Engine::instance->references : 0; }

bool FeedInput(const std::string& line)
{
    DriveScript script = ParseDriveScript("0 " + line);
    if (!engine::Engine::instance || !script.error.empty()) return false;
    for (const DriveCommand& c : script.commands) {
        if (IsAfterFrameCommand(c)) return false;
        engine::Engine::instance->ApplyInput(c);
    }
    return true;
}

void NewInputFrame()
{
    if (engine::Engine::instance) engine::Engine::instance->ClearInputEdges();
}

std::vector<uint32_t> ReadPixels(int x, int y, int w, int h)
{
    if (!engine::Engine::instance) return {};
    return engine::Engine::instance->ReadPixels(x, y, w, h);
}

}  // namespace hgetest
