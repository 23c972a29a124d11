// The engine reference that the entry point holds for the whole run.
#pragma once

#include <string>

#include "engine/hge.h"

extern HGE* hge;

// A file of the game folder by its path below it ("res/start.pak"), as a
// whole path; absolute paths stay as they are. The engine's own answer lives
// in one buffer that its next call overwrites, so callers keep this copy.
// No name: the game folder itself. Without an engine (tools, tests) the name
// comes back unchanged.
std::string GamePath(const char* relative = nullptr);
