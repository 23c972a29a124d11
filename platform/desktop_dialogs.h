// The desktop's dialogs over the game window: the file chooser and messages
// to the player, on GTK 3. GTK and the forty-odd libraries it brings live in
// a module of their own (tavorine-dialogs.so), loaded the first time a
// dialog opens: a run that opens none never pays for them at start-up.
#pragma once

#include <string>

#include "platform/file_chooser.h"

struct SDL_Window;

// What the module asks of the game.
struct DialogHost {
    // engine::RedrawHeldFrame: the game window drawn again while held.
    void (*redrawHeldFrame)();
    // A line for the game's log.
    void (*log)(const char* line);
    // WithDefaultExtension (file_chooser.h).
    std::string (*withDefaultExtension)(const std::string& path, const std::string& ext, FileDialogMode mode);
};

// What the module offers; GTK runs on the game window's display.
struct DesktopDialogs {
    // A message dialog with an OK button over the game window; returns once
    // it is closed.
    void (*showMessage)(SDL_Window* game, const char* caption, const char* text);
    // The file chooser as ChooseFile describes it, the frame loop already held.
    bool (*chooseFile)(const FileDialogSetup& setup, FileDialogMode mode, std::string& fileName);
};

// The module's one entry point: starts GTK on the display of the game window
// (driver: SDL's video driver, x11 or wayland) the first time, and returns the dialogs while
// it runs, or null with the reason in why. A failed start is not tried again.
using OpenDialogsEntry = const DesktopDialogs* (*)(const DialogHost* host, const char* driver, std::string* why);
constexpr const char* kDialogsEntryName = "tavorine_open_dialogs";
constexpr const char* kDialogsModuleName = "tavorine-dialogs.so";

// The dialogs for a window, the module loaded on first use; null with the
// reason in why when the window is on no display (headless), the module
// cannot be loaded, or GTK cannot open the display.
const DesktopDialogs* OpenDesktopDialogs(SDL_Window* game, std::string& why);
