/*
 * Gives the game the dialogs module's function table. A window on no display is turned away before
 * anything is loaded; otherwise LoadModule finds the entry point, once per run, and each call goes
 * through it with kHost, the callbacks by which the module reaches back into the game.
 */
#include "platform/desktop_dialogs.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

#include "engine/hge.h"
#include "engine/modal.h"
#include "platform/system.h"
#include "platform/user_files.h"

namespace {

void LogLine(const char* line)
{
    HGE* engine = hgeCreate(HGE_VERSION);
    engine->System_Log("%s", line);
    engine->Release();
}

// The module keeps a pointer to this table, so it must live as long as the program.
const DialogHost kHost = {&engine::RedrawHeldFrame, &LogLine, &WithDefaultExtension};

// Where the module may be: beside the executable (the build's game folder),
// or where an install puts it relative to bin/. Whole paths only: the
// library search path is never asked.
std::vector<std::string> ModulePaths()
{
    const std::string& folder = ExecutableFolder();
    // Without a folder the bare module name would send dlopen to the library search path.
    if (folder.empty()) return {};
    return {folder + kDialogsModuleName, folder + TAVORINE_DIALOGS_FROM_BIN "/" + kDialogsModuleName};
}

OpenDialogsEntry LoadModule(std::string& why)
{
    static OpenDialogsEntry entry = nullptr;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::string errors;
        for (const std::string& path : ModulePaths()) {
            // A missing file adds nothing to errors, so an empty errors below means that no
            // candidate was there.
            if (access(path.c_str(), F_OK) != 0) continue;
            // RTLD_NOW makes an unresolved symbol fail here, with a reason to report, and not in
            // the middle of a dialog.
            void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!module) {
                errors += std::string(errors.empty() ? "" : "; ") + dlerror();
                continue;
            }
            entry = reinterpret_cast<OpenDialogsEntry>(dlsym(module, kDialogsEntryName));
            // The module stays loaded from here on, since entry points into it.
            if (entry) break;
            errors += std::string(errors.empty() ? "" : "; ") + path + " has no " + kDialogsEntryName;
            dlclose(module);
        }
        if (!entry) {
            failure = std::string("the dialogs module ") + kDialogsModuleName + " cannot be loaded" +
                      (errors.empty() ? std::string(" (not found beside the game)") : " (" + errors + ")");
            LogLine(("Desktop dialogs: " + failure).c_str());
        }
    }
    if (!entry) why = failure;
    return entry;
}

}  // namespace

const DesktopDialogs* OpenDesktopDialogs(SDL_Window* game, std::string& why)
{
    std::string driver;
    if (!WindowOnDisplay(game, &driver)) {
        why = "the game window is on no display (video driver " + driver + ")";
        return nullptr;
    }
    OpenDialogsEntry entry = LoadModule(why);
    return entry ? entry(&kHost, driver.c_str(), &why) : nullptr;
}
