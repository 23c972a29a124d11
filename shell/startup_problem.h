// What keeps the game from starting, told to the player: a message box that
// says what is wrong and where, with the same text in the log and on
// standard error, instead of a window without pictures.
#pragma once

#include <string>

struct Settings;

// The problem in words for the player, or empty when there is none: a data
// folder missing from the game folder, a settings file that cannot be read,
// or a resource pack that cannot be opened (packError is the engine's reason,
// empty when the pack was attached).
std::string StartupProblem(const std::string& gameFolder, const Settings& settings, const std::string& settingsPath,
                           const std::string& packError);

// Logs the problem line by line and shows it (platform ShowErrorMessage).
void ReportStartupProblem(const std::string& problem);
