#include "platform/system.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/log_text.h"

#include "engine/hge.h"
#include "engine/modal.h"
#include "platform/desktop_dialogs.h"

void ShowErrorMessage(const char* caption, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", caption, EscapeForLog(text ? text : "").c_str());
    std::fflush(stderr);
    // A driven run has nobody to click OK: standard error and the log say it.
    // Headless (no display) SDL reports the failure at once.
    const char* drive = std::getenv("TAVORINE_DRIVE");
    if (drive && *drive) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text ? text : "", nullptr);
}

bool WindowOnDisplay(SDL_Window* window, std::string* driver)
{
    const char* name = SDL_GetCurrentVideoDriver();
    if (driver) *driver = name ? name : "none";
    return window && name && (std::strcmp(name, "x11") == 0 || std::strcmp(name, "wayland") == 0);
}

void ShowGameMessage(SDL_Window* owner, const char* caption, const char* text)
{
    if (!text) text = "";
    std::fprintf(stderr, "%s: %s\n", caption, EscapeForLog(text).c_str());
    HGE* engine = hgeCreate(HGE_VERSION);
    engine->System_Log("%s: %s", caption, text);
    engine->Release();

    if (engine::Driving() || !WindowOnDisplay(owner)) return;
    engine::ModalStep hold;
    // GTK's dialog looks like the file chooser's; SDL's plain box where GTK
    // cannot run.
    std::string why;
    if (const DesktopDialogs* dialogs = OpenDesktopDialogs(owner, why)) {
        dialogs->showMessage(owner, caption, text);
    } else {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text, owner);
    }
}

void ShowWarningMessage(const char* caption, const char* text)
{
    // Line ends stay; anything else that is not text is escaped.
    std::string shown;
    for (const char* line = text ? text : ""; *line;) {
        const char* end = std::strchr(line, '\n');
        const size_t length = end ? size_t(end - line) : std::strlen(line);
        shown += EscapeForLog(std::string(line, length));
        if (!end) break;
        shown += '\n';
        line = end + 1;
    }
    std::fprintf(stderr, "%s: %s\n", caption, shown.c_str());
    // Driven or headless runs have nobody to click OK.
    const char* drive = std::getenv("TAVORINE_DRIVE");
    if (drive && *drive) return;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text ? text : "", nullptr);
}

void PostQuitMessage(int)
{
    SDL_Event quit;
    std::memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

bool OpenUrl(const char* url)
{
    if (!url || !*url) return false;
    // Only web addresses: the setting must not become a way to run a
    // program or open a local file.
    if (std::strncmp(url, "https://", 8) != 0 && std::strncmp(url, "http://", 7) != 0) return false;
    return SDL_OpenURL(url) == 0;
}

bool WindowSize(SDL_Window* window, int& width, int& height, bool& fullscreen)
{
    if (!window) return false;
    SDL_GetWindowSize(window, &width, &height);
    fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    return true;
}
