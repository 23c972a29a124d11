#include "engine/engine_impl.h"
#include "engine/log_text.h"
#include "engine/regular_file.h"

#include <SDL_image.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

namespace engine {

Engine* Engine::instance = nullptr;

namespace {

std::function<void(const hgeQuad&)> g_quadObserver;
std::function<void(const std::string&)> g_logObserver;
std::function<std::string()> g_dumpFunction;

LRESULT DefaultWindowProc(HWND, unsigned, WPARAM, LPARAM) { return 0; }

constexpr float kLongestFrame = 0.2f;  // seconds

float Seconds(Clock::duration d) { return std::chrono::duration<float>(d).count(); }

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
}

Engine::~Engine()
{
    System_Shutdown();
    Resource_RemoveAllPacks();
    for (Texture* t : textures_) delete t;
    textures_.clear();
    if (log_) std::fclose(log_);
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
    if (log_) {
        std::fprintf(log_, "%s\n", line.c_str());
        std::fflush(log_);
    } else if (!initiated_ && earlyLog_.size() < 1000) {
        // The log file is named by the start-up script, after the pack has
        // been attached: keep early lines for it.
        earlyLog_.push_back(line);
    }
    if (g_logObserver) g_logObserver(line);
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
    if (log_) {
        std::fclose(log_);
        log_ = nullptr;
    }
    if (!hasLogFile_ || logFile_.empty()) return;
    std::string path = Resource_MakePath(logFile_.c_str());
    log_ = std::fopen(path.c_str(), "w");
    if (!log_) return;
    std::time_t now = std::time(nullptr);
    char when[64];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    std::fprintf(log_, "Tavorine engine log, started %s\n", when);
    for (const std::string& line : earlyLog_) std::fprintf(log_, "%s\n", line.c_str());
    std::fflush(log_);
}

void Engine::SetError(const std::string& message)
{
    error_ = message;
    Log(message);
}

const char* Engine::System_GetErrorMessage() { return error_.c_str(); }

// ---------------------------------------------------------------- states

void Engine::System_SetState(hgeBoolState state, bool value)
{
    switch (state) {
    case HGE_WINDOWED:
        windowed_ = value;
        if (window_) SDL_SetWindowFullscreen(window_, value ? 0 : SDL_WINDOW_FULLSCREEN);
        break;
    case HGE_ZBUFFER: zbuffer_ = value; break;
    case HGE_TEXTUREFILTER: textureFilter_ = value; break;
    case HGE_USESOUND: useSound_ = value; break;
    case HGE_DONTSUSPEND: dontSuspend_ = value; break;
    case HGE_HIDEMOUSE:
        hideMouse_ = value;
        if (window_) SDL_ShowCursor(value ? SDL_DISABLE : SDL_ENABLE);
        break;
    case HGE_SHOWSPLASH: showSplash_ = value; break;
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

void Engine::System_SetState(hgeHwndState state, HWND value)
{
    // The game window is the engine's own; only the parent can be set.
    if (state == HGE_HWNDPARENT) parent_ = value;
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
    case HGE_SCREENBPP: bpp_ = value; break;
    case HGE_SAMPLERATE: sampleRate_ = value; break;
    case HGE_FXVOLUME: fxVolume_ = value; break;
    case HGE_MUSVOLUME: musVolume_ = value; break;
    case HGE_STREAMVOLUME: streamVolume_ = value; break;
    case HGE_FPS: fps_ = value; break;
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
    case HGE_INIFILE:
        hasIniFile_ = value != nullptr;
        iniFile_ = value ? value : "";
        break;
    case HGE_LOGFILE:
        hasLogFile_ = value != nullptr;
        logFile_ = value ? value : "";
        if (initiated_) OpenLog();
        break;
    case HGE_CODEPAGE:
        codepage_ = value && *value ? value : "GBK";
        text_.reset();
        break;
    }
}

bool Engine::System_GetState(hgeBoolState state)
{
    switch (state) {
    case HGE_WINDOWED: return windowed_;
    case HGE_ZBUFFER: return zbuffer_;
    case HGE_TEXTUREFILTER: return textureFilter_;
    case HGE_USESOUND: return useSound_;
    case HGE_DONTSUSPEND: return dontSuspend_;
    case HGE_HIDEMOUSE: return hideMouse_;
    case HGE_SHOWSPLASH: return showSplash_;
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

HWND Engine::System_GetState(hgeHwndState state)
{
    return state == HGE_HWND ? window_ : parent_;
}

int Engine::System_GetState(hgeIntState state)
{
    switch (state) {
    case HGE_SCREENWIDTH: return width_;
    case HGE_SCREENHEIGHT: return height_;
    case HGE_SCREENBPP: return bpp_;
    case HGE_SAMPLERATE: return sampleRate_;
    case HGE_FXVOLUME: return fxVolume_;
    case HGE_MUSVOLUME: return musVolume_;
    case HGE_STREAMVOLUME: return streamVolume_;
    case HGE_FPS: return fps_;
    case HGE_POWERSTATUS: {
        // Battery percentage, -2 on mains power, -1 when unknown.
        int percent = -1;
        SDL_PowerState power = SDL_GetPowerInfo(nullptr, &percent);
        if (power == SDL_POWERSTATE_ON_BATTERY) return percent;
        if (power == SDL_POWERSTATE_CHARGING || power == SDL_POWERSTATE_CHARGED ||
            power == SDL_POWERSTATE_NO_BATTERY)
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
    case HGE_INIFILE: return hasIniFile_ ? iniFile_.c_str() : nullptr;
    case HGE_LOGFILE: return hasLogFile_ ? logFile_.c_str() : nullptr;
    case HGE_CODEPAGE: return codepage_.c_str();
    }
    return nullptr;
}

void Engine::ApplyWindowSize()
{
    if (!window_) return;
    SDL_SetWindowSize(window_, width_, height_);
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

bool Engine::System_Initiate()
{
    if (initiated_) return true;
    error_.clear();
    started_ = Clock::now();

    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");  // closing goes by the exit function
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        SetError(std::string("Can't initialize SDL video: ") + SDL_GetError());
        return false;
    }

    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!windowed_) flags |= SDL_WINDOW_FULLSCREEN;
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width_, height_, flags);
    if (!window_) {
        SetError(std::string("Can't create window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // The frame loop paces itself, so no vsync; software when there is no GPU
    // (the dummy video driver, a bare X server).
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        SetError(std::string("Can't create renderer: ") + SDL_GetError());
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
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
    OpenLog();
    earlyLog_.clear();

    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        Log(std::string("Renderer: ") + info.name + ", screen " + std::to_string(width_) + "x" +
            std::to_string(height_));
    }
    ApplyIcon();
    SDL_ShowCursor(hideMouse_ ? SDL_DISABLE : SDL_ENABLE);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_ShowWindow(window_);
    SDL_StartTextInput();  // so input methods deliver composed text

    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    mouseX_ = float(mx);
    mouseY_ = float(my);
    hasFocus_ = true;
    suspended_ = false;
    return true;
}

void Engine::System_Shutdown()
{
    if (!initiated_) return;
    SDL_StopTextInput();
    DropGpuTextures();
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
    if (keys_[vk] != down) (down ? wentDown_ : wentUp_)[vk] = true;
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

void Engine::TextEvent(const std::string& utf8)
{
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

void Engine::HandleWindowEvent(const SDL_WindowEvent& e)
{
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (!hasFocus_) break;
        hasFocus_ = false;
        if (focusLostFunc_) focusLostFunc_();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (hasFocus_) break;
        hasFocus_ = true;
        if (focusGainFunc_) focusGainFunc_();
        break;
    default: break;
    }
}

// Returns false when the loop should end.
bool Engine::PumpEvents()
{
    std::memset(wentDown_, 0, sizeof wentDown_);
    std::memset(wentUp_, 0, sizeof wentUp_);
    bool keepRunning = true;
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
        default: break;
        }
        if (driving_) continue;  // the script owns mouse and keyboard

        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            int side = SideIndex(e.key.keysym.sym);
            if (side >= 0) {
                // Windows keeps both the sided code and the generic one,
                // which is down while either side is.
                int generic = kSideKeys[side].generic;
                if (e.key.repeat) {
                    KeyEvent(generic, true, true);
                    break;
                }
                sideKeys_[side] = down;
                SetKey(kSideKeys[side].sided, down);
                bool either = sideKeys_[side & ~1] || sideKeys_[side | 1];
                if (either != keys_[generic]) KeyEvent(generic, either, false);
                break;
            }
            KeyEvent(VirtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode), down,
                     e.key.repeat != 0);
            break;
        }
        case SDL_TEXTINPUT: TextEvent(e.text.text); break;
        case SDL_MOUSEMOTION:
            mouseX_ = float(e.motion.x);
            mouseY_ = float(e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int vk = 0;
            switch (e.button.button) {
            case SDL_BUTTON_LEFT: vk = HGEK_LBUTTON; break;
            case SDL_BUTTON_RIGHT: vk = HGEK_RBUTTON; break;
            case SDL_BUTTON_MIDDLE: vk = HGEK_MBUTTON; break;
            case SDL_BUTTON_X1: vk = 0x05; break;
            case SDL_BUTTON_X2: vk = 0x06; break;
            default: break;
            }
            mouseX_ = float(e.button.x);
            mouseY_ = float(e.button.y);
            SetKey(vk, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        default: break;
        }
    }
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

        if (driving_) ApplyDriveInput(frame);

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
        if (driving_ && !RunAfterFrameCommands(frame)) break;
        ++frame;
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
    if (!ReadRegularFile(path, kDriveScriptLimit, text, problem)) {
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
    // The script's input replaces the real state from the first frame on.
    std::memset(keys_, 0, sizeof keys_);
    std::memset(sideKeys_, 0, sizeof sideKeys_);
    mouseX_ = mouseY_ = 0;
    Log(std::string("Drive script ") + path + ": " + std::to_string(drive_.commands.size()) +
        " commands");
    return true;
}

void Engine::ApplyDriveInput(long frame)
{
    // Input commands of this frame, in order; after-frame ones stay queued.
    for (size_t i = driveNext_; i < drive_.commands.size() && drive_.commands[i].frame <= frame; ++i) {
        const DriveCommand& c = drive_.commands[i];
        switch (c.kind) {
        case DriveCommand::Kind::Mouse:
            mouseX_ = c.x;
            mouseY_ = c.y;
            break;
        case DriveCommand::Kind::Down: SetKey(HGEK_LBUTTON, true); break;
        case DriveCommand::Kind::Up: SetKey(HGEK_LBUTTON, false); break;
        case DriveCommand::Kind::Key: KeyEvent(c.key, c.keyDown, false); break;
        case DriveCommand::Kind::Text: TextEvent(c.text); break;
        default: break;
        }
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
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        capture_.data(), captureW_, captureH_, 32, captureW_ * 4, SDL_PIXELFORMAT_ARGB8888);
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

void SetQuadObserver(std::function<void(const hgeQuad&)> observer)
{
    engine::g_quadObserver = std::move(observer);
}

void SetLogObserver(std::function<void(const std::string&)> observer)
{
    engine::g_logObserver = std::move(observer);
}

void SetDumpFunction(std::function<std::string()> dump) { engine::g_dumpFunction = std::move(dump); }

int ReferenceCount() { return engine::Engine::instance ? engine::Engine::instance->references : 0; }

std::vector<uint32_t> ReadPixels(int x, int y, int w, int h)
{
    if (!engine::Engine::instance) return {};
    return engine::Engine::instance->ReadPixels(x, y, w, h);
}

}  // namespace hgetest
