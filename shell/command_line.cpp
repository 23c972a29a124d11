/*
 * Reads the arguments from left to right and settles on what the program should do, leaving the
 * printing and exiting to the caller. The first help option, version option or error ends the
 * reading, so later arguments have no say. Each of those exits also drops a file name already
 * accepted, so savedGame is set only when run is true.
 */
#include "shell/command_line.h"

#include <cstring>

namespace {

#ifndef TAVORINE_VERSION
#define TAVORINE_VERSION "unknown"
#endif
const char kVersion[] = TAVORINE_VERSION;

std::string Usage(const char* program)
{
    return std::string("Usage: ") + program +
           " [OPTION] [FILE.tvr]\n"
           "A ball-lines puzzle: line up five balls of a colour to clear them.\n"
           "FILE.tvr, a saved game, is opened once the game has started.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "  -V, --version  show the version and exit\n";
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    // argc may be 0 and argv[0] null or empty, so the messages need a fallback name.
    const char* program = argc > 0 && argv[0] && *argv[0] ? argv[0] : "tavorine";
    if (const char* slash = std::strrchr(program, '/')) program = slash + 1;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        if (!optionsEnded && (arg == "-h" || arg == "--help")) {
            line.run = false;
            line.savedGame.clear();
            line.out = Usage(program);
            return line;
        }
        if (!optionsEnded && (arg == "-V" || arg == "--version")) {
            line.run = false;
            line.savedGame.clear();
            line.out = std::string("Tavorine ") + kVersion + "\n";
            return line;
        }
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string problem;
        // A lone "-" is too short to be an option and is taken as a file name, as is "-x.tvr"
        // after "--". An empty name must be refused, because an empty savedGame means that none
        // was given.
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-')
            problem = "unknown option '" + arg + "'";
        else if (!line.savedGame.empty())
            problem = "only one saved game can be opened";
        else if (arg.empty())
            problem = "an empty file name";
        // With "a.tvr b.tvr", the second name finds savedGame already set, and the result is exit
        // code 2 with the usage on standard error.
        if (!problem.empty()) {
            line.run = false;
            line.savedGame.clear();
            line.exitCode = 2;
            line.err = std::string(program) + ": " + problem + "\n" + Usage(program);
            return line;
        }
        line.savedGame = arg;
    }
    return line;
}
