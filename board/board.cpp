#include "board/board.h"
#include "board/feedback.h"

#include <algorithm>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "board/game_phase.h"
#include "board/rules.h"
#include "board/undo.h"
#include "toolkit/animation.h"
#include "toolkit/app.h"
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

bool FlightInProgress() { return board.movingBall.animation != nullptr || !board.waypoints.empty(); }

float CellCenterX(int32_t column) { return kCellOriginX + kCellWidth * column; }
float CellCenterY(int32_t row) { return kCellOriginY + kCellHeight * row; }

namespace {
// Truncates toward zero; points far off the board map to a cell far outside.
int32_t TruncateOffset(float d)
{
    if (!(d > -1.0e6f && d < 1.0e6f)) return d > 0 ? 1000000 : -1000000;
    return static_cast<int32_t>(d);
}
}  // namespace

// A loaded game's cells keep the positions stored in the file, which need
// not be centres: those far off the board stay far outside it.
int32_t CenterToColumn(float x) { return TruncateOffset(x - kCellOriginX) / 45; }
int32_t CenterToRow(float y) { return TruncateOffset(y - kCellOriginY) / 44; }

int32_t PointToColumn(float mx) { return TruncateOffset(mx - 55.0f) / 45; }
int32_t PointToRow(float my) { return TruncateOffset(my - 73.0f) / 44; }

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

namespace {
int32_t PlaceBallAt(std::vector<int32_t>& freeCells, int k, int32_t color);
}  // namespace

int32_t PlaceRandomBall(std::vector<int32_t>& freeCells)
{
    const int k = hge->Random_Int(0, static_cast<int>(freeCells.size()) - 1);
    const int32_t color = hge->Random_Int(1, kBallColors);
    return PlaceBallAt(freeCells, k, color);
}

int32_t PlaceBall(std::vector<int32_t>& freeCells, int32_t color)
{
    const int k = hge->Random_Int(0, static_cast<int>(freeCells.size()) - 1);
    return PlaceBallAt(freeCells, k, color);
}

void DrawNextColors()
{
    if (!showNextBalls || board.nextCount > 0) return;
    for (int32_t& color : board.nextColors) color = hge->Random_Int(1, kBallColors);
    board.nextCount = 3;
}

namespace {
int32_t PlaceBallAt(std::vector<int32_t>& freeCells, int k, int32_t color)
{
    const int32_t index = freeCells[k];
    BoardCell& cell = board.cells[index];
    cell.color = color;
    cell.state = BallState::Normal;
    cell.animation = BallAnimation(color, BallState::Normal);
    freeCells.erase(freeCells.begin() + k);
    NoteBallPlaced(index);
    return index;
}
}  // namespace

void AllocateBoard(int32_t columns, int32_t rows)
{
    if (columns < 0) columns = 0;
    if (rows < 0) rows = 0;
    const int32_t count = columns * rows;

    board.cells = std::vector<BoardCell>(count);
    board.pathFinder.SetCells(board.cells.data());
    board.pathFinder.SetSize(columns, rows);

    board.waypoints.clear();
    board.waypoints.reserve(count);
    board.movingBall.animation = nullptr;
    board.columns = columns;
    board.rows = rows;
    board.selectedCell = nullptr;
    refillPending = false;
    board.nextCount = 0;
    ClearFeedback();
    ForgetUndo();
}

void CreateBoard(int32_t columns, int32_t rows)
{
    AllocateBoard(columns, rows);
    columns = board.columns;
    rows = board.rows;
    const int32_t count = columns * rows;

    std::vector<int32_t> freeCells;
    freeCells.reserve(count);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            BoardCell& cell = board.cells[r * columns + c];
            cell.x = CellCenterX(c);
            cell.y = CellCenterY(r);
            freeCells.push_back(r * columns + c);
        }
    }

    hge->Random_Seed(BoardSeed());
    for (int i = 0; i < 3 && !freeCells.empty(); ++i) PlaceRandomBall(freeCells);
    DrawNextColors();
}

namespace {
// At most the 28 ball animations; kept to avoid a per-frame allocation.
std::vector<Animation*> advancedThisFrame;
}  // namespace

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
            cell.color = 0;
            cell.animation = nullptr;
            removalFinished = true;
        }
    }

    // A landing whose lines took every ball leaves nothing to move: the
    // board is to be refilled as after a move that cleared nothing.
    if (removalFinished && IsBoardEmpty()) refillPending = true;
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
        cell.animation = BallAnimation(cell.color, cell.state);
        if (cell.animation) cell.animation->play();
    }
}
