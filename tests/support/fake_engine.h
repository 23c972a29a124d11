// An engine stand-in for tests that need to control what the game reads from
// the engine (keys, mouse, random numbers) without a window.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/hge.h"

// The public fields carry what a test sets or reads; most of the rest answer with fixed values.
// Starting up and beginning a scene succeed, while packs, resources and textures give false, null
// or 0, so code run on this must cope with having none of them.
class FakeEngine : public HGE {
public:
    // The three arrays are indexed by key code and are independent: nothing here derives an edge
    // from the held state or clears it at a new frame, so the test does both.
    bool keyState[256] = {};
    bool keyWentDown[256] = {};  // this frame's edges, as the test sets them
    bool keyWentUp[256] = {};
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    std::vector<std::string> log;
    // Integer and string states as last set; a null string is kept as absent
    // from stringStates but listed in nullStrings.
    std::map<int, int> intStates;
    std::map<int, std::string> stringStates;
    // Appended on each null, so a state set to null twice is listed twice, and a later real string
    // leaves its entry here.
    std::vector<int> nullStrings;
    // Desktop text input as last set, and the composition to report.
    bool textInput = false;
    struct {
        int x, y, w, h;
    } textInputRect = {0, 0, 0, 0};
    std::string composition;
    int compositionCursor = 0;

    void Release() override {}
    bool System_Initiate() override { return true; }
    void System_Shutdown() override {}
    bool System_Start() override { return true; }
    const char* System_GetErrorMessage() override { return ""; }
    void System_Log(const char* format, ...) override;

    void System_SetState(hgeBoolState, bool) override {}
    void System_SetState(hgeFuncState, hgeCallback) override {}
    void System_SetState(hgeHwndState, HWND) override {}
    void System_SetState(hgeIntState state, int value) override { intStates[state] = value; }
    void System_SetState(hgeStringState state, const char* value) override
    {
        if (value) {
            stringStates[state] = value;
        } else {
            // Dropping the old string keeps the map from showing a value set before the null.
            stringStates.erase(state);
            nullStrings.push_back(state);
        }
    }
    // The getters do not read back what was set: an integer state reads 0 even after intStates
    // holds 240 for it.
    bool System_GetState(hgeBoolState) override { return false; }
    hgeCallback System_GetState(hgeFuncState) override { return nullptr; }
    HWND System_GetState(hgeHwndState) override { return nullptr; }
    int System_GetState(hgeIntState) override { return 0; }
    const char* System_GetState(hgeStringState) override { return nullptr; }
    WNDPROC System_SetWindowProc(WNDPROC) override { return nullptr; }
    LRESULT CallWindowProc(WNDPROC, HWND, unsigned, WPARAM, LPARAM) override { return 0; }

    bool Resource_AttachPack(const char*, const char*) override { return false; }
    void Resource_RemoveAllPacks() override {}
    void* Resource_Load(const char*, DWORD*) override { return nullptr; }
    void Resource_Free(void*) override {}
    char* Resource_MakePath(const char* filename) override;

    float Timer_GetTime() override { return 0.0f; }
    // The delta is 1/60 s while Timer_GetTime stays at 0, so only code that sums deltas sees time
    // pass.
    float Timer_GetDelta() override { return 1.0f / 60.0f; }
    int Timer_GetFPS() override { return 60; }

    void Random_Seed(int) override {}
    // The lower bound comes back whatever the upper one is: Random_Int(3, 9) gives 3.
    int Random_Int(int min, int) override { return min; }
    float Random_Float(float min, float) override { return min; }

    // The range test comes first, so a code such as -1 or 256 gives false instead of reading
    // outside the array.
    bool Input_GetKeyState(int key) override { return key >= 0 && key < 256 && keyState[key]; }
    void Input_GetMousePos(float* x, float* y) override
    {
        *x = mouseX;
        *y = mouseY;
    }
    bool Input_KeyDown(int key) override { return key >= 0 && key < 256 && keyWentDown[key]; }
    bool Input_KeyUp(int key) override { return key >= 0 && key < 256 && keyWentUp[key]; }
    void Input_SetTextInput(bool on, int x, int y, int w, int h) override
    {
        textInput = on;
        // Turning input off leaves the last rectangle in place.
        if (on) textInputRect = {x, y, w, h};
    }
    bool Input_IsTextInput() override { return textInput; }
    const char* Input_GetComposition(int* cursor) override
    {
        if (cursor) *cursor = compositionCursor;
        // Points into the string itself: valid until the test changes composition, and never null.
        return composition.c_str();
    }

    bool Gfx_BeginScene(HTARGET) override { return true; }
    void Gfx_EndScene() override {}
    void Gfx_Clear(DWORD) override {}
    void Gfx_RenderLine(float, float, float, float, DWORD, float) override {}
    void Gfx_RenderQuad(const hgeQuad*) override {}
    void Gfx_SetClipping(int, int, int, int) override {}

    HTEXTURE Texture_Create(int, int) override { return 0; }
    HTEXTURE Texture_Load(const char*, DWORD, bool) override { return 0; }
    void Texture_Free(HTEXTURE) override {}
    int Texture_GetWidth(HTEXTURE, bool) override { return 0; }
    int Texture_GetHeight(HTEXTURE, bool) override { return 0; }
    DWORD* Texture_Lock(HTEXTURE, bool, int, int, int, int) override { return nullptr; }
    void Texture_Unlock(HTEXTURE) override {}
    void Texture_Prepare(HTEXTURE) override {}
    void Texture_LetGo(HTEXTURE) override {}
    void Texture_DecodeAhead(const HTEXTURE*, int) override {}

    ~FakeEngine() override = default;

private:
    // Backs the pointer that Resource_MakePath returns; the next call overwrites it.
    std::string path_;
};
