// The start-up configuration script "script/hge.luac": window size, frame
// rate, title and log file, set before the engine is initiated.
#pragma once

// Runs the script in a Lua state of its own (base library only) with
// setAppSize, setAppFps, setAppTitle and setAppLog registered; the state is
// closed right after. A missing script leaves the engine's defaults.
void RunStartupScript();

// The same with an explicit path (already absolute).
void RunStartupScript(const char* path);
