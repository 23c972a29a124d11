// The game screen: what runs while the scene is SceneId::Game. It draws the
// board with its background, the score and the clock, feeds clicks to the
// rules, flies the moving ball, counts the clock and hosts the panels that
// open over the board, choosing by gamePhase.
#pragma once

#include "board/rules.h"

struct Sound;

// Reads "res/game-back.pak" (pictures "back" and "number") and runs
// "script/game-back.luac" for the score's place (globals score_posx and
// score_posy). Missing pieces are left out: no background, no score, or the
// score at (0, 0).
void LoadGameBackground();
// The same with both paths given (already absolute).
void LoadGameBackground(const char* resourceScriptPath, const char* layoutScriptPath);

// The sound bank's sound for what the rules ask to be heard.
Sound& SoundOf(RuleSound sound);
// Shows what the rules reported on the board (points, new balls, an
// unreachable cell), plays its sounds in order and moves the game on: a
// flight begun, a turn ended, or the game over with its panel.
void ApplyTurnReport(const TurnReport& report);

// The board's part of a frame: the balls' animations, then the refill of an
// emptied board once the game is idle. Returns what the refill did (not yet
// heard).
TurnReport UpdateBoard(float dt);
// One frame of the game screen; dt in seconds. Returns what the rules did in
// it (already heard and acted on).
TurnReport UpdateGameScreen(float dt);
// Draws the game screen for the current phase, between the engine's begin
// and end of scene.
void RenderGameScreen();

// Every picture the board view can show, decoded and on the renderer now:
// a game starting is a moment to spare for it, a ball's flight is not (the
// undo button first lit, the new balls growing).
void PrepareGamePictures();
// The same pictures off the renderer until next drawn, when the start menu
// comes back: it shows none of them.
void LetGoGamePictures();

// The background picture at (0, 0), when there is one.
void RenderGameBackground();
// The board's score with the score digits at the layout's position.
void RenderScore();

// The H key and the hint button: asks for the engine's move (or puts a
// showing hint away) while the board takes moves.
void AskForGameHint();
