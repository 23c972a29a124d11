// The engine object behind hgeCreate: one instance, shared by reference count.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/drive_script.h"
#include "engine/hge.h"
#include "engine/window_messages.h"

struct zip;

namespace engine {

// Pixels stay on the CPU side, so textures exist before the renderer does
// and survive it; the renderer's copy is made and refreshed on demand.
struct Texture {
    int imageWidth = 0, imageHeight = 0;  // the picture's own size
    int width = 0, height = 0;            // rounded up to powers of two
    std::vector<DWORD> pixels;            // 0xAARRGGBB, rows of `width`
    SDL_Texture* gpu = nullptr;
    bool dirty = true;  // pixels changed since the last upload
    bool locked = false;
    bool lockedForWriting = false;
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
};

struct Pack {
    std::string path;
    zip* archive = nullptr;
};

using Clock = std::chrono::steady_clock;

const std::function<void(const hgeQuad&)>& QuadObserver();

// A picture file's bytes as ARGB pixels, checked before decoding (see
// picture_header.h); null with the reason in `problem`.
SDL_Surface* DecodePicture(const void* bytes, size_t length, std::string& problem);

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
    LRESULT CallWindowProc(WNDPROC proc, HWND wnd, unsigned msg, WPARAM wParam,
                           LPARAM lParam) override;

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
    DWORD* Texture_Lock(HTEXTURE tex, bool readOnly, int left, int top, int width,
                        int height) override;
    void Texture_Unlock(HTEXTURE tex) override;

    // For the test hooks: w or h 0 reads the whole output.
    std::vector<uint32_t> ReadPixels(int x, int y, int w, int h);

private:
    // engine.cpp
    void Log(const std::string& line);
    void OpenLog();
    void SetError(const std::string& message);
    void ApplyIcon();
    void ApplyWindowSize();
    bool PumpEvents();
    void HandleWindowEvent(const SDL_WindowEvent& e);
    void SetKey(int vk, bool down);
    void KeyEvent(int vk, bool down, bool repeat);
    void TextEvent(const std::string& utf8);
    void Dispatch(const std::vector<WindowMessage>& messages);
    bool LoadDriveScript();
    void ApplyDriveInput(long frame);
    bool RunAfterFrameCommands(long frame);
    void WriteShot(const std::string& path);
    void WriteDump(const std::string& path);
    void Pace();

    // resources.cpp
    const std::string& ExeDir();
    std::string PackEntryName(const std::string& name);
    bool ReadPackEntry(Pack& pack, const std::string& entry, void*& data, DWORD& size);

    // graphics.cpp
    Texture* Lookup(HTEXTURE tex) const;
    HTEXTURE AddTexture(std::unique_ptr<Texture> t);
    SDL_Texture* Upload(Texture* t);
    void DropGpuTextures();
    void CaptureFrame();
    SDL_Texture* WhiteTexture();
    void LogOnce(int flag, const char* message);

    // States.
    bool windowed_ = true;
    bool zbuffer_ = false;
    bool textureFilter_ = true;
    bool useSound_ = true;
    bool dontSuspend_ = false;
    bool hideMouse_ = false;
    bool showSplash_ = false;
    hgeCallback frameFunc_ = nullptr;
    hgeCallback renderFunc_ = nullptr;
    hgeCallback focusLostFunc_ = nullptr;
    hgeCallback focusGainFunc_ = nullptr;
    hgeCallback gfxRestoreFunc_ = nullptr;
    hgeCallback exitFunc_ = nullptr;
    HWND parent_ = nullptr;
    int width_ = HGE_DEFAULT_WIDTH;
    int height_ = HGE_DEFAULT_HEIGHT;
    int bpp_ = 32;
    int sampleRate_ = 44100;
    int fxVolume_ = 100;
    int musVolume_ = 100;
    int streamVolume_ = 100;
    int fps_ = HGE_DEFAULT_FPS;
    int icon_ = 0;
    std::string title_ = HGE_DEFAULT_TITLE;
    std::string iniFile_;
    bool hasIniFile_ = false;
    std::string logFile_;
    bool hasLogFile_ = false;
    std::string codepage_ = "GBK";

    // System.
    bool initiated_ = false;
    bool running_ = false;
    std::string error_;
    std::FILE* log_ = nullptr;
    std::vector<std::string> earlyLog_;  // lines logged before the log opens
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool hasFocus_ = true;
    bool suspended_ = false;
    int logOnceFlags_ = 0;

    // Window messages.
    WNDPROC windowProc_;
    std::unique_ptr<TextTranslator> text_;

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

    // Input.
    bool keys_[256] = {};
    bool wentDown_[256] = {};
    bool wentUp_[256] = {};
    bool sideKeys_[6] = {};  // left/right Shift, Ctrl, Alt
    float mouseX_ = 0, mouseY_ = 0;

    // Drive script.
    bool driving_ = false;
    bool driveFast_ = false;
    float driveDt_ = 1.0f / 60;
    DriveScript drive_;
    size_t driveNext_ = 0;
    bool captureFrame_ = false;
    std::vector<uint32_t> capture_;
    int captureW_ = 0, captureH_ = 0;

    // Resources.
    std::string exeDir_;
    std::string pathBuffer_;
    std::vector<Pack> packs_;

    // Textures.
    std::unordered_set<Texture*> textures_;
    std::unordered_set<std::string> reportedTextures_;  // load failures already logged
    SDL_Texture* white_ = nullptr;
};

}  // namespace engine
