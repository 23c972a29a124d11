#include "board/undo.h"

#include "board/board.h"
#include "board/feedback.h"
#include "board/game_phase.h"

namespace {

// The position just before the last move, its generator included.
bool kept = false;
Position undoPoint;

}  // namespace

void KeepUndoPoint(const Position& before)
{
    undoPoint = before;
    kept = true;
}

bool CanUndo()
{
    return kept && gamePhase == GamePhase::Idle && !FlightInProgress() && undoPoint.columns == board.position.columns &&
           undoPoint.rows == board.position.rows;
}

bool UndoMove()
{
    if (!CanUndo()) return false;
    // The same move again brings the same balls: undo corrects, it does not
    // deal again.
    board.position = undoPoint;
    TakePendingRefill();
    ClearFeedback();
    SyncBoardView();
    ForgetUndo();
    return true;
}

void ForgetUndo() { kept = false; }

void ReserveUndo(std::size_t cells)
{
    undoPoint.cells.reserve(cells);
    undoPoint.flight.turns.reserve(cells);
}
