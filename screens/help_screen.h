// The help picture, shown full-window until the player clicks. Opened from
// the start menu (scene SceneId::Help) and from the game (phase HelpOpen);
// whoever opens it stores where to return in helpReturnScene and
// helpReturnPhase.
#pragma once

// Opens the picture over what is showing: stores the scene and phase to
// return to, then switches to the help scene, or to the phase HelpOpen
// inside a game.
void OpenHelpScreen();
// Back to the stored scene and phase, running the game-over entry step again
// when that phase is GameOver.
void CloseHelpScreen();
// On a press of the left mouse button, anywhere: CloseHelpScreen. Right,
// Page Down and Tab turn to the second page, the keys; Left, Page Up and
// Shift+Tab back.
bool UpdateHelpScreen();
// Whether the keys page is showing.
bool HelpShowsKeys();
// Draws the picture at the window's top-left corner. The picture is loaded
// on the first call, which draws nothing; when it is missing nothing is
// drawn over the white clear.
bool RenderHelpScreen();

// Forgets the pictures so that the next draw loads them again, from
// picturePath and keysPicturePath (for tests and tools; the game uses
// "image/help.png" and "image/help-keys.png"; none for the keys page leaves
// one page).
void ResetHelpScreen(const char* picturePath = "image/help.png", const char* keysPicturePath = "image/help-keys.png");
