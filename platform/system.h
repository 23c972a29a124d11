// Desktop services around the window: the start-up error box, the quit
// message and opening a web page.
#pragma once

// A modal error box with an OK button and no owner window; the text also
// goes to standard error, so headless runs show it too. Runs under a drive
// script (TAVORINE_DRIVE) show no box, so that they never wait for a click.
void ShowErrorMessage(const char* caption, const char* text);

// Asks the frame loop to end after the current frame.
void PostQuitMessage(int exitCode);

// Opens an address in the desktop's browser; false when nothing could.
bool OpenUrl(const char* url);
