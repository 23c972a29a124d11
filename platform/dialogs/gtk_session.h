// GTK on the game window's display, for the dialogs the game opens over its
// window: the file chooser and messages to the player. Built into the
// dialogs module only (platform/desktop_dialogs.h).
#pragma once

#include <memory>
#include <string>

#include "platform/desktop_dialogs.h"

struct SDL_Window;

// What the game gave the module when it was opened.
const DialogHost& Host();

// Starts GTK on the display the game window is on (driver: SDL's video
// driver, x11 or wayland), the first time it is asked; true while it runs.
// False, with the reason in why, when GTK cannot open it; a failed start is
// not tried again.
bool StartGtk(const char* driver, std::string& why);

// Lets GTK finish what it was asked (a window closing), so that nothing of a
// closed dialog is left on screen while the game goes on.
void SettleGtk();

// While one exists, every top-level GTK window shown without a GTK parent
// goes over the game window: transient for it (the window manager keeps it
// above the game and in front), centred on it, and a file chooser larger
// than the game fitted inside it. The game window is drawn again as it
// stands now and then (the frame loop is held, so nothing else draws it),
// so what a dialog uncovers is not left blank. GTK must be running.
class OverGameWindow {
public:
    explicit OverGameWindow(SDL_Window* game);
    ~OverGameWindow();
    OverGameWindow(const OverGameWindow&) = delete;
    OverGameWindow& operator=(const OverGameWindow&) = delete;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// A message to the player in GTK's message dialog, with an OK button, over
// the game window; returns once it is closed. GTK must be running.
void ShowGtkMessage(SDL_Window* game, const char* caption, const char* text);

// The file chooser (file_chooser.h's ChooseFile without queued answers).
// GTK must be running.
bool RunGtkChooser(const FileDialogSetup& setup, FileDialogMode mode, std::string& fileName);
