// The path search on its own: fixed cases with their exact paths, the queue's
// ordering, and random boards checked against a plain breadth-first search.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/find_path.h"

namespace {

struct Cell {
    int c;
    int r;
};

bool operator==(const Cell& a, const Cell& b) { return a.c == b.c && a.r == b.r; }
// Lets a failed comparison or a trace print cells as (column,row) instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Cell& p) { return os << "(" << p.c << "," << p.r << ")"; }

// A grid of cells with some occupied, and a finder bound to it.
class Grid {
public:
    // The finder is given a bare pointer into the vector, so cells must not be resized afterwards
    // without another SetCells. Changing colours in place is fine, and the random boards below
    // rely on it.
    Grid(int w, int h, const std::vector<Cell>& occupied = {}) : width(w), height(h), cells(w * h)
    {
        for (const Cell& p : occupied) Occupy(p.c, p.r);
        finder.SetCells(cells.data());
        finder.SetSize(w, h);
    }
    // Cells are stored row by row: on a board 10 wide, column 3 of row 2 is cell 23. A colour
    // other than 0 makes a cell occupied.
    void Occupy(int c, int r) { cells[r * width + c].color = 1; }
    std::vector<Cell> Path() const
    {
        std::vector<Cell> out;
        for (int i = 0; i < finder.pathLength; ++i) out.push_back({finder.path[i].column, finder.path[i].row});
        return out;
    }

    int width;
    int height;
    std::vector<BoardCell> cells;
    CFindPath finder;
};

struct PathCase {
    std::string name;
    int width;
    int height;
    std::vector<Cell> occupied;
    Cell from;
    Cell to;
    bool found;
    // Both ends are included. When the target cannot be reached this leads to the nearest cell
    // that was, and it is empty when an endpoint lies off the board.
    std::vector<Cell> path;
};

std::ostream& operator<<(std::ostream& os, const PathCase& c) { return os << c.name; }

class PathCaseTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathCaseTest, FindsThisExactPath)
{
    const PathCase& tc = GetParam();
    Grid grid(tc.width, tc.height, tc.occupied);

    EXPECT_EQ(grid.finder.Search(tc.from.c, tc.from.r, tc.to.c, tc.to.r), tc.found);
    const std::vector<Cell> path = grid.Path();
    // The sizes must agree before the loop, which indexes the expected path with positions of the
    // found one.
    ASSERT_EQ(path.size(), tc.path.size()) << ::testing::PrintToString(path);
    for (size_t i = 0; i < path.size(); ++i) EXPECT_EQ(path[i], tc.path[i]) << "step " << i;
    // The queue and the visited marks belong to a single search; both must be gone afterwards,
    // whether or not it found a way.
    EXPECT_EQ(grid.finder.queue, nullptr);
    EXPECT_EQ(grid.finder.visited, nullptr);
}

// Every ring cell around (5,5) taken, so the ball there cannot move.
const std::vector<Cell> kBoxedIn = {{5, 5}, {5, 4}, {5, 6}, {4, 5}, {6, 5}};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PathCaseTest,
    ::testing::Values(
        PathCase{"EmptyBoardDiagonalGoesRightThenDown", 10, 10, {{0, 0}}, {0, 0}, {2, 2}, true,
                 {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}},
        PathCase{"StraightRight", 10, 10, {{0, 0}}, {0, 0}, {3, 0}, true,
                 {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        PathCase{"StraightUp", 10, 10, {{5, 5}}, {5, 5}, {5, 0}, true,
                 {{5, 5}, {5, 4}, {5, 3}, {5, 2}, {5, 1}, {5, 0}}},
        PathCase{"RightFirstThenDown", 10, 10, {{5, 5}}, {5, 5}, {9, 9}, true,
                 {{5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}, {9, 6}, {9, 7}, {9, 8}, {9, 9}}},
        PathCase{"EnclosedTargetEndsAtNearestReachedCell", 10, 10,
                 {{0, 0}, {4, 3}, {3, 4}, {5, 4}, {4, 5}}, {0, 0}, {4, 4}, false,
                 {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}}},
        PathCase{"BoxedInBallStaysPut", 10, 10, kBoxedIn, {5, 5}, {0, 0}, false, {{5, 5}}},
        PathCase{"StartIsTarget", 10, 10, {}, {3, 3}, {3, 3}, true, {{3, 3}}},
        PathCase{"AdjacentTarget", 10, 10, {{3, 3}}, {3, 3}, {4, 3}, true, {{3, 3}, {4, 3}}},
        // Among equally promising cells the last one tried (right) goes first.
        PathCase{"WallBelowDetoursRight", 10, 10, {{5, 5}, {5, 6}}, {5, 5}, {5, 8}, true,
                 {{5, 5}, {6, 5}, {6, 6}, {6, 7}, {5, 7}, {5, 8}}},
        // Down is tried after up, so below the wall comes first.
        PathCase{"WallBetweenGoesBelow", 10, 10, {{2, 5}, {3, 5}}, {2, 5}, {5, 5}, true,
                 {{2, 5}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {5, 5}}},
        PathCase{"DetourAroundWall", 10, 10, {{0, 0}, {1, 0}, {1, 1}}, {0, 0}, {2, 0}, true,
                 {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}}},
        // 10 by 2: a cell may be entered with fewer than 9 * 1 steps only.
        PathCase{"JustInsideStepLimit", 10, 2, {}, {0, 0}, {8, 0}, true,
                 {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}}},
        PathCase{"TargetBeyondStepLimit", 10, 2, {}, {0, 0}, {9, 0}, false,
                 {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}}},
        PathCase{"StartOutsideBoard", 10, 10, {}, {-1, 0}, {2, 2}, false, {}},
        PathCase{"TargetOutsideBoard", 10, 10, {}, {0, 0}, {10, 3}, false, {}}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; });
// clang-format on

TEST(PathSearch, AFailedSearchAfterAnEndpointOutsideReleasesTheOldPath)
{
    Grid grid(10, 10);
    ASSERT_TRUE(grid.finder.Search(0, 0, 3, 0));
    // Three steps make four cells, as the start counts too.
    ASSERT_EQ(grid.finder.pathLength, 4);
    // Row 10 is one past the last row. The earlier path must not survive this refusal, or a caller
    // could walk it as if it answered the new request.
    EXPECT_FALSE(grid.finder.Search(0, 0, 0, 10));
    EXPECT_EQ(grid.finder.pathLength, 0);
    EXPECT_EQ(grid.finder.path, nullptr);
}

TEST(PathSearch, FollowsANewCellArrayAndSize)
{
    Grid grid(10, 10);
    std::vector<BoardCell> other(5 * 5);
    // Both indices are worked out for a width of 5. Read with the old width of 10, cell 5 would be
    // (5,0), and (0,1) would look free.
    other[1 * 5 + 0].color = 2;  // (0,1) blocked: must go right first
    other[0 * 5 + 1].color = 2;  // (1,0) blocked too: boxed in
    grid.finder.SetCells(other.data());
    grid.finder.SetSize(5, 5);
    EXPECT_FALSE(grid.finder.Search(0, 0, 4, 4));
    // A boxed-in start still yields a path holding the start alone, unlike an endpoint off the
    // board, which yields none.
    EXPECT_EQ(grid.finder.pathLength, 1);
    EXPECT_FALSE(grid.finder.Search(0, 0, 5, 5)) << "outside the new size";
}

TEST(PathSearch, UnsizedFinderFindsNothing)
{
    std::vector<BoardCell> cells(100);
    // The finder has cells but no size, so even neighbouring cells count as outside and no path is
    // made.
    CFindPath finder(cells.data());
    EXPECT_FALSE(finder.Search(0, 0, 1, 0));
    EXPECT_EQ(finder.pathLength, 0);
}

TEST(PathQueue, PopsByAscendingPriorityNewestFirstAmongEquals)
{
    CQueue queue;
    EXPECT_TRUE(queue.empty());
    // Two sentinel nodes bound the list, which spares insert and pop a special case at either end.
    // Their priorities lie below and above those of ordinary entries.
    EXPECT_EQ(queue.head->priority, -1);
    EXPECT_EQ(queue.tail->priority, 0xFFFF);
    // The nodes are locals of the test, so the queue may link and hand back pointers to them but
    // must not delete them.
    CTree a(nullptr, 1, 0), b(nullptr, 2, 0), c(nullptr, 3, 0), d(nullptr, 4, 0), e(nullptr, 5, 0);
    queue.insert(5, &a);
    queue.insert(3, &b);
    queue.insert(5, &c);
    queue.insert(3, &d);
    // 70000 exceeds the tail's 65535, so an insert that looked for a larger priority alone would
    // run past the tail; it has to stop there in any case.
    queue.insert(70000, &e);  // above the tail sentinel: still last
    EXPECT_FALSE(queue.empty());
    std::vector<CTree*> order;
    while (!queue.empty()) order.push_back(queue.pop());
    // Priority 3 gives d before b, priority 5 gives c before a, as the later insert goes in front
    // of its equals; e with 70000 comes last.
    EXPECT_EQ(order, (std::vector<CTree*>{&d, &b, &c, &a, &e}));
    EXPECT_EQ(queue.pop(), nullptr);
    // Once drained, the sentinels are linked to each other again, so the queue can be reused.
    EXPECT_EQ(queue.head->next, queue.tail);
}

TEST(PathStack, PopsLastPushedFirstAndCounts)
{
    CStack stack;
    CTree a(nullptr, 1, 0), b(nullptr, 2, 0);
    stack.push(&a);
    stack.push(&b);
    EXPECT_EQ(stack.count, 2);
    EXPECT_EQ(stack.pop(), &b);
    EXPECT_EQ(stack.pop(), &a);
    EXPECT_EQ(stack.count, 0);
    // Popping an empty stack gives null, and the count has already come back to 0 by then.
    EXPECT_EQ(stack.pop(), nullptr);
}

// Shortest distances from one cell over free cells, -1 where unreachable.
std::vector<int> Distances(const Grid& grid, Cell from)
{
    // -1 also marks a cell as not yet visited, so no separate set is needed.
    std::vector<int> dist(grid.width * grid.height, -1);
    std::deque<Cell> open{from};
    // The start is entered without a look at its colour, since the ball being moved stands on it.
    dist[from.r * grid.width + from.c] = 0;
    while (!open.empty()) {
        const Cell p = open.front();
        // Taking cells from the front in the order they were added visits them by rising distance,
        // so the first distance written to a cell is its shortest.
        open.pop_front();
        const Cell next[4] = {{p.c, p.r - 1}, {p.c, p.r + 1}, {p.c - 1, p.r}, {p.c + 1, p.r}};
        for (const Cell& n : next) {
            if (n.c < 0 || n.r < 0 || n.c >= grid.width || n.r >= grid.height) continue;
            const int i = n.r * grid.width + n.c;
            if (grid.cells[i].color != 0 || dist[i] >= 0) continue;
            dist[i] = dist[p.r * grid.width + p.c] + 1;
            open.push_back(n);
        }
    }
    return dist;
}

TEST(PathSearch, AgreesWithBreadthFirstSearchOnRandomBoards)
{
    // A fixed seed repeats the same 400 boards in each run. Plain remainders are used because the
    // standard fixes the generator's output but not that of its distributions.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 400; ++round) {
        // Ranges from 10 to 59 percent, which mixes open boards with ones where many targets are
        // cut off.
        const int density = 10 + static_cast<int>(rng() % 50);  // percent occupied
        Grid grid(10, 10);
        for (auto& cell : grid.cells) cell.color = static_cast<int>(rng() % 100) < density ? 3 : 0;
        const Cell from{static_cast<int>(rng() % 10), static_cast<int>(rng() % 10)};
        Cell to{static_cast<int>(rng() % 10), static_cast<int>(rng() % 10)};
        grid.cells[from.r * 10 + from.c].color = 5;  // the ball being moved
        // The target is freed after the ball is set. If both are the same cell this wipes the
        // ball, and such a round is skipped.
        grid.cells[to.r * 10 + to.c].color = 0;
        if (to == from) continue;
        SCOPED_TRACE(::testing::Message() << "round " << round << " from " << from << " to " << to);

        const std::vector<int> dist = Distances(grid, from);
        const bool reachable = dist[to.r * 10 + to.c] >= 0;
        const bool found = grid.finder.Search(from.c, from.r, to.c, to.r);
        // Stops the test on a mismatch, as the checks below choose their branch by the result.
        ASSERT_EQ(found, reachable);

        const std::vector<Cell> path = grid.Path();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.front(), from);
        // Starts at the second cell because the first holds the moving ball. A distance of exactly
        // 1 rules out diagonal steps, jumps and repeated cells.
        for (size_t i = 1; i < path.size(); ++i) {
            EXPECT_EQ(std::abs(path[i].c - path[i - 1].c) + std::abs(path[i].r - path[i - 1].r), 1);
            EXPECT_EQ(grid.cells[path[i].r * 10 + path[i].c].color, 0) << "through a ball at " << path[i];
        }
        if (found) {
            EXPECT_EQ(path.back(), to);
            // A path of n cells has n - 1 steps, which must equal the reference distance.
            EXPECT_EQ(static_cast<int>(path.size()) - 1, dist[to.r * 10 + to.c]) << "not shortest";
        } else {
            // Ends on a reached cell as near the target as any reachable one.
            int best = 1000;
            for (int i = 0; i < 100; ++i) {
                // The start itself has distance 0, so best is always replaced; on this board it
                // can be 18 at most.
                if (dist[i] >= 0) best = std::min(best, std::abs(i % 10 - to.c) + std::abs(i / 10 - to.r));
            }
            const Cell end = path.back();
            EXPECT_GE(dist[end.r * 10 + end.c], 0);
            // Several reached cells may be equally near, so the remaining distance is compared and
            // not the cell itself.
            EXPECT_EQ(std::abs(end.c - to.c) + std::abs(end.r - to.r), best);
        }
    }
}

}  // namespace
