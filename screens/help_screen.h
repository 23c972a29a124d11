// The help picture, shown full-window until the player clicks. Opened from
// the start menu (scene SceneId::Help) and from the game (phase HelpOpen);
// the navigator keeps where it returns to.
#pragma once

// On a press of the left mouse button, anywhere: the picture closes
// (Outcome::HelpClosed).
void UpdateHelpScreen();
// Draws the picture at the window's top-left corner. The picture is loaded
// on the first call, which draws nothing; when it is missing nothing is
// drawn over the white clear.
void RenderHelpScreen();

// Forgets the picture so that the next draw loads it again, from picturePath
// (for tests and tools; the game uses "image/help.png").
void ResetHelpScreen(const char* picturePath = "image/help.png");
