// The game's state as JSON, for the drive script's "dump" command.
#pragma once

#include <string>

std::string DumpGameState();
