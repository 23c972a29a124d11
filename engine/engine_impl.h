// The engine object behind hgeCreate: one instance, shared by reference count.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/decode_ahead.h"
#include "engine/drive_script.h"
#include "engine/hge.h"
#include "engine/modal.h"
#include "engine/pack_index.h"
#include "engine/ring_buffer.h"
#include "engine/window_messages.h"
#include "engine/worker.h"
#include "platform/ibus_client.h"

struct zip;

namespace engine {

// Textures exist before the renderer does and survive it; the renderer's
// copy is made and refreshed on demand. A picture loaded from a file keeps
// no copy of its own once the renderer has it (it is read again should the
// renderer lose it); texels to lock are made on the first lock. A PNG file
// is checked when loaded and decoded when first needed.
struct Texture {
    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture() { SDL_FreeSurface(source); }

    int imageWidth = 0, imageHeight = 0;  // the picture's own size
    int width = 0, height = 0;            // rounded up to powers of two
    std::vector<DWORD> pixels;            // 0xAARRGGBB, rows of `width`; empty until locked
    SDL_Surface* source = nullptr;        // the decoded picture, ARGB, until uploaded
    struct FreeFile {
        void operator()(void* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<void, FreeFile> file;  // as Resource_Load gave it, until first decoded
    DWORD fileLength = 0;
    bool fromMemory = false;  // no file to read again: keep `source`
    SDL_Texture* gpu = nullptr;
    int gpuWidth = 0, gpuHeight = 0;
    Uint32 gpuFormat = SDL_PIXELFORMAT_ARGB8888;
    bool keepAlpha = false;  // drawn blended: never in a format without alpha
    bool dirty = true;       // pixels changed since the last upload
    bool locked = false;
    bool lockedForWriting = false;
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    bool opaque = false;         // every texel of the picture has full alpha
    bool opacityKnown = false;   // a picture is looked at when first decoded
    bool undecodable = false;    // checked when loaded, but its first decoding failed
    bool decodingAhead = false;  // `file` handed to the engine's DecodeAhead: taken from there
    std::string name;            // the file it was loaded from, if any
};

// One drawing call of a frame, kept so that a frame drawing exactly what the
// last presented one drew need not be drawn again.
struct DrawCommand {
    enum class Kind { Clear, Quad, Line, Clip };
    Kind kind = Kind::Quad;
    hgeQuad quad{};  // Clear: v[0].col; Line: v[0..1].x/y, v[0].col; Clip: v[0..1].x/y as x, y, w, h
};

// Bytes from malloc, as Resource_Load hands them out.
struct MallocBytes {
    struct Free {
        void operator()(void* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<void, Free> bytes;
    DWORD size = 0;
};

using PackEntries = std::unordered_map<uint64_t, MallocBytes>;

struct PackDeciphering;

struct Pack {
    std::string path;
    // Read straight from the file (`index` its directory, `file` open) when
    // it is the common pack; by libzip otherwise, and for what does not
    // read cleanly straight from the file (opened then, with `password`).
    int file = -1;
    std::vector<PackIndexEntry> index;
    zip* archive = nullptr;
    std::string password;
    // The traditional cipher's keys once the password has gone through
    // them, where each entry's deciphering starts; none without a password.
    bool keyed = false;
    uint32_t keys[3] = {};
    // Entries deciphered together when the pack was attached, by index,
    // each handed out once; until the first read, under way in
    // `deciphering`.
    PackEntries deciphered;
    std::shared_ptr<PackDeciphering> deciphering;
    // The entries' indices by name as attached (the first of a name): a
    // file the pack does not hold is looked for elsewhere without waiting
    // for that thread.
    std::unordered_map<std::string, uint64_t> names;
};

using Clock = std::chrono::steady_clock;

// One piece of keyboard or mouse input, from SDL or a drive script, waiting
// for the frame that sees it.
struct InputEvent {
    enum class Kind { Key, SideKey, Button, Motion, Text, Composition };
    Kind kind = Kind::Key;
    // Key, Button: virtual-key code; SideKey: index into the side keys;
    // Composition: the cursor, in characters
    int code = 0;
    bool down = false;
    bool repeat = false;
    bool positioned = true;  // Button: x, y say where; else where the mouse is
    float x = 0, y = 0;      // Button, Motion: game coordinates
    std::string text;        // Text, Composition: UTF-8
};

const std::function<void(const hgeQuad&)>& QuadObserver();

SDL_Renderer* CreateRenderer(SDL_Window* window);

// A picture file's bytes as ARGB pixels, checked before decoding (see
// picture_header.h); null with the reason in `problem`.
SDL_Surface* DecodePicture(const void* bytes, size_t length, std::string& problem);

// Whether every texel of an ARGB surface has full alpha.
bool AllOpaque(SDL_Surface* argb);

class Engine final : public HGE {
public:
    Engine();
    ~Engine() override;

    static Engine* instance;
    int references = 0;

    void Release() override;

    bool System_Initiate() override;
    void System_Shutdown() override;
    bool System_Start() override;
    const char* System_GetErrorMessage() override;
    void System_Log(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    void System_SetState(hgeBoolState state, bool value) override;
    void System_SetState(hgeFuncState state, hgeCallback value) override;
    void System_SetState(hgeHwndState state, HWND value) override;
    void System_SetState(hgeIntState state, int value) override;
    void System_SetState(hgeStringState state, const char* value) override;
    bool System_GetState(hgeBoolState state) override;
    hgeCallback System_GetState(hgeFuncState state) override;
    HWND System_GetState(hgeHwndState state) override;
    int System_GetState(hgeIntState state) override;
    const char* System_GetState(hgeStringState state) override;

    WNDPROC System_SetWindowProc(WNDPROC proc) override;
    LRESULT CallWindowProc(WNDPROC proc, HWND wnd, unsigned msg, WPARAM wParam, LPARAM lParam) override;

    bool Resource_AttachPack(const char* filename, const char* password) override;
    void Resource_RemoveAllPacks() override;
    void* Resource_Load(const char* filename, DWORD* size) override;
    void Resource_Free(void* res) override;
    char* Resource_MakePath(const char* filename) override;

    float Timer_GetTime() override;
    float Timer_GetDelta() override;
    int Timer_GetFPS() override;

    void Random_Seed(int seed) override;
    int Random_Int(int min, int max) override;
    float Random_Float(float min, float max) override;

    bool Input_GetKeyState(int key) override;
    void Input_GetMousePos(float* x, float* y) override;
    bool Input_KeyDown(int key) override;
    bool Input_KeyUp(int key) override;
    void Input_SetTextInput(bool on, int x, int y, int w, int h) override;
    bool Input_IsTextInput() override;
    const char* Input_GetComposition(int* cursor) override;

    bool Gfx_BeginScene(HTARGET target) override;
    void Gfx_EndScene() override;
    void Gfx_Clear(DWORD color) override;
    void Gfx_RenderLine(float x1, float y1, float x2, float y2, DWORD color, float z) override;
    void Gfx_RenderQuad(const hgeQuad* quad) override;
    void Gfx_SetClipping(int x, int y, int w, int h) override;

    HTEXTURE Texture_Create(int width, int height) override;
    HTEXTURE Texture_Load(const char* filename, DWORD size, bool mipmap) override;
    void Texture_Free(HTEXTURE tex) override;
    int Texture_GetWidth(HTEXTURE tex, bool original) override;
    int Texture_GetHeight(HTEXTURE tex, bool original) override;
    DWORD* Texture_Lock(HTEXTURE tex, bool readOnly, int left, int top, int width, int height) override;
    void Texture_Unlock(HTEXTURE tex) override;
    void Texture_Prepare(HTEXTURE tex) override;
    void Texture_LetGo(HTEXTURE tex) override;
    void Texture_DecodeAhead(const HTEXTURE* textures, int count) override;

    // For the test hooks: one input command as the drive script applies it,
    // and the start of a frame for the input edges.
    void ApplyInput(const DriveCommand& command);
    void ClearInputEdges();

    // For the test hooks: w or h 0 reads the whole output.
    std::vector<uint32_t> ReadPixels(int x, int y, int w, int h);

    // engine::ModalStep: the loop is held from Begin to End.
    bool driving() const { return driving_; }
    void BeginModal();
    void EndModal();
    void RedrawWhileHeld();

private:
    // First made and last gone: what runs on it uses the rest.
    Worker worker_;

    // engine.cpp
    void Log(const std::string& line);
    void WriteLogLine(const std::string& line);
    void OpenLog();
    void SetError(const std::string& message);
    void ApplyIcon();
    void ApplyWindowSize();
    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const;
    bool PumpEvents();
    void QueueSdlInput(const SDL_Event& e);
    static bool SdlToInput(const SDL_Event& e, InputEvent& in);
    void StartInputMethod();
    void StopInputMethod();
    void HoldForInputMethod(const SDL_Event& e);
    void PumpInputMethod();
    void PassAnsweredHeld();
    void MakeHeldRoom();
    void PlaceInputMethod();
    void QueueInput(InputEvent e);
    void BeginFrameInput();
    bool ChangesAKeyAgain(const InputEvent& e) const;
    void ApplyInputEvent(const InputEvent& e);
    static bool ToInputEvent(const DriveCommand& c, InputEvent& in);
    void HandleWindowEvent(const SDL_WindowEvent& e);
    void SetKey(int vk, bool down);
    void KeyEvent(int vk, bool down, bool repeat);
    void TextEvent(const std::string& utf8);
    void CompositionEvent(const std::string& utf8, int cursor);
    void Dispatch(const std::vector<WindowMessage>& messages);
    bool LoadDriveScript();
    void QueueDriveInput(long frame);
    bool RunAfterFrameCommands(long frame);
    void WriteShot(const std::string& path);
    void WriteDump(const std::string& path);
    void WriteLiveDump();
    void Pace();

    // resources.cpp
    std::string PackEntryName(const std::string& name);
    bool ReadPackEntry(Pack& pack, const std::string& entry, void*& data, DWORD& size);

    // graphics.cpp
    Texture* Lookup(HTEXTURE tex) const;
    HTEXTURE AddTexture(std::unique_ptr<Texture> t);
    SDL_Texture* Upload(Texture* t);
    SDL_Surface* Decode(const void* bytes, DWORD length, const char* what);
    bool HasTexels(Texture* t);
    void DropGpuTextures();
    void CaptureFrame();
    SDL_Texture* WhiteTexture();
    void LogOnce(int flag, const char* message);
    bool HasBars() const;
    void DrawClear(DWORD color);
    void DrawLine(float x1, float y1, float x2, float y2, DWORD color);
    void DrawQuad(const hgeQuad* quad);
    bool DrawStretched(SDL_Texture* tex, const SDL_Vertex v[4]);
    bool StretchRoom(int w, int h);
    void PrepareBlending(SDL_Texture* tex, int x, int y);
    void DrawClipping(int x, int y, int w, int h);
    void Present();

    // frame_list.cpp
    void Record(const DrawCommand& command);
    bool SameAsPresented() const;
    void Replay();
    void WriteQuadLog();
    static int SDLCALL WatchEvents(void* engine, SDL_Event* e);

    // States.
    bool windowed_ = true;
    bool textureFilter_ = true;
    bool dontSuspend_ = false;
    bool hideMouse_ = false;
    hgeCallback frameFunc_ = nullptr;
    hgeCallback renderFunc_ = nullptr;
    hgeCallback focusLostFunc_ = nullptr;
    hgeCallback focusGainFunc_ = nullptr;
    hgeCallback gfxRestoreFunc_ = nullptr;
    hgeCallback exitFunc_ = nullptr;
    int width_ = HGE_DEFAULT_WIDTH;
    int height_ = HGE_DEFAULT_HEIGHT;
    int fps_ = HGE_DEFAULT_FPS;
    int icon_ = 0;
    std::string title_ = HGE_DEFAULT_TITLE;
    std::string logFile_;
    bool hasLogFile_ = false;
    std::string codepage_ = "GBK";
    std::string refusedCodepage_;  // the last unknown one set, logged

    // System.
    bool initiated_ = false;
    bool running_ = false;
    std::string error_;
    int logFd_ = -1;
    std::vector<std::string> earlyLog_;  // lines logged before the log opens
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool hasFocus_ = true;
    bool suspended_ = false;
    int logOnceFlags_ = 0;

    // Window messages.
    WNDPROC windowProc_;
    std::unique_ptr<TextTranslator> text_;
    bool textInput_ = false;
    SDL_Rect textInputRect_ = {0, 0, 0, 0};
    std::string composition_;  // UTF-8, not yet committed
    int compositionCursor_ = 0;
    // The input method asked directly, on X11 with IBus: null when SDL's own
    // text input serves. While it is asked about a key, that key and all
    // input after it wait here, in order, for its answer.
    std::unique_ptr<IBusClient> ime_;
    struct HeldInput {
        bool key = false;     // a key handed to the input method
        uint64_t number = 0;  // its number there
        bool answered = false;
        bool taken = false;     // the input method took it
        bool hasEvent = false;  // SDL's event for it has come (key: its key event)
        InputEvent event;
        std::string text;  // key: what it types when the input method leaves it
    };
    // Bounded like the input queue: the oldest is given up on when full.
    static constexpr std::size_t kHeldRoom = 64;
    RingBuffer<HeldInput, kHeldRoom> held_;
    bool heldKeyOpen_ = false;  // the last held key still waits for SDL's key event

    // Time.
    Clock::time_point created_;
    Clock::time_point started_;  // System_Initiate
    Clock::time_point lastFrame_;
    Clock::time_point nextFrame_;
    Clock::time_point fpsWindow_;
    float delta_ = 0;
    int fps_counted_ = 0;
    int framesInWindow_ = 0;

    std::mt19937 rng_;

    // Input. A key or button changes at most once a frame: a press and a
    // release between two frames read as down for one frame, up the next.
    // Far more than a frame's worth waits here; should it ever fill, the
    // oldest is applied at once rather than lost, so no key sticks.
    static constexpr std::size_t kInputRoom = 256;
    RingBuffer<InputEvent, kInputRoom> input_;  // not yet seen by a frame, oldest first
    bool keys_[256] = {};
    bool wentDown_[256] = {};
    bool wentUp_[256] = {};
    bool changed_[256] = {};    // changed in this frame
    bool swallowed_[256] = {};  // down went to the engine (fullscreen keys): so does up
    bool sideKeys_[6] = {};     // left/right Shift, Ctrl, Alt
    float mouseX_ = 0, mouseY_ = 0;

    // Drive script.
    bool driving_ = false;
    bool driveFast_ = false;
    float driveDt_ = 1.0f / 60;
    DriveScript drive_;
    size_t driveNext_ = 0;
    bool captureFrame_ = false;
    // Modal steps.
    int modalDepth_ = 0;
    Clock::time_point modalStarted_;

    std::vector<uint32_t> capture_;
    std::string liveDumpPath_;  // TAVORINE_DUMP: the state, kept current
    std::string liveDump_;      // what that file holds
    int captureW_ = 0, captureH_ = 0;

    // Resources.
    std::string pathBuffer_;
    std::vector<Pack> packs_;

    // Textures.
    std::unordered_set<Texture*> textures_;
    std::unordered_set<std::string> reportedTextures_;  // load failures already logged
    DecodeAhead decodeAhead_{worker_};
    std::vector<SDL_PixelFormat*> heldFormats_;  // see System_Initiate
    SDL_Texture* white_ = nullptr;
    bool integralScale_ = true;  // the picture is scaled by a whole number
    Uint32 windowFormat_ = SDL_PIXELFORMAT_UNKNOWN;
    bool softwareRenderer_ = false;  // its window keeps what was presented
    // The software renderer's filtered stretch, done here without its
    // scratch surfaces: the picture stretched into `stretched_`, that copied
    // up into `stretchedTexture_`, then drawn unscaled. `stretchSource_`
    // shows a texture's texels while they are read.
    SDL_Surface* stretchSource_ = nullptr;
    SDL_Surface* stretched_ = nullptr;
    SDL_Texture* stretchedTexture_ = nullptr;

    // The frame being drawn and the last one presented.
    static constexpr std::size_t kFrameRoom = 2048;
    std::vector<DrawCommand> frame_;
    std::vector<DrawCommand> presented_;
    size_t drawn_ = 0;  // commands of this frame drawn already (read back mid-frame)
    bool inScene_ = false;
    bool clipActive_ = false;    // the renderer's clipping, which lasts from frame to frame
    unsigned textureEpoch_ = 0;  // bumped whenever texels or textures change
    unsigned presentedEpoch_ = ~0u;
    bool redrawNeeded_ = true;  // exposed, resized, restored, renderer reset
    bool watchingEvents_ = false;
    std::string quadLogPath_;  // TAVORINE_QUADS: the presented frame's quads
    // TAVORINE_PLAIN_DRAW=1: every frame drawn whole and presented, every
    // quad blended, pictures padded to powers of two on the renderer: what
    // the shortcuts above must match pixel for pixel.
    bool plainDraw_ = false;
};

}  // namespace engine
