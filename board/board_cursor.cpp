#include "board/board_cursor.h"

#include <cmath>

#include "board/board.h"
#include "board/game_phase.h"
#include "board/rules.h"
#include "engine/hge.h"
#include "toolkit/input_state.h"
#include "toolkit/sprite.h"

BoardCursor boardCursor;

namespace {

// Held arrows repeat like a text cursor's.
constexpr float kRepeatDelay = 0.35f;  // seconds
constexpr float kRepeatPeriod = 0.08f;

struct Arrow {
    int key;
    int dc, dr;
};
constexpr Arrow kArrows[] = {{HGEK_LEFT, -1, 0}, {HGEK_RIGHT, 1, 0}, {HGEK_UP, 0, -1}, {HGEK_DOWN, 0, 1}};

int heldArrow = -1;     // index into kArrows, -1 for none
float untilRepeat = 0;  // seconds to the next repeat of the held arrow
float lastMouseX = NAN, lastMouseY = NAN;

bool OnBoard(int32_t column, int32_t row)
{
    return column >= 0 && column < board.columns && row >= 0 && row < board.rows;
}

// Where the cursor appears: the selected ball, else the cell under the
// mouse, else the middle of the board.
void PlaceCursorFirst()
{
    const BoardCell* first = board.cells.data();
    if (board.selectedCell && board.columns > 0 && board.selectedCell >= first &&
        board.selectedCell < first + board.cells.size()) {
        const auto index = static_cast<int32_t>(board.selectedCell - first);
        boardCursor.column = index % board.columns;
        boardCursor.row = index / board.columns;
    } else if (OnBoard(PointToColumn(inputState.mouseX), PointToRow(inputState.mouseY))) {
        boardCursor.column = PointToColumn(inputState.mouseX);
        boardCursor.row = PointToRow(inputState.mouseY);
    } else {
        boardCursor.column = board.columns / 2;
        boardCursor.row = board.rows / 2;
    }
    boardCursor.visible = true;
}

// The first key only brings the cursor up; later ones act.
bool ShowCursorFirst()
{
    if (boardCursor.visible) return false;
    PlaceCursorFirst();
    return true;
}

void Step(const Arrow& arrow)
{
    if (ShowCursorFirst()) return;
    int32_t column = boardCursor.column + arrow.dc;
    int32_t row = boardCursor.row + arrow.dr;
    if (OnBoard(column, row)) {
        boardCursor.column = column;
        boardCursor.row = row;
    }
}

void HideOnMouse()
{
    const bool moved = !std::isnan(lastMouseX) && (inputState.mouseX != lastMouseX || inputState.mouseY != lastMouseY);
    lastMouseX = inputState.mouseX;
    lastMouseY = inputState.mouseY;
    if (moved || inputState.pressed(HGEK_LBUTTON)) boardCursor.visible = false;
}

void UpdateArrows(float dt)
{
    for (int i = 0; i < 4; ++i) {
        if (!inputState.pressed(kArrows[i].key)) continue;
        heldArrow = i;
        untilRepeat = kRepeatDelay;
        Step(kArrows[i]);
    }
    if (heldArrow < 0) return;
    if (!inputState.keys[kArrows[heldArrow].key]) {
        heldArrow = -1;
        return;
    }
    untilRepeat -= dt;
    while (untilRepeat <= 0) {
        untilRepeat += kRepeatPeriod;
        Step(kArrows[heldArrow]);
    }
}

// Four corner brackets around a cell, outlined so they read on light and
// dark balls alike.
void Brackets(float left, float top, float right, float bottom, float arm, float width, DWORD color)
{
    RenderFilledRect(left, top, left + arm, top + width, color);
    RenderFilledRect(left, top, left + width, top + arm, color);
    RenderFilledRect(right - arm, top, right, top + width, color);
    RenderFilledRect(right - width, top, right, top + arm, color);
    RenderFilledRect(left, bottom - width, left + arm, bottom, color);
    RenderFilledRect(left, bottom - arm, left + width, bottom, color);
    RenderFilledRect(right - arm, bottom - width, right, bottom, color);
    RenderFilledRect(right - width, bottom - arm, right, bottom, color);
}

}  // namespace

TurnReport UpdateBoardCursor(float dt, bool keysTaken)
{
    HideOnMouse();
    if (board.columns <= 0 || board.rows <= 0) {
        boardCursor.visible = false;
        return {};
    }
    if (!OnBoard(boardCursor.column, boardCursor.row)) {
        boardCursor.column = board.columns / 2;
        boardCursor.row = board.rows / 2;
    }
    if (keysTaken) {
        heldArrow = -1;
        return {};
    }
    UpdateArrows(dt);
    const bool act = inputState.pressed(HGEK_ENTER) || inputState.pressed(HGEK_SPACE);
    if (!act || ShowCursorFirst()) return {};
    // A ball in flight takes no clicks, and so no Enter.
    if (gamePhase != GamePhase::Idle) return {};
    return BoardClick(CellCenterX(boardCursor.column), CellCenterY(boardCursor.row));
}

void ShowBoardCursor()
{
    if (board.columns > 0 && board.rows > 0) PlaceCursorFirst();
}

void RenderBoardCursor()
{
    if (!boardCursor.visible || !OnBoard(boardCursor.column, boardCursor.row)) return;
    const float cx = CellCenterX(boardCursor.column);
    const float cy = CellCenterY(boardCursor.row);
    const float left = cx - kCellWidth / 2, right = cx + kCellWidth / 2;
    const float top = cy - kCellHeight / 2, bottom = cy + kCellHeight / 2;
    // A faint wash over an empty cell (a ball would lose its colour under
    // it), then the brackets: a dark rim, a gold core.
    if (!board.cells[boardCursor.row * board.columns + boardCursor.column].animation)
        RenderFilledRect(left + 2, top + 2, right - 2, bottom - 2, 0x30FFF4C8);
    Brackets(left, top, right, bottom, 14, 5, 0xC0201400);
    Brackets(left + 1, top + 1, right - 1, bottom - 1, 12, 3, 0xFFFFD24A);
}

void BoardPointer(float& x, float& y)
{
    if (boardCursor.visible && OnBoard(boardCursor.column, boardCursor.row)) {
        x = CellCenterX(boardCursor.column);
        y = CellCenterY(boardCursor.row);
    } else {
        x = inputState.mouseX;
        y = inputState.mouseY;
    }
}
