#include <cstdio>
#include <cstdlib>

#include "shell/command_line.h"
#include "shell/shell.h"

int main(int argc, char** argv)
{
    const CommandLine line = ParseCommandLine(argc, argv);
    if (!line.run) {
        std::fputs(line.out.c_str(), stdout);
        std::fputs(line.err.c_str(), stderr);
        return line.exitCode;
    }
    const int code = RunGame(line.savedGame);
    // Everything the player keeps (scores, saved games, volumes, the log)
    // is on disk by now. Tearing down the rest (the sound device, the
    // libraries, the objects that live for the run) would only keep the
    // player waiting: the system frees it all with the process.
    std::fflush(nullptr);
    std::_Exit(code);
}
