// The game clock: time played in the current game, counted by the game and
// drawn by the Lua script "script/game-time.luac", which stays loaded for the
// whole run and calls back into the game for the values and the digits.
#pragma once

struct lua_State;
class NumberDisplay;

// Seconds within the minute (fractional), whole minutes 0..59 and whole
// hours 0..99; all 0 at start.
extern float clockSeconds;
extern float clockMinutes;
extern float clockHours;

// The clock script's state, open from LoadGameClock to the end of the run;
// null before.
extern lua_State* clockScript;
// The digits the script draws with; empty until the script calls LoadNumber.
extern NumberDisplay clockDigits;

// Opens the clock script's state with LoadNumber, GetMiao, GetFen, GetShi and
// RenderNumber registered and runs "script/game-time.luac" in it, as every
// layout script runs (toolkit/layout_script.h), the state then kept open. A
// missing or failing script is not reported here; the first draw finds it out.
void LoadGameClock();
// The same with the script's path given (already absolute).
void LoadGameClock(const char* scriptPath);

// Counts dt seconds of play; carries at most one minute per call.
void AdvanceClock(float dt);
// The carry: a new minute starts at 0 s (the rest of the frame is dropped),
// 60 minutes make an hour, and after 99 hours the hours wrap to 0.
void ClockTick();
// Back to 0:00:00 (a new game).
void ResetGameClock();

// Has the script draw the clock: "rendermiao", then "renderfen". The first
// failure of either is logged and the clock is not drawn again until the
// script is loaded anew.
void RenderGameClock();
