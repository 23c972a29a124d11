#include "board/board.h"
#include "board/feedback.h"
#include "board/hint_mark.h"

#include <algorithm>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "board/rules.h"
#include "board/undo.h"
#include "toolkit/animation.h"
#include "toolkit/app.h"
#include "toolkit/layout_script.h"
#include "toolkit/rect.h"
#include "toolkit/resource_manager.h"

Board board;

namespace {

constexpr int kBallStates = 4;

// Indexed [state][color]; colour 0 stays null.
Animation* ballAnimations[kBallStates][kBallColors + 1] = {};

// Lives for the whole run: the table above points into it.
ResourceManager* ballResources = nullptr;

// Set when the last vanishing ball left an otherwise empty board while the
// game was not idle (a panel open); new balls come once it is idle again.
bool refillPending = false;

bool ValidBall(int32_t color, BallState state)
{
    const auto s = static_cast<int32_t>(state);
    return color >= 1 && color <= kBallColors && s >= 0 && s < kBallStates;
}

// The seed for a new board: TAVORINE_SEED when it holds a whole number,
// otherwise 0, which asks the engine for a non-repeating seed.
int BoardSeed()
{
    const char* text = std::getenv("TAVORINE_SEED");
    if (!text || !*text) return 0;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < INT_MIN || value > INT_MAX) {
        hge->System_Log("TAVORINE_SEED '%s' is not a whole number; boards are random", text);
        return 0;
    }
    return static_cast<int>(value);
}

}  // namespace

bool FlightInProgress() { return board.position.inFlight; }

float CellCenterX(int32_t column) { return kCellOriginX + kCellWidth * column; }
float CellCenterY(int32_t row) { return kCellOriginY + kCellHeight * row; }

// A loaded game's cells keep the positions stored in the file, which need
// not be centres: those far off the board stay far outside it.
// Offsets are truncated toward zero, so points far off the board map to a
// cell far outside it.
int32_t CenterToColumn(float x) { return WholeScreenNumber(x - kCellOriginX) / int32_t(kCellWidth); }
int32_t CenterToRow(float y) { return WholeScreenNumber(y - kCellOriginY) / int32_t(kCellHeight); }

int32_t PointToColumn(float mx)
{
    return WholeScreenNumber(mx - (kCellOriginX - kCellWidth / 2)) / int32_t(kCellWidth);
}
int32_t PointToRow(float my) { return WholeScreenNumber(my - (kCellOriginY - kCellHeight / 2)) / int32_t(kCellHeight); }

void LoadBallAnimations()
{
    static const char* const families[kBallStates] = {"block_normal", "block_hit", "block_remove", "block_select"};
    // Loaded again (tests, tools), the old pictures go, and every ball takes
    // its picture from the new ones.
    ResourceManager* previous = ballResources;
    ballResources = new ResourceManager(GamePath("res/block.pak").c_str());
    char name[32];
    for (int state = 0; state < kBallStates; ++state) {
        for (int color = 1; color <= kBallColors; ++color) {
            std::snprintf(name, sizeof name, "%s%d", families[state], color);
            ballAnimations[state][color] = ballResources->getAnimation(name);
        }
    }
    if (!previous) return;
    for (BoardCell& cell : board.cells)
        if (cell.animation) cell.animation = BallAnimation(cell.color, cell.state);
    if (board.movingBall.animation)
        board.movingBall.animation = BallAnimation(board.movingBall.color, board.movingBall.state);
    delete previous;
}

const ResourceManager* BallResources() { return ballResources; }

Animation* BallAnimation(int32_t color, BallState state)
{
    if (!ValidBall(color, state)) return nullptr;
    return ballAnimations[static_cast<int32_t>(state)][color];
}

void SetBallAnimation(int32_t color, BallState state, Animation* animation)
{
    if (ValidBall(color, state)) ballAnimations[static_cast<int32_t>(state)][color] = animation;
}

bool showNextBalls = false;

void DrawNextColors()
{
    DrawNextColors(board.position, showNextBalls);
    SyncBoardView();
}

void ForgetNextColors()
{
    board.position.nextCount = 0;
    SyncBoardView();
}

void SetBoardScore(int32_t score)
{
    board.position.score = score;
    SyncBoardView();
}

void SyncBoardView()
{
    const Position& p = board.position;
    board.score = p.score;
    for (int i = 0; i < kNewBallsPerTurn; ++i) board.nextColors[i] = p.nextColors[i];
    board.nextCount = p.nextCount;
    const std::size_t count = std::min(board.cells.size(), p.cells.size());
    for (std::size_t i = 0; i < count; ++i) {
        BoardCell& cell = board.cells[i];
        cell.color = p.cells[i].color;
        cell.state = p.cells[i].state;
        cell.animation = BallAnimation(cell.color, cell.state);
    }
    const bool selected = p.selected >= 0 && static_cast<std::size_t>(p.selected) < count;
    board.selectedCell = selected ? &board.cells[p.selected] : nullptr;
    if (p.inFlight) {
        board.movingBall.color = p.flight.color;
        board.movingBall.state = p.flight.state;
    }
}

void SyncBoardView(const TurnReport& report)
{
    SyncBoardView();
    // The pictures are shared: restarting one restarts it for every ball
    // drawn with it, as restarting it for each of them would.
    if (report.selected >= 0 && board.selectedCell && board.selectedCell->animation)
        board.selectedCell->animation->play();
    for (int32_t i = 0; i < report.lineCount; ++i) {
        if (Animation* vanishing = BallAnimation(report.lines[i].color, BallState::Remove)) vanishing->play();
    }
}

namespace {
// At most the 28 ball animations; kept to avoid a per-frame allocation.
std::vector<Animation*> advancedThisFrame;
}  // namespace

void AllocateBoard(int32_t columns, int32_t rows)
{
    if (columns < 0) columns = 0;
    if (rows < 0) rows = 0;
    const int32_t count = columns * rows;

    ClearPosition(board.position, columns, rows);
    board.cells = std::vector<BoardCell>(count);
    for (int32_t i = 0; i < count; ++i) {
        board.cells[i].x = CellCenterX(i % columns);
        board.cells[i].y = CellCenterY(i / columns);
    }
    board.pathFinder.SetCells(board.cells.data());
    board.pathFinder.SetSize(columns, rows);

    board.waypoints.clear();
    board.waypoints.reserve(count);
    ReserveMoves(static_cast<std::size_t>(count));
    advancedThisFrame.reserve(static_cast<std::size_t>(count));
    PreparePathSearch(columns, rows);
    board.movingBall.animation = nullptr;
    board.columns = columns;
    board.rows = rows;
    board.selectedCell = nullptr;
    refillPending = false;
    board.nextCount = 0;
    board.score = board.position.score;
    ClearFeedback();
    ClearHint();
    ForgetUndo();
}

void CreateBoard(int32_t columns, int32_t rows)
{
    AllocateBoard(columns, rows);
    const TurnReport placed = NewBoard(board.position, board.columns, board.rows, BoardSeed(), showNextBalls);
    SyncBoardView();
    NoteTurn(placed);
}

void UpdateBallAnimations(float dt)
{
    // Cells share their colour's animations: advance each one once per frame,
    // or a line of five would vanish five times faster than drawn.
    std::vector<Animation*>& advanced = advancedThisFrame;
    advanced.clear();
    for (BoardCell& cell : board.cells) {
        if (!cell.animation) continue;
        if (std::find(advanced.begin(), advanced.end(), cell.animation) != advanced.end()) continue;
        advanced.push_back(cell.animation);
        cell.animation->update(dt);
    }
    bool removalFinished = false;
    for (BoardCell& cell : board.cells) {
        if (!cell.animation) continue;
        if (cell.state == BallState::Remove && !cell.animation->isPlaying()) {
            FinishRemoval(board.position, static_cast<int32_t>(&cell - board.cells.data()));
            cell.color = 0;
            cell.animation = nullptr;
            removalFinished = true;
        }
    }

    // A landing whose lines took every ball leaves nothing to move: the
    // board is to be refilled as after a move that cleared nothing.
    if (removalFinished && IsBoardEmpty(board.position)) refillPending = true;
}

bool TakePendingRefill()
{
    const bool due = refillPending;
    refillPending = false;
    return due;
}

void RenderBalls()
{
    for (std::size_t i = 0; i < board.cells.size(); ++i) {
        const BoardCell& cell = board.cells[i];
        Animation* a = cell.animation;
        if (!a) continue;
        const float s = BallGrowth(static_cast<int32_t>(i));
        if (s >= 1.0f) {
            a->render(cell.x, cell.y);
        } else if (s > 0.0f) {
            // Growing in about its centre.
            const float left = cell.x - a->hotX * s, top = cell.y - a->hotY * s;
            a->renderStretched(left, top, left + a->getWidth() * s, top + a->getHeight() * s);
        }
    }
}

void UpdateHover(float mx, float my)
{
    for (BoardCell& cell : board.cells) {
        Animation* animation = cell.animation;
        if (!animation) continue;
        const float left = cell.x - animation->hotX;
        const float top = cell.y - animation->hotY;
        const Rect area(left, top, left + animation->getWidth(), top + animation->getHeight());
        const bool inside = area.contains(mx, my);
        if (inside && cell.state == BallState::Normal) {
            cell.state = BallState::Hit;
        } else if (!inside && cell.state == BallState::Hit) {
            cell.state = BallState::Normal;
        } else {
            continue;
        }
        board.position.cells[&cell - board.cells.data()].state = cell.state;
        cell.animation = BallAnimation(cell.color, cell.state);
        if (cell.animation) cell.animation->play();
    }
}
