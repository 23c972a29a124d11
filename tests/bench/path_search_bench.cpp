// How long one path search takes on the hardest 10 by 10 boards: a click
// must answer well inside a frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/find_path.h"

namespace {

struct Layout {
    std::vector<BoardCell> cells = std::vector<BoardCell>(100);
    int fromColumn = 0, fromRow = 0, toColumn = 0, toRow = 0;

    void Fill()
    {
        for (auto& cell : cells) cell.color = 1;
    }
    void Set(int c, int r, int color) { cells[r * 10 + c].color = color; }
};

// Even rows open, odd rows walled with a gap at alternate ends: the only way
// from the top-left corner to the bottom-right one runs through every row.
Layout Snake()
{
    Layout l;
    for (int r = 1; r < 10; r += 2) {
        for (int c = 0; c < 10; ++c) l.Set(c, r, 2);
        l.Set((r / 2) % 2 == 0 ? 9 : 0, r, 0);
    }
    l.Set(9, 9, 0);
    l.Set(0, 0, 3);  // the ball
    l.toColumn = 9;
    l.toRow = 9;
    return l;
}

Layout SnakeLongest() { return Snake(); }  // 54 steps

Layout SnakeBlockedAtTheEnd()
{
    Layout l = Snake();
    l.Set(0, 7, 5);  // one gap closed: the whole upper corridor is walked in vain
    return l;
}

// Ninety balls: a winding pocket of free cells around the ball and a free
// target cell in another pocket.
Layout AlmostFullUnreachable()
{
    Layout l;
    l.Fill();
    const int pocket[][2] = {{1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 3}, {0, 4}};
    for (const auto& p : pocket) l.Set(p[0], p[1], 0);
    l.Set(9, 9, 0);
    l.toColumn = 9;
    l.toRow = 9;
    return l;
}

// An empty board whose far corner is walled off: every free cell is reached
// before the search gives up. The most nodes of any board we have tried (a
// hill climb over random boards ended here too).
Layout OpenBoardEnclosedTarget()
{
    Layout l;
    l.Set(0, 0, 3);
    l.Set(8, 9, 2);
    l.Set(9, 8, 2);
    l.toColumn = 9;
    l.toRow = 9;
    return l;
}

Layout OpenBoardCornerToCorner()
{
    Layout l;
    l.Set(0, 0, 3);
    l.toColumn = 9;
    l.toRow = 9;
    return l;
}

void Search(benchmark::State& state, Layout (*make)(), bool reachable)
{
    Layout layout = make();
    CFindPath finder(layout.cells.data());
    finder.SetSize(10, 10);
    if (finder.Search(layout.fromColumn, layout.fromRow, layout.toColumn, layout.toRow) != reachable) {
        state.SkipWithError("the board does not have the expected answer");
        return;
    }
    state.counters["steps"] = finder.pathLength - 1;
    for (auto _ : state) {
        bool found = finder.Search(layout.fromColumn, layout.fromRow, layout.toColumn, layout.toRow);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(finder.path);
    }
}

}  // namespace

BENCHMARK_CAPTURE(Search, SnakeLongest, SnakeLongest, true);
BENCHMARK_CAPTURE(Search, SnakeBlockedAtTheEnd, SnakeBlockedAtTheEnd, false);
BENCHMARK_CAPTURE(Search, AlmostFullUnreachable, AlmostFullUnreachable, false);
BENCHMARK_CAPTURE(Search, OpenBoardEnclosedTarget, OpenBoardEnclosedTarget, false);
BENCHMARK_CAPTURE(Search, OpenBoardCornerToCorner, OpenBoardCornerToCorner, true);
