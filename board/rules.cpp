#include "board/rules.h"

#include <vector>

#include "board/board.h"
#include "board/feedback.h"
#include "board/game_phase.h"
#include "board/undo.h"
#include "toolkit/animation.h"

namespace {

constexpr int kShortestLine = 5;
// Leftward and upward runs fly at this fixed speed, whatever moveSpeed says.
constexpr float kReverseSpeed = -1000.0f;

bool OnBoard(int32_t column, int32_t row)
{
    return column >= 0 && column < board.columns && row >= 0 && row < board.rows;
}

BoardCell& CellAt(int32_t column, int32_t row) { return board.cells[row * board.columns + column]; }

void SetBall(BoardCell& cell, BallState state, bool restart)
{
    cell.state = state;
    cell.animation = BallAnimation(cell.color, state);
    if (restart && cell.animation) cell.animation->play();
}

// Balls of colour c in a row from (column, row), not counting it.
int CountRun(int32_t column, int32_t row, int dc, int dr, int32_t c)
{
    int n = 0;
    for (int32_t x = column + dc, y = row + dr; OnBoard(x, y) && CellAt(x, y).color == c; x += dc, y += dr) {
        ++n;
    }
    return n;
}

void MarkRun(int32_t column, int32_t row, int dc, int dr, int count)
{
    for (int i = 1; i <= count; ++i) {
        SetBall(CellAt(column + dc * i, row + dr * i), BallState::Remove, true);
    }
}

}  // namespace

TurnReport BoardClick(float mx, float my)
{
    TurnReport report;
    const int32_t column = PointToColumn(mx);
    const int32_t row = PointToRow(my);
    if (!OnBoard(column, row)) return report;
    BoardCell& cell = CellAt(column, row);

    if (cell.animation) {
        report.addSound(RuleSound::Select);
        if (cell.state != BallState::Normal && cell.state != BallState::Hit) return report;
        if (board.selectedCell && board.selectedCell->state == BallState::Select) {
            SetBall(*board.selectedCell, BallState::Normal, false);
        }
        board.selectedCell = &cell;
        SetBall(cell, BallState::Select, true);
        return report;
    }

    BoardCell* selected = board.selectedCell;
    if (!selected) return report;
    // A selection that no longer holds a selected ball has nothing to send.
    if (selected->color == 0 || selected->state != BallState::Select) {
        board.selectedCell = nullptr;
        return report;
    }
    const bool found = board.pathFinder.Search(CenterToColumn(selected->x), CenterToRow(selected->y), column, row);
    if (found && board.pathFinder.pathLength >= 2) {
        StartMove();
        board.selectedCell = nullptr;
        report.addSound(RuleSound::Move);
    } else if (!found) {
        report.addSound(RuleSound::CannotMove);
        NoteUnreachable(column, row);
    }
    return report;
}

void StartMove()
{
    const CFindPath& finder = board.pathFinder;
    if (!board.selectedCell || finder.pathLength < 2) return;
    const PathStep* p = finder.path;

    board.waypoints.clear();
    bool horizontal;
    if (p[1].column == p[0].column) {
        horizontal = false;
        board.moveVelocityX = 0;
        board.moveVelocityY = p[1].row > p[0].row ? board.moveSpeed : kReverseSpeed;
    } else {
        horizontal = true;
        board.moveVelocityY = 0;
        board.moveVelocityX = p[1].column > p[0].column ? board.moveSpeed : kReverseSpeed;
    }
    board.waypoints.push_back({CellCenterX(p[1].column), CellCenterY(p[1].row)});

    for (int32_t i = 2; i < finder.pathLength; ++i) {
        Waypoint& last = board.waypoints.back();
        if (horizontal) {
            if (p[i].row == p[i - 1].row) {
                last.x = CellCenterX(p[i].column);
            } else if (p[i].column == p[i - 1].column) {
                board.waypoints.push_back({CellCenterX(p[i].column), CellCenterY(p[i].row)});
                horizontal = false;
            }
        } else {
            if (p[i].column == p[i - 1].column) {
                last.y = CellCenterY(p[i].row);
            } else if (p[i].row == p[i - 1].row) {
                board.waypoints.push_back({CellCenterX(p[i].column), CellCenterY(p[i].row)});
                horizontal = true;
            }
        }
    }

    // The game as it stood before this move is the one undo goes back to.
    KeepUndoPoint();
    BoardCell& from = *board.selectedCell;
    board.movingBall.x = from.x;
    board.movingBall.y = from.y;
    board.movingBall.color = from.color;
    board.movingBall.state = BallState::Normal;
    board.movingBall.animation = BallAnimation(from.color, BallState::Normal);

    from.color = 0;
    from.state = BallState::Normal;
    from.animation = nullptr;
    board.selectedCell = nullptr;
    gamePhase = GamePhase::Moving;
}

TurnReport MoveStep(float dt)
{
    if (board.waypoints.empty()) return {};
    BoardCell& ball = board.movingBall;
    ball.x += board.moveVelocityX * dt;
    ball.y += board.moveVelocityY * dt;

    const Waypoint w = board.waypoints.front();
    const bool reached = (board.moveVelocityX > 0 && ball.x >= w.x) || (board.moveVelocityX < 0 && ball.x <= w.x) ||
                         (board.moveVelocityY > 0 && ball.y >= w.y) || (board.moveVelocityY < 0 && ball.y <= w.y);
    if (!reached) return {};

    // Whatever distance is left in this frame is dropped.
    ball.x = w.x;
    ball.y = w.y;
    board.waypoints.erase(board.waypoints.begin());

    if (!board.waypoints.empty()) {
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

    const int32_t column = CenterToColumn(ball.x);
    const int32_t row = CenterToRow(ball.y);
    ball.animation = nullptr;
    if (!OnBoard(column, row)) {
        // A flight that ends off the board has nowhere to land.
        gamePhase = GamePhase::Idle;
        return {};
    }
    BoardCell& cell = CellAt(column, row);
    cell.color = ball.color;
    SetBall(cell, BallState::Normal, false);

    const TurnReport landing = ClearLines(column, row);
    if (landing.ballsRemoved > 0) {
        gamePhase = GamePhase::Idle;
        return landing;
    }
    return SpawnBalls();
}

TurnReport ClearLines(int32_t column, int32_t row)
{
    TurnReport report;
    if (!OnBoard(column, row)) return report;
    const int32_t c = CellAt(column, row).color;
    if (c == 0) return report;

    // Horizontal, vertical, diagonal, anti-diagonal; each as its first
    // direction (the second is the opposite).
    static const int axes[4][2] = {{-1, 0}, {0, -1}, {-1, -1}, {-1, 1}};
    for (const auto& axis : axes) {
        const int dc = axis[0];
        const int dr = axis[1];
        const int first = CountRun(column, row, dc, dr, c);
        const int second = CountRun(column, row, -dc, -dr, c);
        const int n = 1 + first + second;
        if (n < kShortestLine) continue;
        // Colours stay until the animation ends, so a ball shared by two
        // lines counts in both.
        SetBall(CellAt(column, row), BallState::Remove, true);
        MarkRun(column, row, dc, dr, first);
        MarkRun(column, row, -dc, -dr, second);
        board.score = AddPoints(board.score, 2 * n * n);
        report.points += 2 * n * n;
        report.ballsRemoved += n;
        // The points rise from the middle of the line.
        const float midColumn = column + (dc * first - dc * second) / 2.0f;
        const float midRow = row + (dr * first - dr * second) / 2.0f;
        NoteLineCleared(kCellOriginX + kCellWidth * midColumn, kCellOriginY + kCellHeight * midRow, 2 * n * n);
    }
    if (report.ballsRemoved > 0) report.addSound(RuleSound::Remove);
    return report;
}

TurnReport SpawnBalls()
{
    TurnReport report;
    std::vector<int32_t> freeCells;
    for (int32_t i = 0; i < static_cast<int32_t>(board.cells.size()); ++i) {
        if (board.cells[i].color == 0) freeCells.push_back(i);
    }
    const auto freeCount = static_cast<int32_t>(freeCells.size());
    const int32_t placed = freeCount < kNewBallsPerTurn ? freeCount : kNewBallsPerTurn;

    // With the preview on, the colours were drawn at the end of the last
    // turn and only the cells are drawn now; off, each ball draws its cell,
    // then its colour.
    DrawNextColors();
    const bool preview = showNextBalls && board.nextCount > 0;
    for (int32_t i = 0; i < placed; ++i) {
        const int32_t index = preview ? PlaceBall(freeCells, board.nextColors[i]) : PlaceRandomBall(freeCells);
        report += ClearLines(index % board.columns, index / board.columns);
    }
    board.nextCount = 0;
    DrawNextColors();

    if (freeCount <= kNewBallsPerTurn && report.ballsRemoved == 0) {
        gamePhase = GamePhase::GameOver;
        report.gameOver = true;
    } else {
        gamePhase = GamePhase::Idle;
    }
    return report;
}

bool IsBoardEmpty()
{
    for (const BoardCell& cell : board.cells) {
        if (cell.color != 0) return false;
    }
    return true;
}

bool IsBoardStuck()
{
    if (FlightInProgress()) return false;
    for (const BoardCell& cell : board.cells) {
        if (cell.color == 0 || cell.state == BallState::Remove) return false;
    }
    return !board.cells.empty();
}
