// The help picture, shown full-window until the player clicks. Opened from
// the start menu (scene SceneId::Help) and from the game (phase HelpOpen);
// the navigator keeps where it returns to.
#pragma once

// On a press of the left mouse button, anywhere: the picture closes
// (Outcome::HelpClosed). Right, Page Down and Tab turn to the second page,
// the keys; Left, Page Up and Shift+Tab back.
void UpdateHelpScreen();
// Whether the keys page is showing.
bool HelpShowsKeys();
// The help opens on its first page.
void ShowFirstHelpPage();
// Draws the picture at the window's top-left corner. The picture is loaded
// on the first call, which draws nothing; when it is missing nothing is
// drawn over the white clear.
void RenderHelpScreen();

// Forgets the pictures so that the next draw loads them again, from
// picturePath and keysPicturePath (for tests and tools; the game uses
// "image/help.png" and "image/help-keys.png"; none for the keys page leaves
// one page).
void ResetHelpScreen(const char* picturePath = "image/help.png", const char* keysPicturePath = "image/help-keys.png");
