#include "platform/system.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/log_text.h"

void ShowErrorMessage(const char* caption, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", caption, EscapeForLog(text ? text : "").c_str());
    // Headless there is nobody to click OK; SDL reports the failure at once.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text ? text : "", nullptr);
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
