// Plays seeded games with three players — a random legal mover, a greedy
// one-move player and the hint engine — with the next-ball preview off and
// on, and prints their scores, game lengths and the engine's time per move.
//
//   hint_bench [--games N] [--threads N]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "board/hint.h"
#include "board/position.h"

namespace {

enum class Player { Random, Greedy, Engine };
// Indexed by the value of Player, so both lists must keep the same order.
const char* const kPlayerNames[] = {"random", "greedy", "engine"};

struct GameResult {
    int32_t score = 0;
    int32_t moves = 0;
};

// Both ends are cell indices, row * columns + column. A negative `from` means there is no move to
// play.
struct Move {
    int32_t from, to;
};

// Refills the caller's vector, so its storage is reused from turn to turn. The order follows the
// source cells, which a seeded random pick relies on to repeat a game.
void LegalMoves(const Position& p, std::vector<Move>& moves)
{
    moves.clear();
    for (int32_t from = 0; from < p.CellCount(); ++from) {
        for (int32_t to : ReachableTargets(p, from)) moves.push_back({from, to});
    }
}

// The longest run of one colour through a cell, in any of the four
// directions.
int LongestRun(const Position& p, int32_t index)
{
    static constexpr int kSteps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    const int32_t column = index % p.columns, row = index / p.columns;
    const int32_t color = p.cells[index].color;
    int best = 0;
    for (const auto& s : kSteps) {
        // The cell itself counts once and the walk then goes both ways from it: two matching
        // neighbours on one side and one on the other give 4. The board check comes first in the
        // loop condition, so no cell outside is read.
        int n = 1;
        for (int dir = -1; dir <= 1; dir += 2) {
            for (int32_t x = column + dir * s[0], y = row + dir * s[1]; p.OnBoard(x, y) && p.At(x, y).color == color;
                 x += dir * s[0], y += dir * s[1]) {
                ++n;
            }
        }
        best = std::max(best, n);
    }
    return best;
}

// Completes a line when it can; otherwise makes the longest run of the
// moved ball's colour; ties drawn at random.
Move GreedyMove(const Position& p, std::mt19937& random, std::vector<Move>& moves)
{
    LegalMoves(p, moves);
    if (moves.empty()) return {-1, -1};
    int best = -1;
    std::vector<Move> ties;
    for (const Move& m : moves) {
        // Each move is tried on a copy. The source cell is emptied as well, or the ball could
        // count its old place as part of its new run.
        Position after = p;
        after.cells[m.to] = after.cells[m.from];
        after.cells[m.from] = PositionCell{};
        const int run = LongestRun(after, m.to);
        // Runs of five or more share one value above any shorter run, so completing five and
        // completing seven are tied.
        const int value = run >= 5 ? 100 : run;
        if (value > best) {
            best = value;
            ties.clear();
        }
        if (value == best) ties.push_back(m);
    }
    return ties[std::uniform_int_distribution<size_t>(0, ties.size() - 1)(random)];
}

// Processor time of the calling thread alone, so the other games running in parallel do not add to
// it.
double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Plays one game to its end. The seed sets the board, the random picks and the engine, so the
// three players start from the same seed in game g. Times are appended only for the engine's
// moves.
GameResult Play(Player player, bool preview, int32_t seed, std::vector<double>& wallMs, std::vector<double>& cpuMs)
{
    Position p;
    NewBoard(p, 10, 10, seed, preview);
    std::mt19937 random(uint32_t(seed) * 2654435761u + 7u);
    // One engine serves the whole game and is not shared with other games or threads.
    HintEngine engine{uint32_t(seed)};
    std::vector<Move> moves;
    GameResult result;
    for (;;) {
        Move m{-1, -1};
        if (player == Player::Random) {
            LegalMoves(p, moves);
            if (!moves.empty()) m = moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(random)];
        } else if (player == Player::Greedy) {
            m = GreedyMove(p, random, moves);
        } else {
            // The wall interval encloses the processor one. A wall time well above the processor
            // time means the thread was waiting for a core.
            const auto wall0 = std::chrono::steady_clock::now();
            const double cpu0 = ThreadSeconds();
            const HintMove h = engine.Choose(p);
            cpuMs.push_back((ThreadSeconds() - cpu0) * 1e3);
            wallMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count());
            m = {h.from, h.to};
        }
        // With no move to play, the game ends with the score so far and the turn is not counted.
        if (m.from < 0) break;
        bool legal = false;
        const TurnReport report = PlayMove(p, m.from, m.to, preview, &legal);
        if (!legal) {
            std::fprintf(stderr, "%s played an illegal move in game %d\n", kPlayerNames[int(player)], seed);
            // An illegal move would spoil the comparison, so it stops the whole program, even from
            // a worker thread.
            std::exit(1);
        }
        ++result.moves;
        if (report.gameOver) break;
        // Removals are settled before the next move is chosen from the position; a finished game
        // skips this.
        SettleRemovals(p, preview);
    }
    result.score = p.score;
    return result;
}

// Takes a copy, so sorting leaves the caller's order alone. It picks an existing value without
// interpolating: of 1000 values, 0.5 takes sorted index 500 and 0.99 takes index 990. The cap
// keeps q = 1 inside the vector.
double Percentile(std::vector<double> v, double q)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

// The first number in the file is the one-minute load; 0 is returned when it cannot be read.
// Printed before and after the run, it shows whether other work may have disturbed the times.
double LoadAverage()
{
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    return load;
}

}  // namespace

int main(int argc, char** argv)
{
    int games = 1000;
    // hardware_concurrency may return 0 when the count is unknown, so at least one thread is used.
    int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--games") && i + 1 < argc) {
            games = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) {
            threads = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: hint_bench [--games N] [--threads N]\n");
            return 2;
        }
    }
    std::printf("%d seeded games per row, %d threads, load %.2f at start\n", games, threads, LoadAverage());
    std::printf("%-8s %-7s %10s %10s %12s %14s %14s\n", "preview", "player", "mean", "median", "moves/game",
                "ms/move p50", "ms/move p99");
    for (bool preview : {false, true}) {
        for (Player player : {Player::Random, Player::Greedy, Player::Engine}) {
            // Sized before the threads start, so each game writes its own slot without a lock.
            std::vector<GameResult> results(games);
            std::vector<double> wallMs, cpuMs;
            std::mutex timesLock;
            std::atomic<int> nextGame{0};
            std::vector<std::thread> pool;
            for (int t = 0; t < threads; ++t) {
                pool.emplace_back([&] {
                    std::vector<double> wall, cpu;
                    // The atomic counter hands each game to one thread, and a thread stops when
                    // its number reaches `games`. Seeds run from 1 to `games` and depend on the
                    // game number, so the split between threads does not change which games are
                    // played.
                    for (int g; (g = nextGame++) < games;) results[g] = Play(player, preview, g + 1, wall, cpu);
                    // Times gather in local vectors and are merged once per thread, which keeps
                    // the lock out of the timed moves.
                    std::lock_guard<std::mutex> hold(timesLock);
                    wallMs.insert(wallMs.end(), wall.begin(), wall.end());
                    cpuMs.insert(cpuMs.end(), cpu.begin(), cpu.end());
                });
            }
            // Results and merged times are read only after all workers have ended.
            for (std::thread& t : pool) t.join();
            std::vector<double> scores;
            double sum = 0, moves = 0;
            for (const GameResult& r : results) {
                scores.push_back(r.score);
                sum += r.score;
                moves += r.moves;
            }
            std::printf("%-8s %-7s %10.1f %10.0f %12.1f", preview ? "on" : "off", kPlayerNames[int(player)],
                        sum / games, Percentile(scores, 0.5), moves / games);
            if (player == Player::Engine) {
                std::printf(" %7.2f cpu %5.2f wall %6.2f cpu %6.2f wall", Percentile(cpuMs, 0.5),
                            Percentile(wallMs, 0.5), Percentile(cpuMs, 0.99), Percentile(wallMs, 0.99));
            }
            std::printf("\n");
            // Shows each finished row at once, even when the output goes to a pipe or file.
            std::fflush(stdout);
        }
    }
    std::printf("load %.2f at the end\n", LoadAverage());
    return 0;
}
