// A soak of the rules: thousands of seeded random games played through the
// game screen's own frame update, as the mouse would play them, with the
// rules' invariants checked after every frame and every turn:
//
// - balls are conserved: a ball leaves a cell only when it starts to fly or
//   its removal ends, and enters one only by landing or by being placed as a
//   new ball (at most three at a time, after a landing that cleared nothing
//   or once the board was left empty);
// - the score grows by exactly 2 * n * n for every line of n >= 5 that the
//   ball just placed completes;
// - no flight passes through a ball;
// - the game ends exactly when the balls placed filled the last free cells
//   without completing a line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/board_fixture.h"
#include "board/clock.h"
#include "board/game_phase.h"
#include "board/position.h"
#include "screens/game_screen.h"
#include "toolkit/app.h"
#include "toolkit/input_state.h"

namespace {

constexpr int kGames = 2000;
// Frame time: the flight moves 30 pixels a frame, less than a cell, so every
// cell it crosses is seen.
constexpr float kDt = 0.03f;
constexpr int kColumns = 10, kRows = 10, kCells = kColumns * kRows;

struct Cell {
    int color;
    BallState state;
};

// Fixed-size, so that a million frames allocate nothing for it.
using Cells = std::array<Cell, kCells>;

Cells Snapshot()
{
    Cells cells{};
    for (int i = 0; i < kCells; ++i) cells[i] = {board.cells[i].color, board.cells[i].state};
    return cells;
}

bool InFlight() { return board.movingBall.animation != nullptr || !board.waypoints.empty(); }

// 2 n n for every line of n >= 5 of the colour at `index` through it.
int LineScore(const std::vector<int>& colors, int index)
{
    const int c = colors[index];
    const int column = index % kColumns, row = index / kColumns;
    static const int axes[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    int score = 0;
    for (const auto& axis : axes) {
        int n = 1;
        for (int sign : {1, -1}) {
            int x = column + sign * axis[0], y = row + sign * axis[1];
            while (x >= 0 && x < kColumns && y >= 0 && y < kRows && colors[y * kColumns + x] == c) {
                ++n;
                x += sign * axis[0];
                y += sign * axis[1];
            }
        }
        if (n >= 5) score += 2 * n * n;
    }
    return score;
}

// Whether placing `placed` (cells that just got a ball) in some order scores
// `delta`: each ball scores the lines through it when it is placed.
bool ScoreMatches(const Cells& after, std::vector<int> placed, int delta, bool& anyLine)
{
    std::sort(placed.begin(), placed.end());
    anyLine = false;
    do {
        std::vector<int> colors;
        for (const Cell& c : after) colors.push_back(c.color);
        for (int i : placed) colors[i] = 0;
        int total = 0;
        bool line = false;
        for (int i : placed) {
            colors[i] = after[i].color;
            const int s = LineScore(colors, i);
            total += s;
            line = line || s > 0;
        }
        if (total == delta) {
            anyLine = line;
            return true;
        }
    } while (std::next_permutation(placed.begin(), placed.end()));
    return false;
}

int CellUnder(float x, float y)
{
    const int column = PointToColumn(x), row = PointToRow(y);
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return -1;
    return row * kColumns + column;
}

// The same game, but for the highlight the mouse leaves on the screen's
// balls.
bool SameGame(const Position& alone, const Position& screen)
{
    if (alone.score != screen.score || alone.random != screen.random || alone.nextCount != screen.nextCount ||
        alone.inFlight != screen.inFlight || alone.cells.size() != screen.cells.size())
        return false;
    auto rest = [](BallState s) { return s == BallState::Hit ? BallState::Normal : s; };
    for (std::size_t i = 0; i < alone.cells.size(); ++i) {
        if (alone.cells[i].color != screen.cells[i].color) return false;
        if (rest(alone.cells[i].state) != rest(screen.cells[i].state)) return false;
    }
    return true;
}

struct Totals {
    long games = 0, turns = 0, frames = 0, lines = 0, gameOvers = 0;
    long long points = 0;
};

class RulesSoak : public BoardFixture {
protected:
    void TearDown() override
    {
        std::memset(&inputState, 0, sizeof inputState);
        gamePhase = GamePhase::Idle;
        ResetGameClock();
        BoardFixture::TearDown();
    }

    // One frame through the game screen; the left button held or not.
    void Frame(int target, bool down)
    {
        std::memcpy(inputState.prevKeys, inputState.keys, sizeof inputState.keys);
        inputState.keys[HGEK_LBUTTON] = down;
        if (target >= 0) {
            inputState.mouseX = CellCenterX(target % kColumns);
            inputState.mouseY = CellCenterY(target / kColumns);
        }
        const Cells before = Snapshot();
        const bool flyingBefore = InFlight();
        const int scoreBefore = board.score;
        const GamePhase phaseBefore = gamePhase;
        Heard(UpdateGameScreen(kDt));
        ++totals.frames;
        CheckFrame(before, flyingBefore, scoreBefore, phaseBefore);
    }

    void CheckFrame(const Cells& before, bool flyingBefore, int scoreBefore, GamePhase phaseBefore)
    {
        const Cells after = Snapshot();
        const bool flyingAfter = InFlight();
        const bool started = !flyingBefore && flyingAfter;
        const bool landed = flyingBefore && !flyingAfter;
        std::vector<int> emptied, filled;
        for (int i = 0; i < kCells; ++i) {
            ASSERT_TRUE(before[i].color == 0 || after[i].color == 0 || before[i].color == after[i].color)
                << Where() << "a ball changed colour in cell " << i;
            if (before[i].color && !after[i].color) emptied.push_back(i);
            if (!before[i].color && after[i].color) filled.push_back(i);
        }
        // Leaving a cell: the flight's start, or the end of a removal.
        int starts = 0;
        for (int i : emptied) {
            if (before[i].state == BallState::Remove) continue;
            ++starts;
            ASSERT_TRUE(started) << Where() << "a ball left cell " << i << " without flying or vanishing";
            ASSERT_EQ(before[i].color, board.movingBall.color) << Where();
            ASSERT_EQ(before[i].state, BallState::Select) << Where() << "a ball flew without being selected";
        }
        ASSERT_EQ(starts, started ? 1 : 0) << Where();
        if (started) CheckPath();
        if (flyingAfter) {
            const int under = CellUnder(board.movingBall.x, board.movingBall.y);
            ASSERT_GE(under, 0) << Where() << "the flight left the board";
            ASSERT_EQ(after[under].color, 0) << Where() << "the flight passes through the ball in cell " << under;
        }

        // Entering a cell: the landing, then new balls.
        int target = -1;
        if (landed) {
            target = CellUnder(board.movingBall.x, board.movingBall.y);
            ASSERT_NE(std::find(filled.begin(), filled.end(), target), filled.end())
                << Where() << "the ball did not land where its flight ended";
            ++totals.turns;
        }
        std::vector<int> spawned;
        for (int i : filled)
            if (i != target) spawned.push_back(i);
        ASSERT_LE(spawned.size(), 3u) << Where();

        const int delta = board.score - scoreBefore;
        ASSERT_GE(delta, 0) << Where();
        if (landed) {
            // The landing's own lines, before any new ball was placed.
            std::vector<int> colors;
            for (const Cell& c : after) colors.push_back(c.color);
            for (int i : spawned) colors[i] = 0;
            const int landingScore = LineScore(colors, target);
            if (landingScore > 0) {
                // A landing that clears places nothing new.
                ASSERT_TRUE(spawned.empty()) << Where() << "new balls after a landing that cleared a line";
                ASSERT_EQ(delta, landingScore) << Where();
                ++totals.lines;
            } else {
                // No line: up to three new balls, as many as there were free
                // cells for, each scoring its own lines.
                int freeAfterLanding = int(spawned.size());
                for (const Cell& c : after) freeAfterLanding += c.color == 0;
                ASSERT_EQ(int(spawned.size()), std::min(3, freeAfterLanding)) << Where();
                bool anyLine = false;
                ASSERT_TRUE(ScoreMatches(after, spawned, delta, anyLine))
                    << Where() << "score grew by " << delta << " for new balls that made other lines";
                totals.lines += anyLine;
                const bool over = freeAfterLanding <= 3 && !anyLine;
                ASSERT_EQ(gamePhase == GamePhase::GameOver, over)
                    << Where() << "free " << freeAfterLanding << ", lines " << anyLine;
            }
        } else if (!spawned.empty()) {
            // A board left empty by a removal is refilled like after a move.
            for (const Cell& c : before) ASSERT_TRUE(c.color == 0 || c.state == BallState::Remove) << Where();
            ASSERT_EQ(spawned.size(), 3u) << Where();
            bool anyLine = false;
            ASSERT_TRUE(ScoreMatches(after, spawned, delta, anyLine)) << Where();
        } else {
            ASSERT_EQ(delta, 0) << Where() << "points without a ball placed";
        }
        // The game ends only at a placement, never otherwise.
        if (phaseBefore != GamePhase::GameOver && gamePhase == GamePhase::GameOver) {
            ASSERT_TRUE(landed) << Where() << "the game ended without a move";
            for (const Cell& c : after) ASSERT_NE(c.color, 0) << Where() << "the game ended with free cells";
        }
    }

    // The flight's waypoints run along straight rows and columns of free
    // cells from where the ball was to an empty target.
    void CheckPath()
    {
        int x = CellUnder(board.movingBall.x, board.movingBall.y);
        ASSERT_GE(x, 0) << Where();
        for (const Waypoint& w : board.waypoints) {
            const int to = CellUnder(w.x, w.y);
            ASSERT_GE(to, 0) << Where();
            const int dc = (to % kColumns > x % kColumns) - (to % kColumns < x % kColumns);
            const int dr = (to / kColumns > x / kColumns) - (to / kColumns < x / kColumns);
            ASSERT_TRUE(dc == 0 || dr == 0) << Where() << "a diagonal step";
            while (x != to) {
                x += dr * kColumns + dc;
                ASSERT_EQ(board.cells[x].color, 0) << Where() << "the path crosses the ball in cell " << x;
            }
        }
    }

    // Cells reachable from `from` along free cells, in search order.
    static std::vector<int> Reachable(int from)
    {
        std::vector<bool> seen(kCells, false);
        std::deque<int> queue{from};
        std::vector<int> found;
        seen[from] = true;
        while (!queue.empty()) {
            const int i = queue.front();
            queue.pop_front();
            const int c = i % kColumns, r = i / kColumns;
            const int next[4][2] = {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[0] >= kColumns || n[1] < 0 || n[1] >= kRows) continue;
                const int j = n[1] * kColumns + n[0];
                if (seen[j] || board.cells[j].color) continue;
                seen[j] = true;
                found.push_back(j);
                queue.push_back(j);
            }
        }
        return found;
    }

    // A move whose landing completes a line, if there is one: random play
    // alone rarely scores.
    static bool ScoringMove(std::mt19937& random, int& ball, int& target)
    {
        std::vector<int> colors;
        for (const BoardCell& c : board.cells) colors.push_back(c.color);
        // Regions of free cells: a ball reaches the regions beside it.
        std::vector<int> region(kCells, -1);
        int regions = 0;
        for (int i = 0; i < kCells; ++i) {
            if (colors[i] || region[i] >= 0) continue;
            region[i] = regions;
            for (int j : Reachable(i)) region[j] = regions;
            ++regions;
        }
        auto touches = [&](int from, int r) {
            const int c = from % kColumns, row = from / kColumns;
            const int next[4][2] = {{c + 1, row}, {c - 1, row}, {c, row + 1}, {c, row - 1}};
            for (const auto& n : next)
                if (n[0] >= 0 && n[0] < kColumns && n[1] >= 0 && n[1] < kRows && region[n[1] * kColumns + n[0]] == r)
                    return true;
            return false;
        };
        std::vector<std::pair<int, int>> moves;
        for (int to = 0; to < kCells; ++to) {
            if (colors[to]) continue;
            for (int color = 1; color <= kBallColors; ++color) {
                colors[to] = color;
                const bool line = LineScore(colors, to) > 0;
                colors[to] = 0;
                if (!line) continue;
                for (int from = 0; from < kCells; ++from) {
                    if (colors[from] != color || !touches(from, region[to])) continue;
                    // Taking the ball away must not break the line it makes.
                    colors[from] = 0;
                    colors[to] = color;
                    if (LineScore(colors, to) > 0) moves.emplace_back(from, to);
                    colors[to] = 0;
                    colors[from] = color;
                }
            }
        }
        if (moves.empty()) return false;
        std::tie(ball, target) = moves[random() % moves.size()];
        return true;
    }

    // Frames until nothing moves or vanishes and the game takes clicks.
    void Settle()
    {
        for (int guard = 0; guard < 1000; ++guard) {
            const bool busy = InFlight() || std::any_of(board.cells.begin(), board.cells.end(), [](const BoardCell& c) {
                                  return c.color != 0 && c.state == BallState::Remove;
                              });
            if (!busy || gamePhase == GamePhase::GameOver) return;
            Frame(-1, false);
            if (HasFatalFailure()) return;
        }
        FAIL() << Where() << "the board never settled: phase " << int(gamePhase) << ", flight " << board.movingBall.x
               << "," << board.movingBall.y << " waypoints " << board.waypoints.size();
    }

    void Click(int cell)
    {
        Frame(cell, true);
        if (HasFatalFailure()) return;
        Frame(cell, false);
    }

    void PlayGame(unsigned seed)
    {
        setenv("TAVORINE_SEED", std::to_string(seed).c_str(), 1);
        game = seed;
        gamePhase = GamePhase::Idle;
        std::memset(&inputState, 0, sizeof inputState);
        CreateBoard(kColumns, kRows);
        SetBoardScore(0);
        ResetGameClock();
        // The same game on a position alone, move for move.
        Position shadow = board.position;
        std::mt19937 random(seed);
        for (int turn = 0; turn < 500 && gamePhase != GamePhase::GameOver; ++turn) {
            std::vector<int> balls;
            for (int i = 0; i < kCells; ++i)
                if (board.cells[i].color) balls.push_back(i);
            ASSERT_FALSE(balls.empty()) << Where();
            int ball = balls[random() % balls.size()];
            int target = -1;
            // Mostly a move that scores when there is one, else any move;
            // now and then a cell the ball cannot reach: nothing may move.
            const bool scoring = random() % 4 != 0 && ScoringMove(random, ball, target);
            const std::vector<int> reachable = Reachable(ball);
            if (scoring) {
            } else if (!reachable.empty() && random() % 8 != 0) {
                target = reachable[random() % reachable.size()];
            } else {
                std::vector<int> empty;
                for (int i = 0; i < kCells; ++i)
                    if (!board.cells[i].color && std::find(reachable.begin(), reachable.end(), i) == reachable.end())
                        empty.push_back(i);
                if (empty.empty()) continue;
                target = empty[random() % empty.size()];
            }
            Click(ball);
            if (HasFatalFailure()) return;
            ASSERT_EQ(board.cells[ball].state, BallState::Select) << Where();
            const int ballsBefore = int(balls.size());
            Click(target);
            if (HasFatalFailure()) return;
            if (std::find(reachable.begin(), reachable.end(), target) == reachable.end()) {
                ASSERT_FALSE(InFlight()) << Where() << "a ball flew to a cell it cannot reach";
                int now = 0;
                for (const BoardCell& c : board.cells) now += c.color != 0;
                ASSERT_EQ(now, ballsBefore) << Where();
            }
            Settle();
            if (HasFatalFailure()) return;
            ::Click(shadow, ball % kColumns, ball / kColumns);
            ::Click(shadow, target % kColumns, target / kColumns);
            for (int step = 0; shadow.inFlight && step < kCells; ++step) AdvanceFlight(shadow, showNextBalls);
            SettleRemovals(shadow, showNextBalls);
            ASSERT_TRUE(SameGame(shadow, board.position))
                << Where() << "the position alone played turn " << turn << " differently";
        }
        ASSERT_EQ(gamePhase, GamePhase::GameOver) << Where() << "the game did not end in 500 turns";
        ++totals.games;
        ++totals.gameOvers;
        totals.points += board.score;
    }

    std::string Where() const { return "game " + std::to_string(game) + ": "; }

    unsigned game = 0;
    Totals totals;
};

TEST_F(RulesSoak, ThousandsOfSeededGamesKeepTheRules)
{
    const auto start = std::chrono::steady_clock::now();
    for (unsigned seed = 1; seed <= unsigned(kGames); ++seed) {
        PlayGame(seed);
        if (HasFatalFailure()) return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(totals.games, kGames);
    // Lines are cleared in every game, by the landing and by new balls; a
    // soak that never cleared one would not test the scoring.
    EXPECT_GT(totals.lines, kGames / 4);
    std::printf("soak: %ld games, %ld turns, %ld frames, %ld lines, %lld points in %.1f s\n", totals.games,
                totals.turns, totals.frames, totals.lines, totals.points, seconds);
    RecordProperty("games", int(totals.games));
    RecordProperty("turns", int(totals.turns));
}

// The rules on positions alone, no engine and no screen: thousands of
// seeded games of whole moves, each checked against what a move may do.
TEST(PositionSoak, ThousandsOfGamesOnPositionsAlone)
{
    ASSERT_EQ(hge, nullptr) << "no engine for this one";
    long games = 0, moves = 0, lines = 0;
    for (int seed = 1; seed <= 2000; ++seed) {
        const bool showNext = seed % 3 == 0;
        Position p;
        NewBoard(p, kColumns, kRows, seed, showNext);
        std::mt19937 choose(static_cast<uint32_t>(seed));
        bool over = false;
        for (int turn = 0; turn < 1000 && !over; ++turn) {
            std::vector<std::pair<int32_t, int32_t>> legal;
            for (int32_t from = 0; from < p.CellCount(); ++from)
                for (int32_t to : ReachableTargets(p, from)) legal.emplace_back(from, to);
            ASSERT_FALSE(legal.empty()) << "seed " << seed << ": no move, yet the game is not over";
            // Random moves alone seldom clear a line: tried on copies, a few
            // are looked at for one that does.
            auto [from, to] = legal[choose() % legal.size()];
            for (int tries = 0; tries < 5; ++tries) {
                const auto& m = legal[choose() % legal.size()];
                Position trial = p;
                if (PlayMove(trial, m.first, m.second, showNext).ballsRemoved > 0) {
                    std::tie(from, to) = m;
                    break;
                }
            }
            const Position before = p;
            int ballsBefore = 0, freeBefore = 0;
            for (const PositionCell& c : p.cells) (c.color ? ballsBefore : freeBefore) += 1;
            bool ok = false;
            const TurnReport r = PlayMove(p, from, to, showNext, &ok);
            ASSERT_TRUE(ok) << "seed " << seed;
            ++moves;
            ASSERT_EQ(p.score - before.score, r.points) << "seed " << seed;
            int points = 0;
            for (int32_t i = 0; i < r.lineCount; ++i) points += r.lines[i].points;
            ASSERT_EQ(points, r.points) << "seed " << seed;
            const bool landingLine = r.ballsRemoved > 0 && r.placedCount == 0;
            // A landing that clears places nothing; otherwise min(3, free)
            // new balls, and the game ends when they filled the board.
            if (!landingLine) {
                ASSERT_EQ(r.placedCount, std::min(3, freeBefore)) << "seed " << seed;
            }
            int ballsAfter = 0;
            for (const PositionCell& c : p.cells) ballsAfter += c.color != 0;
            ASSERT_EQ(ballsAfter, ballsBefore + r.placedCount) << "seed " << seed << ": balls stay until they vanish";
            over = r.gameOver;
            if (over) {
                ASSERT_LE(freeBefore, 3) << "seed " << seed;
                ASSERT_EQ(r.ballsRemoved, 0) << "seed " << seed;
            }
            lines += r.lineCount;
            SettleRemovals(p, showNext);
        }
        ASSERT_TRUE(over) << "seed " << seed << " did not end";
        ++games;
    }
    EXPECT_EQ(games, 2000);
    EXPECT_GT(lines, games / 8) << "a soak that never cleared a line would not test the scoring";
    std::printf("position soak: %ld games, %ld moves, %ld lines\n", games, moves, lines);
}

}  // namespace
