/*
 * Plays the rules on board.position and brings the view in line through SyncBoardView, so the
 * returned report and the picture agree. A click either selects or sends; a send that starts a
 * flight first keeps an undo point, then has StartMove turn the flight's cells into pixel
 * waypoints. MoveStep then moves the ball frame by frame, and each waypoint it reaches advances
 * the position's flight by one turn, the last one landing it.
 */
#include "board/rules.h"

#include <vector>

#include "board/board.h"
#include "board/undo.h"
#include "toolkit/animation.h"

namespace {

// Leftward and upward runs fly at this fixed speed, whatever moveSpeed says.
constexpr float kReverseSpeed = -1000.0f;

bool OnBoard(int32_t column, int32_t row)
{
    return column >= 0 && column < board.columns && row >= 0 && row < board.rows;
}

// The game as it stood before the click being played; kept with its room
// from click to click.
Position moveStart;

TurnReport Synced(const TurnReport& report)
{
    SyncBoardView(report);
    return report;
}

}  // namespace

TurnReport BoardClick(float mx, float my)
{
    const int32_t column = PointToColumn(mx);
    const int32_t row = PointToRow(my);
    // A click off the board gives an empty report and leaves selection, position and view as they
    // were.
    if (!OnBoard(column, row)) return {};
    const int32_t index = row * board.columns + column;
    // A ball without a picture is not there for the player: the cell takes
    // the click as an empty one.
    if (board.cells[index].animation) return Synced(SelectBall(board.position, index));
    // Copied before SendSelected changes the position. A click that starts no flight leaves this
    // copy unused, so the earlier undo point survives.
    moveStart = board.position;
    const TurnReport report = SendSelected(board.position, index);
    SyncBoardView(report);
    if (report.flightStarted) {
        // The game as it stood before this move is the one undo goes back to.
        KeepUndoPoint(moveStart);
        StartMove();
    }
    return report;
}

void ReserveMoves(std::size_t cells)
{
    // Positions are later assigned into this storage, so room reserved here spares the first move
    // an allocation.
    moveStart.cells.reserve(cells);
    moveStart.flight.turns.reserve(cells);
    ReserveUndo(cells);
}

void StartMove()
{
    const Position& p = board.position;
    const Flight& flight = p.flight;
    // A flight read from a file has from at -1, so there is no cell to start the picture from;
    // waypoints stay untouched then.
    if (!p.inFlight || flight.turns.empty() || flight.from < 0 || board.columns <= 0) return;
    const int32_t w = board.columns;
    const int32_t from = flight.from;

    board.waypoints.clear();
    // Cell indices are row-major: on a board 9 wide, turn 20 is column 2, row 2.
    for (int32_t turn : flight.turns) board.waypoints.push_back({CellCenterX(turn % w), CellCenterY(turn / w)});
    const int32_t first = flight.turns.front();
    // The same column means a vertical first run, otherwise a horizontal one. One velocity
    // component is always 0, which the arrival test in MoveStep relies on.
    if (first % w == from % w) {
        board.moveVelocityX = 0;
        board.moveVelocityY = first / w > from / w ? board.moveSpeed : kReverseSpeed;
    } else {
        board.moveVelocityY = 0;
        board.moveVelocityX = first % w > from % w ? board.moveSpeed : kReverseSpeed;
    }

    const BoardCell& start = board.cells[from];
    board.movingBall.x = start.x;
    board.movingBall.y = start.y;
    board.movingBall.color = flight.color;
    board.movingBall.state = flight.state;
    board.movingBall.animation = BallAnimation(flight.color, flight.state);
}

TurnReport MoveStep(float dt)
{
    if (board.waypoints.empty()) return {};
    BoardCell& ball = board.movingBall;
    ball.x += board.moveVelocityX * dt;
    ball.y += board.moveVelocityY * dt;

    const Waypoint w = board.waypoints.front();
    // The sign of the velocity picks the side to test, so the axis at rest never counts as
    // arrived. At -1000 and dt 0.016 the ball moves 16 left: from 110 to 94, past a waypoint at
    // 100, and is set back to 100.
    const bool reached = (board.moveVelocityX > 0 && ball.x >= w.x) || (board.moveVelocityX < 0 && ball.x <= w.x) ||
                         (board.moveVelocityY > 0 && ball.y >= w.y) || (board.moveVelocityY < 0 && ball.y <= w.y);
    if (!reached) return {};

    // Whatever distance is left in this frame is dropped.
    ball.x = w.x;
    ball.y = w.y;
    board.waypoints.erase(board.waypoints.begin());

    if (!board.waypoints.empty()) {
        // There is one waypoint per turn of the flight, so the two advance together. With
        // waypoints left this is not the landing, and its report is dropped.
        AdvanceFlight(board.position, showNextBalls);
        const Waypoint& v = board.waypoints.front();
        if (ball.x < v.x) {
            board.moveVelocityX = board.moveSpeed;
            board.moveVelocityY = 0;
        } else if (ball.x > v.x) {
            board.moveVelocityX = kReverseSpeed;
            board.moveVelocityY = 0;
        } else if (ball.y < v.y) {
            board.moveVelocityX = 0;
            board.moveVelocityY = board.moveSpeed;
        } else if (ball.y > v.y) {
            board.moveVelocityX = 0;
            board.moveVelocityY = kReverseSpeed;
        }
        return {};
    }

    ball.animation = nullptr;
    return Synced(AdvanceFlight(board.position, showNextBalls));
}

TurnReport ClearLines(int32_t column, int32_t row) { return Synced(ClearLines(board.position, column, row)); }

TurnReport SpawnBalls() { return Synced(SpawnBalls(board.position, showNextBalls)); }

bool IsBoardEmpty() { return IsBoardEmpty(board.position); }

bool IsBoardStuck()
{
    if (FlightInProgress()) return false;
    for (const PositionCell& cell : board.position.cells) {
        // A vanishing ball counts as room, since its cell will soon be empty.
        if (cell.color == 0 || cell.state == BallState::Remove) return false;
    }
    return !board.position.cells.empty();
}
