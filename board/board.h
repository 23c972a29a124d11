// The board: its cells and balls, their shared pictures and the per-frame
// care of those pictures (animation, finished removals, drawing, hover).
#pragma once

#include <cstdint>
#include <vector>

#include "board/find_path.h"
#include "board/position.h"

class Animation;
class ResourceManager;

// Cell geometry: centres 45 pixels apart horizontally, 44 vertically.
constexpr float kCellOriginX = 77.5f;  // centre of column 0
constexpr float kCellOriginY = 95.0f;  // centre of row 0
constexpr float kCellWidth = 45.0f;
constexpr float kCellHeight = 44.0f;

struct BoardCell {
    float x = 0;  // screen centre
    float y = 0;
    int32_t color = 0;  // 0 empty, 1..7
    BallState state = BallState::Normal;
    // One of the shared ball animations, or null (nothing drawn; a click
    // treats the cell as empty). Not owned.
    Animation* animation = nullptr;
};

struct Waypoint {
    float x;
    float y;
};

struct Board {
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<BoardCell> cells;  // row-major: row * columns + column
    int32_t score = 0;
    BoardCell* selectedCell = nullptr;  // into cells, state Select
    CFindPath pathFinder;               // bound to cells
    float moveVelocityX = 0;            // pixels per second
    // The ball in flight; its animation is non-null exactly while a flight
    // is in progress.
    BoardCell movingBall;
    float moveVelocityY = 0;
    float moveSpeed = 1000.0f;
    // The run ends still to be reached, the target cell's centre last.
    std::vector<Waypoint> waypoints;
    // The colours of the next balls, drawn ahead while the player has the
    // preview on; nextCount is 0 while none are drawn.
    int32_t nextColors[3] = {0, 0, 0};
    int32_t nextCount = 0;
};

// The settings panel's "show next balls" switch; off by default. Off, the
// colours are drawn as each ball is placed, cell first.
extern bool showNextBalls;

extern Board board;

// Screen centre of a cell.
float CellCenterX(int32_t column);
float CellCenterY(int32_t row);
// Cell of a cell centre (exact for every centre).
int32_t CenterToColumn(float x);
int32_t CenterToRow(float y);
// Cell under a screen point; may lie outside the board.
int32_t PointToColumn(float mx);
int32_t PointToRow(float my);

// Fetches the 28 shared ball animations from "res/block.pak"; a missing
// name leaves that colour and state undrawn.
void LoadBallAnimations();
// The manager the ball pictures came from; null before they were loaded.
const ResourceManager* BallResources();
// The shared animation for a colour 1..7 and a state; null otherwise.
Animation* BallAnimation(int32_t color, BallState state);
// Replaces one entry of the shared table (tests and tools that build their
// own pictures).
void SetBallAnimation(int32_t color, BallState state, Animation* animation);

// Fresh storage for a board of this size, every cell empty at (0, 0). The
// path search is bound to the new cells; the selection, the ball in flight
// and a refill still waiting go with the old ones. Leaves score, clock and
// phase alone.
void AllocateBoard(int32_t columns, int32_t rows);

// A new board with three random balls. Seeds the random generator from a
// non-repeating source, or with TAVORINE_SEED when that is set to a non-zero
// integer, so that every board created in such a run starts alike and the
// game that follows repeats for the same input. Leaves score, clock and
// phase alone.
void CreateBoard(int32_t columns, int32_t rows);
// Gives a random free cell (drawn from freeCells, which must not be empty) a
// ball of a random colour, index drawn before colour; removes the cell from
// the list and returns its index.
int32_t PlaceRandomBall(std::vector<int32_t>& freeCells);
// The same with the colour already known: only the cell is drawn.
int32_t PlaceBall(std::vector<int32_t>& freeCells, int32_t color);
// With the switch on and no colours waiting, draws the next three.
void DrawNextColors();

// Advances the balls' animations and empties cells whose removal finished.
// When the last vanishing ball leaves an otherwise empty board, a refill is
// pending: the game screen places new balls as after a move once idle.
void UpdateBallAnimations(float dt);
// True once for each pending refill; clears it.
bool TakePendingRefill();
// A ball is on its way (its flight not yet landed).
bool FlightInProgress();
void RenderBalls();
// Highlights the resting ball under the mouse.
void UpdateHover(float mx, float my);
