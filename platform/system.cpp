#include "platform/system.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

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

namespace {

bool EndsWith(const std::string& text, const char* end)
{
    const size_t n = std::strlen(end);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, end) == 0;
}

std::mutex openerMutex;
std::vector<std::string> openerFailures;

// Whether a program of that name is on PATH, as the opener's start would
// find it.
bool OnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (folder.empty()) folder = ".";
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool OpenUrl(const char* url)
{
    std::string why;
    return OpenUrl(url, why);
}

bool OpenUrl(const char* url, std::string& why)
{
    const std::string address = url ? url : "";
    if (address.empty()) {
        why = "No address is set for it (homepage in tavorine.conf).";
        return false;
    }
    // Web addresses, and local pages only as HTML: the setting must not
    // become a way to run a program or open any other file.
    const bool web = address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
    const bool page = address.rfind("file:///", 0) == 0 && (EndsWith(address, ".html") || EndsWith(address, ".htm")) &&
                      address.find("/../") == std::string::npos;
    if (!web && !page) {
        why = "Its address is neither a web page nor an HTML page.";
        return false;
    }
    if (!OnPath("xdg-open")) {
        why = "No program to open web pages is installed (xdg-open).";
        return false;
    }
    // xdg-open hands the address to the desktop's browser, and on a bare
    // desktop may itself run the browser until it is closed: it is waited
    // for beside the game, and a failure told later (TakeOpenerFailure).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"xdg-open", address.c_str(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, "xdg-open", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        why = "xdg-open could not be started to open " + address + ": " + std::strerror(error) + ".";
        return false;
    }
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0)
            if (errno != EINTR) return;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // xdg-open's own codes: 3, no tool for the job; 4, the tool failed.
        const std::string text =
            code == 3 ? std::string("No web browser is set up on this desktop.")
                      : "The desktop's opener failed (xdg-open ended with " + std::to_string(code) + ").";
        std::lock_guard<std::mutex> lock(openerMutex);
        openerFailures.push_back(text);
    }).detach();
    return true;
}

bool TakeOpenerFailure(std::string& why)
{
    std::lock_guard<std::mutex> lock(openerMutex);
    if (openerFailures.empty()) return false;
    why = openerFailures.front();
    openerFailures.erase(openerFailures.begin());
    return true;
}

bool WindowSize(SDL_Window* window, int& width, int& height, bool& fullscreen)
{
    if (!window) return false;
    SDL_GetWindowSize(window, &width, &height);
    fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    return true;
}
