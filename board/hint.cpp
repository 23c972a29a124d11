#include "board/hint.h"

#include <algorithm>
#include <array>
#include <cstring>

// The engine looks one move ahead, then imagines the three new balls that
// follow a move that makes no line, several times over, and weighs each
// board it reaches by what a good player looks for: runs of one colour that
// still have room to become lines, free cells, and free cells that stay
// joined so that balls can still travel. A second ply of moves would cost
// hundreds of times more; the imagined spawns catch what matters most about
// the future (a move that leaves the board one spawn from the end, a run
// that new balls are likely to block).

namespace {

constexpr int kMaxSide = 16;
constexpr int kMaxCells = kMaxSide * kMaxSide;
constexpr int kShortestLine = 5;

// Weights of the evaluation, tuned by playing seeded games against the
// greedy player of the hint benchmark.
constexpr double kRunWeight[kShortestLine] = {0.0, 0.0, 1.0, 8.0, 60.0};
constexpr double kFreeCellWeight = 3.0;
constexpr double kSplitWeight = 4.0;     // per extra region of free cells
constexpr double kIsolatedWeight = 3.0;  // per free cell no ball can reach
constexpr double kLargestRegionWeight = 0.5;
constexpr double kPointsWeight = 10.0;
constexpr double kGameOver = -1e9;

constexpr int kSteps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};

struct Grid {
    int columns = 0;
    int rows = 0;
    int count = 0;
    uint8_t color[kMaxCells];
};

// Every run of five cells in a straight line, as cell indices.
struct Windows {
    int columns = -1;
    int rows = -1;
    std::vector<std::array<uint8_t, kShortestLine>> cells;

    void Fit(int c, int r)
    {
        if (c == columns && r == rows) return;
        columns = c;
        rows = r;
        cells.clear();
        for (const auto& step : kSteps) {
            for (int y = 0; y < r; ++y) {
                for (int x = 0; x < c; ++x) {
                    const int ex = x + (kShortestLine - 1) * step[0], ey = y + (kShortestLine - 1) * step[1];
                    if (ex < 0 || ex >= c || ey < 0 || ey >= r) continue;
                    std::array<uint8_t, kShortestLine> w;
                    for (int i = 0; i < kShortestLine; ++i) w[i] = uint8_t((y + i * step[1]) * c + x + i * step[0]);
                    cells.push_back(w);
                }
            }
        }
    }
};

// Labels the free cells by region (joined by steps up, down, left, right);
// returns the number of regions. label[i] is -1 for a ball.
int LabelRegions(const Grid& g, int16_t* label, int* regionSize)
{
    std::fill(label, label + g.count, int16_t(-1));
    int regions = 0;
    int queue[kMaxCells];
    for (int i = 0; i < g.count; ++i) {
        if (g.color[i] || label[i] >= 0) continue;
        int head = 0, tail = 0;
        queue[tail++] = i;
        label[i] = int16_t(regions);
        while (head < tail) {
            const int a = queue[head++];
            const int x = a % g.columns, y = a / g.columns;
            const int next[4] = {x > 0 ? a - 1 : -1, x + 1 < g.columns ? a + 1 : -1, y > 0 ? a - g.columns : -1,
                                 y + 1 < g.rows ? a + g.columns : -1};
            for (int b : next) {
                if (b >= 0 && !g.color[b] && label[b] < 0) {
                    label[b] = int16_t(regions);
                    queue[tail++] = b;
                }
            }
        }
        regionSize[regions++] = tail;
    }
    return regions;
}

double Evaluate(const Grid& g, const Windows& windows)
{
    double value = 0;
    for (const auto& w : windows.cells) {
        int color = 0, balls = 0;
        bool mixed = false;
        for (uint8_t i : w) {
            const int c = g.color[i];
            if (!c) continue;
            if (color && c != color) {
                mixed = true;
                break;
            }
            color = c;
            ++balls;
        }
        if (!mixed && balls < kShortestLine) value += kRunWeight[balls];
    }

    int16_t label[kMaxCells];
    int regionSize[kMaxCells];
    const int regions = LabelRegions(g, label, regionSize);
    int freeCells = 0, isolated = 0, largest = 0;
    for (int r = 0; r < regions; ++r) {
        freeCells += regionSize[r];
        largest = std::max(largest, regionSize[r]);
        if (regionSize[r] == 1) ++isolated;
    }
    value += kFreeCellWeight * freeCells + kLargestRegionWeight * largest;
    if (regions > 1) value -= kSplitWeight * (regions - 1);
    value -= kIsolatedWeight * isolated;
    return value;
}

// Points of the lines of five or more through the cell; their balls are
// taken off the grid.
int ClearLinesAt(Grid& g, int index)
{
    const int c = g.color[index];
    if (!c) return 0;
    const int column = index % g.columns, row = index / g.columns;
    int points = 0;
    int removed[4 * kMaxSide];
    int removedCount = 0;
    for (const auto& step : kSteps) {
        int run[2 * kMaxSide];
        int n = 0;
        for (int dir = -1; dir <= 1; dir += 2) {
            for (int x = column + dir * step[0], y = row + dir * step[1];
                 x >= 0 && x < g.columns && y >= 0 && y < g.rows && g.color[y * g.columns + x] == c;
                 x += dir * step[0], y += dir * step[1]) {
                run[n++] = y * g.columns + x;
            }
        }
        if (n + 1 < kShortestLine) continue;
        points += 2 * (n + 1) * (n + 1);
        for (int i = 0; i < n; ++i) removed[removedCount++] = run[i];
    }
    if (points) {
        g.color[index] = 0;
        for (int i = 0; i < removedCount; ++i) g.color[removed[i]] = 0;
    }
    return points;
}

// The value of the board after three new balls land on it, drawn from the
// engine's own generator (their colours known while the preview shows them).
double AfterImaginedSpawn(const Grid& before, const int32_t* knownColors, const Windows& windows, std::mt19937& random)
{
    Grid g = before;
    int freeList[kMaxCells];
    int free = 0;
    for (int i = 0; i < g.count; ++i) {
        if (!g.color[i]) freeList[free++] = i;
    }
    const bool lastCells = free <= kNewBallsPerTurn;
    const int n = std::min(free, kNewBallsPerTurn);
    int points = 0;
    for (int b = 0; b < n && free > 0; ++b) {
        const int pick = std::uniform_int_distribution<int>(0, free - 1)(random);
        const int index = freeList[pick];
        freeList[pick] = freeList[--free];
        g.color[index] =
            uint8_t(knownColors ? knownColors[b] : std::uniform_int_distribution<int>(1, kBallColors)(random));
        const int p = ClearLinesAt(g, index);
        if (p) {
            points += p;
            free = 0;
            for (int i = 0; i < g.count; ++i) {
                if (!g.color[i]) freeList[free++] = i;
            }
        }
    }
    if (lastCells && points == 0) return kGameOver;
    return Evaluate(g, windows) + kPointsWeight * points;
}

}  // namespace

HintEngine::HintEngine(uint32_t seed) : random_(seed) {}

HintMove HintEngine::Choose(const Position& position)
{
    HintMove best;
    if (position.inFlight || position.columns <= 0 || position.rows <= 0 || position.columns > kMaxSide ||
        position.rows > kMaxSide) {
        return best;
    }
    // Vanishing balls are as good as gone for what comes next; the move
    // itself must still get past them, which ReachableTargets sees to.
    Grid now;
    now.columns = position.columns;
    now.rows = position.rows;
    now.count = position.CellCount();
    for (int i = 0; i < now.count; ++i) {
        const PositionCell& cell = position.cells[i];
        now.color[i] = cell.state == BallState::Remove ? 0 : uint8_t(cell.color);
    }
    static thread_local Windows windows;
    windows.Fit(now.columns, now.rows);

    struct Candidate {
        HintMove move;
        int points;
        double value;
        Grid after;
    };
    std::vector<Candidate> moves;
    for (int from = 0; from < now.count; ++from) {
        if (!now.color[from]) continue;
        for (int32_t to : ReachableTargets(position, from)) {
            Candidate c;
            c.move = {from, to};
            c.after = now;
            c.after.color[to] = c.after.color[from];
            c.after.color[from] = 0;
            c.points = ClearLinesAt(c.after, to);
            c.value = Evaluate(c.after, windows) + kPointsWeight * c.points;
            moves.push_back(c);
        }
    }
    if (moves.empty()) return best;

    // A line within reach is taken: it clears five balls and brings no new
    // ones, which no quiet move can match. The best of them by the board it
    // leaves.
    const auto lineMove = std::max_element(moves.begin(), moves.end(), [](const Candidate& a, const Candidate& b) {
        return (a.points > 0) < (b.points > 0) || ((a.points > 0) == (b.points > 0) && a.value < b.value);
    });
    if (lineMove->points > 0) return lineMove->move;

    // None: three new balls follow whichever move is made. The first look
    // ranks the moves; the best few are weighed over imagined spawns.
    const int keep = std::min<int>(candidates, int(moves.size()));
    std::partial_sort(moves.begin(), moves.begin() + keep, moves.end(),
                      [](const Candidate& a, const Candidate& b) { return a.value > b.value; });
    const int32_t* knownColors = position.nextCount == kNewBallsPerTurn ? position.nextColors : nullptr;
    double bestValue = 0;
    for (int k = 0; k < keep; ++k) {
        double sum = 0;
        for (int s = 0; s < samples; ++s) sum += AfterImaginedSpawn(moves[k].after, knownColors, windows, random_);
        const double value = sum / std::max(1, samples);
        if (!best.valid() || value > bestValue) {
            best = moves[k].move;
            bestValue = value;
        }
    }
    return best;
}
