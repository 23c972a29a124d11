#include <cstdio>
#include <cstdlib>

#include "shell/shell.h"

int main(int, char**)
{
    const int code = RunGame();
    // Everything the player keeps (scores, saved games, volumes, the log)
    // is on disk by now. Tearing down the rest (the sound device, the
    // libraries, the objects that live for the run) would only keep the
    // player waiting: the system frees it all with the process.
    std::fflush(nullptr);
    std::_Exit(code);
}
