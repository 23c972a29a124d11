// Tavorine's 2D engine interface, implemented on SDL2 (window, frame loop,
// input, drawing), SDL2_image (pictures) and libzip (the resource pack).
//
// The game talks to one reference-counted engine object obtained with
// hgeCreate(HGE_VERSION). Everything here runs on the thread that calls
// System_Start.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#define HGE_VERSION 0x180

using DWORD = uint32_t;
using HTEXTURE = uintptr_t;  // 0 is "no texture"
using HTARGET = uintptr_t;
using HEFFECT = uintptr_t;
using HMUSIC = uintptr_t;
using HSTREAM = uintptr_t;

struct SDL_Window;
using HWND = SDL_Window*;  // the game window; null before System_Initiate

// Blend flags of a quad.
enum {
    BLEND_COLORADD = 1,  // clear: colour multiply
    BLEND_COLORMUL = 0,
    BLEND_ALPHABLEND = 2,  // clear: additive alpha
    BLEND_ALPHAADD = 0,
    BLEND_ZWRITE = 4,
    BLEND_NOZWRITE = 0,
    BLEND_DEFAULT = BLEND_COLORMUL | BLEND_ALPHABLEND | BLEND_NOZWRITE,
};

enum hgeBoolState {
    HGE_WINDOWED = 1,
    HGE_ZBUFFER,
    HGE_TEXTUREFILTER,
    HGE_USESOUND,
    HGE_DONTSUSPEND,
    HGE_HIDEMOUSE,
    HGE_SHOWSPLASH,
};

enum hgeFuncState {
    HGE_FRAMEFUNC = 16,
    HGE_RENDERFUNC,
    HGE_FOCUSLOSTFUNC,
    HGE_FOCUSGAINFUNC,
    HGE_GFXRESTOREFUNC,
    HGE_EXITFUNC,
};

enum hgeHwndState {
    HGE_HWND = 32,
    HGE_HWNDPARENT,
};

enum hgeIntState {
    HGE_SCREENWIDTH = 48,
    HGE_SCREENHEIGHT,
    HGE_SCREENBPP,
    HGE_SAMPLERATE,
    HGE_FXVOLUME,
    HGE_MUSVOLUME,
    HGE_STREAMVOLUME,
    HGE_FPS,  // frame-rate cap, kept by sleeping; 0 or less: uncapped
    HGE_POWERSTATUS,
    // Icon resource number; resource n is the picture "image/icon<n>.png"
    // below the game folder.
    HGE_ICON,
};

enum hgeStringState {
    HGE_TITLE = 64,
    HGE_INIFILE,
    HGE_LOGFILE,
    // The system code page typed text is converted to (an iconv name);
    // "GBK" until set.
    HGE_CODEPAGE,
};

using hgeCallback = bool (*)();

// Engine defaults, in force until a state is set.
constexpr int HGE_DEFAULT_WIDTH = 800;
constexpr int HGE_DEFAULT_HEIGHT = 600;
constexpr int HGE_DEFAULT_FPS = 60;
constexpr const char* HGE_DEFAULT_TITLE = "HGE";

// Key codes: the Windows virtual-key numbering.
enum {
    HGEK_LBUTTON = 0x01,
    HGEK_RBUTTON = 0x02,
    HGEK_MBUTTON = 0x04,
    HGEK_BACKSPACE = 0x08,
    HGEK_TAB = 0x09,
    HGEK_ENTER = 0x0D,
    HGEK_SHIFT = 0x10,
    HGEK_CTRL = 0x11,
    HGEK_ALT = 0x12,
    HGEK_PAUSE = 0x13,
    HGEK_CAPSLOCK = 0x14,
    HGEK_ESCAPE = 0x1B,
    HGEK_SPACE = 0x20,
    HGEK_PGUP = 0x21,
    HGEK_PGDN = 0x22,
    HGEK_END = 0x23,
    HGEK_HOME = 0x24,
    HGEK_LEFT = 0x25,
    HGEK_UP = 0x26,
    HGEK_RIGHT = 0x27,
    HGEK_DOWN = 0x28,
    HGEK_INSERT = 0x2D,
    HGEK_DELETE = 0x2E,
    HGEK_0 = 0x30,   // '0'..'9' follow
    HGEK_A = 0x41,   // 'A'..'Z' follow
    HGEK_F1 = 0x70,  // F1..F12 follow
    HGEK_F11 = 0x7A,
};

struct hgeVertex {
    float x, y;    // screen position
    float z;       // depth, 0..1
    DWORD col;     // 0xAARRGGBB
    float tx, ty;  // texture coordinates, 0..1 of the texture's full size
};

// Vertex 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
struct hgeQuad {
    hgeVertex v[4];
    HTEXTURE tex;
    int blend;
};

// Window messages that the text box's window procedure sees. The engine turns
// SDL's keyboard and text events into these, the way an ANSI window would get
// them: WM_CHAR 8, 9, 13, 27 for Backspace, Tab, Enter, Escape, 1..26 for
// Ctrl+A..Z, typed text as one WM_CHAR per single-byte character of the
// system code page and one WM_IME_CHAR (lead byte in the high byte) per
// double-byte character.
enum : unsigned {
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_IME_CHAR = 0x0286,
};
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using WNDPROC = LRESULT (*)(HWND, unsigned msg, WPARAM, LPARAM);

class HGE {
public:
    virtual void Release() = 0;

    virtual bool System_Initiate() = 0;
    virtual void System_Shutdown() = 0;
    // Runs the frame loop until the frame function returns true, the window
    // is closed or a quit message (SDL_QUIT) arrives; the quit message ends
    // the loop after the frame in which it was posted. SIGINT, SIGTERM and
    // SIGHUP end it the same way.
    //
    // With TAVORINE_DRIVE set, the named drive script feeds input, shots and
    // dumps (see engine/drive_script.h); the first frame function call is
    // frame 0. A script that cannot be read or has a malformed line stops the
    // process before the first frame: the message, naming the line, goes to
    // standard error and the log, and the process exits with code 2.
    virtual bool System_Start() = 0;
    virtual const char* System_GetErrorMessage() = 0;
    virtual void System_Log(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;

    virtual void System_SetState(hgeBoolState state, bool value) = 0;
    virtual void System_SetState(hgeFuncState state, hgeCallback value) = 0;
    virtual void System_SetState(hgeHwndState state, HWND value) = 0;
    virtual void System_SetState(hgeIntState state, int value) = 0;
    virtual void System_SetState(hgeStringState state, const char* value) = 0;
    virtual bool System_GetState(hgeBoolState state) = 0;
    virtual hgeCallback System_GetState(hgeFuncState state) = 0;
    virtual HWND System_GetState(hgeHwndState state) = 0;
    virtual int System_GetState(hgeIntState state) = 0;
    // Null when the string state has no value.
    virtual const char* System_GetState(hgeStringState state) = 0;

    // The window procedure in front of the engine's own; returns the one it
    // replaces, to be called on with CallWindowProc.
    virtual WNDPROC System_SetWindowProc(WNDPROC proc) = 0;
    virtual LRESULT CallWindowProc(WNDPROC proc, HWND wnd, unsigned msg, WPARAM wParam, LPARAM lParam) = 0;

    // Files: the attached pack is searched first, then the disk below the
    // game folder: the executable's folder, or the data folder of an
    // installed game (platform/user_files.h). Resource_Load's memory is freed
    // with Resource_Free. Resource_MakePath returns a buffer that stays valid
    // until the next call; without a name it is the game folder, ending in a
    // slash. Absolute names stay as they are, backslashes become slashes.
    // A pack is a zip archive; a name below the game folder is looked up in
    // it by its part below that folder. A pack that cannot be attached leaves
    // the reason in System_GetErrorMessage.
    virtual bool Resource_AttachPack(const char* filename, const char* password = nullptr) = 0;
    virtual void Resource_RemoveAllPacks() = 0;
    virtual void* Resource_Load(const char* filename, DWORD* size = nullptr) = 0;
    virtual void Resource_Free(void* res) = 0;
    virtual char* Resource_MakePath(const char* filename = nullptr) = 0;

    virtual float Timer_GetTime() = 0;  // seconds since System_Initiate
    // Seconds since the previous frame; a gap over 0.2 s (a modal dialog,
    // a stall) counts as one frame at the HGE_FPS rate.
    virtual float Timer_GetDelta() = 0;
    virtual int Timer_GetFPS() = 0;

    // Seed 0 seeds from a non-repeating source; any other seed repeats.
    virtual void Random_Seed(int seed = 0) = 0;
    virtual int Random_Int(int min, int max) = 0;  // inclusive
    virtual float Random_Float(float min, float max) = 0;

    // Input as each frame sees it. A key or mouse button changes at most
    // once a frame: one pressed and released between two frames is down in
    // the next frame and up in the one after, so no quick tap is lost.
    // F11 and Alt+Enter switch fullscreen and never reach the game. The
    // mouse is in game coordinates (the picture is scaled to the window).
    virtual bool Input_GetKeyState(int key) = 0;
    virtual void Input_GetMousePos(float* x, float* y) = 0;
    virtual bool Input_KeyDown(int key) = 0;  // went down during this frame
    virtual bool Input_KeyUp(int key) = 0;    // went up during this frame
    // Desktop text input (typed characters and the input method): on while a
    // text field has the keyboard, with the field's rectangle in window
    // pixels so that the input method's candidate window opens beside it;
    // off otherwise, the state at start, so that keys pressed elsewhere
    // start no composition. Calling it again while on moves the rectangle.
    virtual void Input_SetTextInput(bool on, int x = 0, int y = 0, int w = 0, int h = 0) = 0;
    virtual bool Input_IsTextInput() = 0;
    // The text the input method is composing and has not committed yet, as
    // UTF-8; empty when nothing is being composed. cursor: the composing
    // cursor, in characters from the start of that text.
    virtual const char* Input_GetComposition(int* cursor = nullptr) = 0;

    virtual bool Gfx_BeginScene(HTARGET target = 0) = 0;
    virtual void Gfx_EndScene() = 0;
    virtual void Gfx_Clear(DWORD color) = 0;
    virtual void Gfx_RenderLine(float x1, float y1, float x2, float y2, DWORD color = 0xFFFFFFFF, float z = 0.5f) = 0;
    virtual void Gfx_RenderQuad(const hgeQuad* quad) = 0;
    // No arguments (or a zero size) removes the clipping rectangle.
    virtual void Gfx_SetClipping(int x = 0, int y = 0, int w = 0, int h = 0) = 0;

    virtual HTEXTURE Texture_Create(int width, int height) = 0;
    virtual HTEXTURE Texture_Load(const char* filename, DWORD size = 0, bool mipmap = false) = 0;
    virtual void Texture_Free(HTEXTURE tex) = 0;
    // original true: the image's own size; false: the texture's size, which
    // is the image's size rounded up to powers of two.
    virtual int Texture_GetWidth(HTEXTURE tex, bool original = false) = 0;
    virtual int Texture_GetHeight(HTEXTURE tex, bool original = false) = 0;
    // 0xAARRGGBB pixels, rows of Texture_GetWidth(tex) entries.
    virtual DWORD* Texture_Lock(HTEXTURE tex, bool readOnly = true, int left = 0, int top = 0, int width = 0,
                                int height = 0) = 0;
    virtual void Texture_Unlock(HTEXTURE tex) = 0;
    // Has a loaded picture decoded and on the renderer now, rather than in
    // the frame that first draws it: for pictures a screen is about to show
    // in frames that should neither stall nor allocate.
    virtual void Texture_Prepare(HTEXTURE tex) = 0;
    // Takes a loaded picture off the renderer, texels and all, until it is
    // next drawn: for the pictures of a screen being left.
    virtual void Texture_LetGo(HTEXTURE tex) = 0;
    // Has loaded pictures decoded on the engine's worker thread meanwhile: for
    // the pictures of the first screen, while start-up goes on. Drawing one
    // takes it, waiting only if it is under way.
    virtual void Texture_DecodeAhead(const HTEXTURE* textures, int count) = 0;

protected:
    virtual ~HGE() = default;
};

HGE* hgeCreate(int version);

// Hooks for tests, drive scripts and debugging; not part of play.
namespace hgetest {
// Every quad handed to Gfx_RenderQuad, before it is drawn. Empty to remove.
void SetQuadObserver(std::function<void(const hgeQuad&)> observer);
// Every System_Log line, without its line end. Empty to remove.
void SetLogObserver(std::function<void(const std::string&)> observer);
// Every file opened to read the game's data, in the order opened, by its
// path as opened: the settings file, resource packs, pack entries
// ("<pack path>/<entry>"), files read from disk, scripts (Lua and the drive
// script), sounds. Shows the order in which the game loads. Empty to remove.
void SetFileObserver(std::function<void(const std::string&)> observer);
// Writes the game's state as JSON for the drive script's "dump" command.
void SetDumpFunction(std::function<std::string()> dump);
// Input between frames, one drive-script command without its frame number
// ("key 65 down", "text 王", "mouse 10 20", "down", "compose wang", "clip
// 文字"), applied as the drive script applies it: key states first, then
// the window messages. False for a malformed or non-input command.
bool FeedInput(const std::string& line);
// Starts a new frame for Input_KeyDown / Input_KeyUp without running one.
void NewInputFrame();
// Current reference count of the engine object (0 when none exists).
int ReferenceCount();
// 0xAARRGGBB pixels of the frame being drawn (rows of w), read back from the
// renderer in the window's own pixels (the same as the game's while the
// window has the game's size; a scaled picture with its bars otherwise);
// call it before Gfx_EndScene. A zero w or h reads the whole frame.
// Empty when there is no renderer or the rectangle cannot be read.
std::vector<uint32_t> ReadPixels(int x, int y, int w, int h);
}  // namespace hgetest
