// The shell's frame callbacks and the top-level scene dispatch.
#pragma once

#include <string>

bool FrameFunc();
bool RenderFunc();
bool FocusLostFunc();
bool FocusGainFunc();

// Update and draw the current scene; the only top-level callers of the
// screens' update and render steps.
void UpdateScene(float dt);
void RenderScene();

// Start-up: everything the game loads once, after the engine is initiated.
void InitialiseGame();

// The entry point's whole sequence; returns the process exit code. A saved
// game given (the command line's) is loaded once the start menu is up, as
// the continue button would load it.
int RunGame(const std::string& savedGame = "");
