// After start-up: does each screen have what makes it usable (its buttons,
// the balls)? A damaged or incomplete game folder must not leave the player
// on a screen without a way on or out, and must not do so in silence.
#pragma once

#include <string>
#include <vector>

// One screen that lacks something, and the files to look at.
struct UsabilityProblem {
    std::string what;                // "the start menu has no buttons", ...
    std::vector<std::string> files;  // "res/start.pak (missing)", ...
};

// The start menu's, in-game menu's and settings panel's buttons and the ball
// pictures, each there and with a picture.
std::vector<UsabilityProblem> CheckStartupScreens();
// The game-over panel's way back, checked when the panel is first loaded.
std::vector<UsabilityProblem> CheckGameOverScreen();

// The message that names the problems, the files and the log.
std::string UsabilityMessage(const std::vector<UsabilityProblem>& problems);
// Logs every problem and shows one warning box with the message (standard
// error only in driven runs); nothing when there are no problems.
void ReportUsabilityProblems(const std::vector<UsabilityProblem>& problems);
