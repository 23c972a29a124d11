// The command line: a saved game to open, --help and --version.
#pragma once

#include <string>

struct CommandLine {
    // False when the program ends at once with exitCode, after printing
    // `out` (standard output) or `err` (standard error).
    bool run = true;
    int exitCode = 0;
    std::string out, err;
    // A saved game to load once the game has started, as given.
    std::string savedGame;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);
