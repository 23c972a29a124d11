// Desktop services around the window: the start-up error box, messages to
// the player, the quit message and opening a web page.
#pragma once

#include <string>

struct SDL_Window;

// A modal error box with an OK button and no owner window; the text also
// goes to standard error, so headless runs show it too. Runs under a drive
// script (TAVORINE_DRIVE) show no box, so that they never wait for a click.
void ShowErrorMessage(const char* caption, const char* text);

// Whether the window is on a display that a dialog can open on (an X11 or
// Wayland video driver, not the dummy one of headless runs). driver, when
// given, receives the video driver's name ("none" before video starts).
bool WindowOnDisplay(SDL_Window* window, std::string* driver = nullptr);

// Tells the player that something they asked for did not happen: a warning
// over the game window (GTK's message dialog, SDL's box where GTK cannot
// run), holding the frame loop until it is closed (engine::ModalStep). The
// first paragraph of the text is its headline. The text also goes to the log and to standard error.
// In drive runs and when the window is on no display (headless) only there:
// nobody is there to close a box.
void ShowGameMessage(SDL_Window* owner, const char* caption, const char* text);

// The window's size in screen pixels and whether it fills the screen; false
// without a window.
bool WindowSize(SDL_Window* window, int& width, int& height, bool& fullscreen);

// A modal warning box with an OK button, its text also on standard error.
// Runs driven by a script (TAVORINE_DRIVE) or without a display (SDL's dummy
// or offscreen video) have nobody to click OK: there the text goes to
// standard error only.
void ShowWarningMessage(const char* caption, const char* text);

// Asks the frame loop to end after the current frame.
void PostQuitMessage(int exitCode);

// Opens an address in the desktop's browser; false when nothing could.
bool OpenUrl(const char* url);
// The same, saying why not, in a sentence for the player: no address, an
// address that is neither a web page nor a local HTML page, or no opener
// installed (xdg-open).
// A true answer means the opener started; when it then fails (no browser set
// up), TakeOpenerFailure says so a moment later.
bool OpenUrl(const char* url, std::string& why);
// The next failure of an opener started by OpenUrl, if one is waiting.
bool TakeOpenerFailure(std::string& why);
