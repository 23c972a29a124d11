// Desktop services around the window: the start-up error box, the quit
// message and opening a web page.
#pragma once

// A modal error box with an OK button and no owner window; the text also
// goes to standard error, so headless runs show it too.
void ShowErrorMessage(const char* caption, const char* text);

// A modal warning box with an OK button, its text also on standard error.
// Runs driven by a script (TAVORINE_DRIVE) or without a display (SDL's dummy
// or offscreen video) have nobody to click OK: there the text goes to
// standard error only.
void ShowWarningMessage(const char* caption, const char* text);

// Asks the frame loop to end after the current frame.
void PostQuitMessage(int exitCode);

// Opens an address in the desktop's browser; false when nothing could.
bool OpenUrl(const char* url);
