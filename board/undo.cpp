#include "board/undo.h"

#include <cstddef>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/feedback.h"
#include "board/game_phase.h"
#include "toolkit/app.h"

namespace {

struct UndoPoint {
    bool kept = false;
    std::vector<BoardCell> cells;
    int32_t score = 0;
    int32_t selected = -1;
    int32_t nextColors[3] = {0, 0, 0};
    int32_t nextCount = 0;
    std::string random;  // the game's generator, as the engine gives it
};

UndoPoint undoPoint;

}  // namespace

void KeepUndoPoint()
{
    undoPoint.kept = true;
    undoPoint.cells = board.cells;
    undoPoint.score = board.score;
    undoPoint.selected = board.selectedCell ? static_cast<int32_t>(board.selectedCell - board.cells.data()) : -1;
    for (int i = 0; i < 3; ++i) undoPoint.nextColors[i] = board.nextColors[i];
    undoPoint.nextCount = board.nextCount;
    undoPoint.random = hge->Random_GetState();
}

bool CanUndo()
{
    return undoPoint.kept && gamePhase == GamePhase::Idle && !FlightInProgress() &&
           undoPoint.cells.size() == board.cells.size();
}

bool UndoMove()
{
    if (!CanUndo()) return false;
    for (std::size_t i = 0; i < board.cells.size(); ++i) {
        BoardCell& cell = board.cells[i];
        cell.color = undoPoint.cells[i].color;
        cell.state = undoPoint.cells[i].state;
        cell.animation = BallAnimation(cell.color, cell.state);
    }
    board.score = undoPoint.score;
    board.selectedCell = undoPoint.selected >= 0 ? &board.cells[undoPoint.selected] : nullptr;
    for (int i = 0; i < 3; ++i) board.nextColors[i] = undoPoint.nextColors[i];
    board.nextCount = undoPoint.nextCount;
    // The same move again brings the same balls: undo corrects, it does not
    // deal again.
    hge->Random_SetState(undoPoint.random);
    TakePendingRefill();
    ClearFeedback();
    ForgetUndo();
    return true;
}

void ForgetUndo() { undoPoint.kept = false; }
