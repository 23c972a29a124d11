/*
 * Plays the rules of the ball game on a Position: picking a ball, sending it along a path,
 * clearing lines, adding new balls and scoring, with sounds and events handed back in a
 * TurnReport. A click selects a ball or starts a flight; AdvanceFlight steps it to its last turn,
 * where Land puts the ball down and either lines are cleared or SpawnBalls runs. Cleared balls are
 * only marked, and keep their colour until FinishRemoval or SettleRemovals empties their cells.
 * Cells and colours are drawn from the position's own generator, so the order of draws is part of
 * the result.
 */
#include "board/position.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <random>
#include <utility>

#include "board/board.h"
#include "board/find_path.h"

// ---------------------------------------------------------------- random numbers

namespace {
constexpr int kShift = 397;
// A twist joins the top bit of one word to the low 31 bits of the next. The low bits of word 0
// therefore never feed the next state, which is why the all-zero checks below look at its top bit
// alone.
constexpr uint32_t kUpper = 0x80000000u;
constexpr uint32_t kLower = 0x7FFFFFFFu;
}  // namespace

void GameRandom::Seed(uint32_t seed)
{
    words_[0] = seed;
    for (int i = 1; i < kWords; ++i) words_[i] = 1812433253u * (words_[i - 1] ^ (words_[i - 1] >> 30)) + uint32_t(i);
    // An index at the end means every word is used up, so the first Next() twists before it hands
    // anything out.
    index_ = kWords;
}

void GameRandom::SeedUnpredictably()
{
    std::random_device device;
    const auto ticks = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    // The clock is mixed in because the standard lets random_device repeat the same values on
    // every run. seed_seq takes 32-bit values, so the ticks go in as two halves.
    std::seed_seq seq{device(), device(), uint32_t(ticks), uint32_t(ticks >> 32)};
    seq.generate(words_, words_ + kWords);
    // An all-zero state would give only zeros.
    bool zero = (words_[0] & kUpper) == 0;
    for (int i = 1; zero && i < kWords; ++i) zero = words_[i] == 0;
    if (zero) words_[0] = kUpper;
    index_ = kWords;
}

// Renews the words in place, in ascending order. Later steps read words already renewed in this
// same pass, through the wrap-around, so neither the order nor the in-place update can change
// without changing the sequence.
void GameRandom::Twist()
{
    for (int i = 0; i < kWords; ++i) {
        const uint32_t y = (words_[i] & kUpper) | (words_[(i + 1) % kWords] & kLower);
        words_[i] = words_[(i + kShift) % kWords] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    }
    index_ = 0;
}

uint32_t GameRandom::Next()
{
    if (index_ >= kWords) Twist();
    // The stored word stays as it is; the shifts and masks below only scramble the copy that is
    // returned.
    uint32_t y = words_[index_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

// A whole number from min to max, both included, in either order. At least one word is drawn even
// when min equals max, so a call with a single possible result still moves the sequence on.
int GameRandom::Int(int min, int max)
{
    if (min > max) std::swap(min, max);
    // Widened to 64 bits because the full int range has 2^32 values, one more than 32 bits can
    // hold. That span needs no reduction, and a raw draw serves as it is.
    const uint64_t span = uint64_t(int64_t(max) - int64_t(min)) + 1;
    uint32_t draw;
    if (span > 0xFFFFFFFFull) {
        draw = Next();
    } else {
        // Reject the top slice that would favour small results.
        const uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
        // For a span of 7, 2^32 % 7 is 4, so limit is 4294967292 and the four largest draws are
        // thrown away. What is left divides evenly among the seven results. One call may thus use
        // up several words.
        do draw = Next();
        while (draw >= limit);
        draw = uint32_t(draw % span);
    }
    return int(int64_t(min) + int64_t(draw));
}

GameRandom::StateBytes GameRandom::State() const
{
    StateBytes out{};
    auto put = [&out](std::size_t at, uint32_t value) {
        // Lowest byte first whatever the machine's byte order, so a saved state reads back the
        // same elsewhere. The index follows the last word.
        for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(value >> (8 * i));
    };
    for (int i = 0; i < kWords; ++i) put(4 * std::size_t(i), words_[i]);
    put(4 * std::size_t(kWords), index_);
    return out;
}

// Checks everything before it writes anything: on false the generator is just as it was.
bool GameRandom::Restore(const uint8_t* bytes, std::size_t size)
{
    if (!bytes || size != kStateBytes) return false;
    auto get = [bytes](std::size_t at) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= uint32_t(bytes[at + i]) << (8 * i);
        return value;
    };
    const uint32_t index = get(4 * std::size_t(kWords));
    // An index equal to kWords is valid and means that a twist is due; beyond that, Next() could
    // never have left it.
    if (index > uint32_t(kWords)) return false;
    // The twister never reaches an all-zero state; from one it would draw
    // nothing but zeros.
    bool zero = (get(0) & kUpper) == 0;
    for (int i = 1; zero && i < kWords; ++i) zero = get(4 * std::size_t(i)) == 0;
    if (zero) return false;
    for (int i = 0; i < kWords; ++i) words_[i] = get(4 * std::size_t(i));
    index_ = index;
    return true;
}

// Compares the stored form, not the numbers to come: a state about to twist and the same state
// just twisted draw alike, yet count as different.
bool GameRandom::operator==(const GameRandom& other) const
{
    if (index_ != other.index_) return false;
    for (int i = 0; i < kWords; ++i)
        if (words_[i] != other.words_[i]) return false;
    return true;
}

// ---------------------------------------------------------------- reports

TurnReport& TurnReport::operator+=(const TurnReport& later)
{
    for (int32_t i = 0; i < later.soundCount; ++i) addSound(later.sounds[i]);
    for (int32_t i = 0; i < later.lineCount; ++i) addLine(later.lines[i]);
    for (int32_t i = 0; i < later.placedCount; ++i) addPlaced(later.placed[i]);
    gameOver = gameOver || later.gameOver;
    ballsRemoved += later.ballsRemoved;
    points += later.points;
    // A negative index means nothing to report, so a later step that selected nothing does not
    // wipe out an earlier selection.
    if (later.selected >= 0) selected = later.selected;
    if (later.unreachable >= 0) unreachable = later.unreachable;
    flightStarted = flightStarted || later.flightStarted;
    turnEnded = turnEnded || later.turnEnded;
    return *this;
}

bool Position::operator==(const Position& o) const
{
    if (columns != o.columns || rows != o.rows || cells != o.cells || score != o.score || selected != o.selected ||
        inFlight != o.inFlight || nextCount != o.nextCount || random != o.random)
        return false;
    // Outside a flight the Flight is left over from before and has no bearing on play, so it is
    // not compared. Likewise only the first nextCount preview colours count.
    if (inFlight && !(flight == o.flight)) return false;
    for (int i = 0; i < nextCount && i < kNewBallsPerTurn; ++i)
        if (nextColors[i] != o.nextColors[i]) return false;
    return true;
}

// ---------------------------------------------------------------- building

namespace {

constexpr int kShortestLine = 5;

// The free cells of a position in ascending order, on the stack for a board
// of up to kInline cells (the game's is 100) and on the heap beyond.
class FreeCells {
public:
    explicit FreeCells(const Position& p)
    {
        const std::size_t count = p.cells.size();
        if (count > kInline) {
            // Room for every cell, so the fill below cannot run past the end even on an empty
            // board.
            heap_.resize(count);
            data_ = heap_.data();
        }
        for (std::size_t i = 0; i < count; ++i)
            if (p.cells[i].color == 0) data_[size_++] = static_cast<int32_t>(i);
    }
    // data_ may point into this object's own inline_, and a copied pointer would still refer to
    // the other object's array.
    FreeCells(const FreeCells&) = delete;
    FreeCells& operator=(const FreeCells&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int32_t operator[](std::size_t i) const { return data_[i]; }
    // Keeps the order of the others.
    void erase(std::size_t i)
    {
        // The ranges overlap, which std::copy allows here because it writes ahead of what it
        // reads. With free cells 2, 5, 9, erase(1) leaves 2, 9: the same list a fresh scan of the
        // board would give, so later draws pick the same cells.
        std::copy(data_ + i + 1, data_ + size_, data_ + i);
        --size_;
    }

private:
    static constexpr std::size_t kInline = 256;
    int32_t inline_[kInline];
    std::vector<int32_t> heap_;
    int32_t* data_ = inline_;
    std::size_t size_ = 0;
};

// Here k is a place in the free list, not a cell index, and must be below its size. The cell is
// read before the erase, which moves another one into place k, and the list stays in step with the
// board.
int32_t PlaceAt(Position& p, FreeCells& freeCells, int k, int32_t color, TurnReport& report)
{
    const int32_t index = freeCells[k];
    PositionCell& cell = p.cells[index];
    cell.color = color;
    cell.state = BallState::Normal;
    freeCells.erase(k);
    report.addPlaced(index);
    return index;
}

// Index drawn before colour.
int32_t PlaceRandomBall(Position& p, FreeCells& freeCells, TurnReport& report)
{
    // The list must not be empty: Int would turn the range 0 to -1 around and could return -1.
    // NewBoard tests for this, and SpawnBalls places no more balls than there are free cells.
    const int k = p.random.Int(0, static_cast<int>(freeCells.size()) - 1);
    const int32_t color = p.random.Int(1, kBallColors);
    return PlaceAt(p, freeCells, k, color, report);
}

// The colour already known: only the cell is drawn.
int32_t PlaceBall(Position& p, FreeCells& freeCells, int32_t color, TurnReport& report)
{
    const int k = p.random.Int(0, static_cast<int>(freeCells.size()) - 1);
    return PlaceAt(p, freeCells, k, color, report);
}

// A ball marked Remove still has its colour but is on its way out, so colour alone does not make
// it movable.
bool Movable(const PositionCell& cell)
{
    return cell.color != 0 &&
           (cell.state == BallState::Normal || cell.state == BallState::Hit || cell.state == BallState::Select);
}

}  // namespace

// Empties the board and drops the selection, flight and preview. The score and the generator are
// left alone. Negative sizes give a board without cells.
void ClearPosition(Position& position, int32_t columns, int32_t rows)
{
    if (columns < 0) columns = 0;
    if (rows < 0) rows = 0;
    position.columns = columns;
    position.rows = rows;
    position.cells.assign(static_cast<std::size_t>(columns) * rows, PositionCell{});
    position.selected = -1;
    position.inFlight = false;
    position.flight.Clear();
    // A flight turns at most once a cell: room for any, made now.
    position.flight.turns.reserve(position.cells.size());
    position.nextCount = 0;
}

TurnReport NewBoard(Position& position, int32_t columns, int32_t rows, int32_t seed, bool showNext)
{
    ClearPosition(position, columns, rows);
    // Seed 0 asks for a different game each time; any other value gives the same opening again.
    // Seeding must come before the first ball is drawn.
    if (seed == 0) {
        position.random.SeedUnpredictably();
    } else {
        position.random.Seed(static_cast<uint32_t>(seed));
    }
    FreeCells freeCells(position);  // all of them: the board was just cleared
    TurnReport report;
    for (int i = 0; i < kNewBallsPerTurn && !freeCells.empty(); ++i) PlaceRandomBall(position, freeCells, report);
    DrawNextColors(position, showNext);
    return report;
}

// Does nothing while a preview is still waiting, so calling it twice neither changes the colours
// shown nor uses up random numbers.
void DrawNextColors(Position& position, bool showNext)
{
    if (!showNext || position.nextCount > 0) return;
    for (int32_t& color : position.nextColors) color = position.random.Int(1, kBallColors);
    position.nextCount = kNewBallsPerTurn;
}

// Balls marked Remove still have a colour, so the board counts as empty only once they have been
// taken off.
bool IsBoardEmpty(const Position& position)
{
    for (const PositionCell& cell : position.cells)
        if (cell.color != 0) return false;
    return true;
}

// ---------------------------------------------------------------- a click

TurnReport SelectBall(Position& position, int32_t index)
{
    TurnReport report;
    if (index < 0 || index >= position.CellCount()) return report;
    PositionCell& cell = position.cells[index];
    // Added ahead of the state test: a click on a ball that is already selected, or marked for
    // removal, sounds but changes nothing.
    report.addSound(RuleSound::Select);
    if (cell.state != BallState::Normal && cell.state != BallState::Hit) return report;
    // The old ball goes back to Normal only if it is still in Select; otherwise a Remove mark on
    // it would be lost.
    if (position.selected >= 0 && position.cells[position.selected].state == BallState::Select)
        position.cells[position.selected].state = BallState::Normal;
    position.selected = index;
    cell.state = BallState::Select;
    report.selected = index;
    return report;
}

namespace {
const CFindPath* SearchPath(const Position& position, int32_t from, int32_t to);
template <typename CellAt>
void FillTurns(int32_t columns, std::size_t length, CellAt cellAt, std::vector<int32_t>& turns);
}  // namespace

TurnReport SendSelected(Position& position, int32_t index)
{
    TurnReport report;
    if (position.selected < 0 || index < 0 || index >= position.CellCount()) return report;
    PositionCell& from = position.cells[position.selected];
    // A selection that no longer holds a selected ball has nothing to send.
    if (from.color == 0 || from.state != BallState::Select) {
        position.selected = -1;
        return report;
    }
    const CFindPath* found = SearchPath(position, position.selected, index);
    // The ball stays selected when there is no way through, so the player can try another target
    // at once.
    if (!found) {
        report.addSound(RuleSound::CannotMove);
        report.unreachable = index;
        return report;
    }
    if (found->pathLength < 2) return report;

    Flight& flight = position.flight;
    flight.color = from.color;
    flight.state = BallState::Normal;
    // Into the flight's own list: it keeps its room from flight to flight.
    const int32_t w = position.columns;
    const PathStep* steps = found->path;
    // The path belongs to this thread's search and lasts only until its next one, so it is turned
    // into the flight's own list here.
    FillTurns(
        w, static_cast<std::size_t>(found->pathLength),
        [steps, w](std::size_t i) { return steps[i].row * w + steps[i].column; }, flight.turns);
    flight.reached = 0;
    flight.from = position.selected;
    position.inFlight = true;
    // From here until Land the ball exists only in the flight. Its colour and starting cell were
    // copied above, because both are wiped here.
    from.color = 0;
    from.state = BallState::Normal;
    position.selected = -1;
    report.flightStarted = true;
    report.addSound(RuleSound::Move);
    return report;
}

TurnReport Click(Position& position, int32_t column, int32_t row)
{
    if (!position.OnBoard(column, row)) return {};
    const int32_t index = position.Index(column, row);
    if (position.cells[index].color != 0) return SelectBall(position, index);
    return SendSelected(position, index);
}

namespace {

// This thread's path search, sized for the board: kept so that a search
// allocates nothing once it has run on a board of that size.
struct PathSearch {
    std::vector<BoardCell> cells;
    CFindPath finder;
};

// One search per thread, so the hint's thread and the game's never share cells or a path.
PathSearch& ThreadPathSearch(int32_t columns, int32_t rows)
{
    thread_local PathSearch search;
    const auto count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    if (search.cells.size() != count) {
        search.cells.resize(count);
        // The finder is given the address of the cells, and a resize may move them, so it must be
        // told again.
        search.finder.SetCells(search.cells.data());
    }
    // Checked apart from the count: going from 10 by 10 to 5 by 20 keeps 100 cells but changes the
    // shape.
    if (search.finder.width != columns || search.finder.height != rows) search.finder.SetSize(columns, rows);
    return search;
}

// The board's own search, so that of several shortest paths the ball takes
// the one it always took; null when the ball at `from` cannot reach `to`.
const CFindPath* SearchPath(const Position& position, int32_t from, int32_t to)
{
    const int32_t count = position.CellCount();
    if (from < 0 || from >= count || to < 0 || to >= count || position.columns <= 0) return nullptr;
    PathSearch& search = ThreadPathSearch(position.columns, position.rows);
    for (int32_t i = 0; i < count; ++i) search.cells[i].color = position.cells[i].color;
    const int32_t w = position.columns;
    return search.finder.Search(from % w, from / w, to % w, to / w) ? &search.finder : nullptr;
}

// The turns of a path of `length` cells, cellAt(i) its i-th cell index.
template <typename CellAt>
void FillTurns(int32_t columns, std::size_t length, CellAt cellAt, std::vector<int32_t>& turns)
{
    turns.clear();
    if (length < 2 || columns <= 0) return;
    const int32_t w = columns;
    auto column = [w](int32_t index) { return index % w; };
    auto row = [w](int32_t index) { return index / w; };
    bool horizontal = column(cellAt(1)) != column(cellAt(0));
    turns.push_back(cellAt(1));
    for (std::size_t i = 2; i < length; ++i) {
        const bool sameRow = row(cellAt(i)) == row(cellAt(i - 1));
        const bool sameColumn = column(cellAt(i)) == column(cellAt(i - 1));
        if (horizontal ? sameRow : sameColumn) {
            turns.back() = cellAt(i);
        } else if (horizontal ? sameColumn : sameRow) {
            turns.push_back(cellAt(i));
            horizontal = !horizontal;
        }
    }
}

}  // namespace

// Warms up only the thread that calls it, since each thread has its own search.
void PreparePathSearch(int32_t columns, int32_t rows)
{
    if (columns > 0 && rows > 0) ThreadPathSearch(columns, rows);
}

bool FindPath(const Position& position, int32_t from, int32_t to, std::vector<int32_t>& path)
{
    path.clear();
    const CFindPath* finder = SearchPath(position, from, to);
    if (!finder) return false;
    const int32_t w = position.columns;
    for (int32_t i = 0; i < finder->pathLength; ++i) path.push_back(finder->path[i].row * w + finder->path[i].column);
    return true;
}

std::vector<int32_t> TurnsOf(const Position& position, const std::vector<int32_t>& path)
{
    std::vector<int32_t> turns;
    FillTurns(
        position.columns, path.size(), [&path](std::size_t i) { return path[i]; }, turns);
    return turns;
}

// ---------------------------------------------------------------- the flight

TurnReport AdvanceFlight(Position& position, bool showNext)
{
    Flight& flight = position.flight;
    if (!position.inFlight || flight.reached >= static_cast<int32_t>(flight.turns.size())) return {};
    ++flight.reached;
    if (flight.reached < static_cast<int32_t>(flight.turns.size())) return {};
    return Land(position, showNext);
}

// Does not need the flight to have been stepped through: it goes straight to the last turn, which
// is how PlayMove finishes a move at once.
TurnReport Land(Position& position, bool showNext)
{
    if (!position.inFlight || position.flight.turns.empty()) return {};
    // Target and colour are copied first, because Clear() empties the flight.
    const int32_t index = position.flight.turns.back();
    const int32_t color = position.flight.color;
    position.inFlight = false;
    position.flight.Clear();
    TurnReport landing;
    landing.turnEnded = true;
    // A flight that ends off the board has nowhere to land.
    if (index < 0 || index >= position.CellCount()) return landing;
    PositionCell& cell = position.cells[index];
    cell.color = color;
    cell.state = BallState::Normal;
    landing += ClearLines(position, index % position.columns, index / position.columns);
    // A move that clears a line brings no new balls, and the preview stays as it was. Otherwise
    // the landing report is dropped: it holds nothing but turnEnded, which would be wrong if the
    // spawn ends the game.
    if (landing.ballsRemoved > 0) return landing;
    // New balls decide whether the turn ends or the game does.
    return SpawnBalls(position, showNext);
}

// ---------------------------------------------------------------- lines and new balls

namespace {

// Balls of colour c in a row from (column, row), not counting it.
int CountRun(const Position& p, int32_t column, int32_t row, int dc, int dr, int32_t c)
{
    int n = 0;
    // The board test comes first, so At is not asked for a cell past the edge.
    for (int32_t x = column + dc, y = row + dr; p.OnBoard(x, y) && p.At(x, y).color == c; x += dc, y += dr) ++n;
    return n;
}

void MarkRun(Position& p, int32_t column, int32_t row, int dc, int dr, int count)
{
    for (int i = 1; i <= count; ++i) p.At(column + dc * i, row + dr * i).state = BallState::Remove;
}

}  // namespace

// Looks only at lines through the given cell, so call it for each ball just placed. It scores and
// marks but empties nothing.
TurnReport ClearLines(Position& position, int32_t column, int32_t row)
{
    TurnReport report;
    if (!position.OnBoard(column, row)) return report;
    const int32_t c = position.At(column, row).color;
    if (c == 0) return report;

    // Horizontal, vertical, diagonal, anti-diagonal; each as its first
    // direction (the second is the opposite).
    static const int axes[4][2] = {{-1, 0}, {0, -1}, {-1, -1}, {-1, 1}};
    for (const auto& axis : axes) {
        const int dc = axis[0];
        const int dr = axis[1];
        const int first = CountRun(position, column, row, dc, dr, c);
        const int second = CountRun(position, column, row, -dc, -dr, c);
        // Each run leaves out the ball itself, hence the 1. A line of 5 earns 50 points and one of
        // 6 earns 72; two lines of 5 crossing in one ball earn 100 and report 10 balls removed,
        // though 9 are marked.
        const int n = 1 + first + second;
        if (n < kShortestLine) continue;
        // Colours stay until the removal ends, so a ball shared by two lines
        // counts in both.
        position.At(column, row).state = BallState::Remove;
        MarkRun(position, column, row, dc, dr, first);
        MarkRun(position, column, row, -dc, -dr, second);
        position.score = AddPoints(position.score, 2 * n * n);
        report.points += 2 * n * n;
        report.ballsRemoved += n;
        // The points rise from the middle of the line.
        const float midColumn = column + (dc * first - dc * second) / 2.0f;
        const float midRow = row + (dr * first - dr * second) / 2.0f;
        report.addLine({c, midColumn, midRow, 2 * n * n});
    }
    if (report.ballsRemoved > 0) report.addSound(RuleSound::Remove);
    return report;
}

TurnReport SpawnBalls(Position& position, bool showNext)
{
    TurnReport report;
    FreeCells freeCells(position);
    // Counted before any ball is placed; the end-of-game test below relies on this number.
    const auto freeCount = static_cast<int32_t>(freeCells.size());
    const int32_t placed = freeCount < kNewBallsPerTurn ? freeCount : kNewBallsPerTurn;

    // With the preview on, the colours were drawn at the end of the last
    // turn and only the cells are drawn now; off, each ball draws its cell,
    // then its colour.
    DrawNextColors(position, showNext);
    const bool preview = showNext && position.nextCount > 0;
    for (int32_t i = 0; i < placed; ++i) {
        const int32_t index = preview ? PlaceBall(position, freeCells, position.nextColors[i], report)
                                      : PlaceRandomBall(position, freeCells, report);
        // Balls this marks keep their colour, so their cells are not open to the turn's remaining
        // balls and the free list stays right.
        report += ClearLines(position, index % position.columns, index / position.columns);
    }
    // Uses up the preview, including colours that found no free cell, so that the next line draws
    // a fresh set. With the preview off, it drops one left from before.
    position.nextCount = 0;
    DrawNextColors(position, showNext);

    // With no more free cells than new balls, the board is now full. The game still goes on if one
    // of those balls completed a line, since its cells will come free.
    if (freeCount <= kNewBallsPerTurn && report.ballsRemoved == 0) {
        report.gameOver = true;
    } else {
        report.turnEnded = true;
    }
    return report;
}

// Only the colour goes. The state still says Remove until PlaceAt or Land puts a ball there and
// sets it to Normal.
void FinishRemoval(Position& position, int32_t index)
{
    if (index >= 0 && index < position.CellCount()) position.cells[index].color = 0;
}

// ---------------------------------------------------------------- whole moves

namespace {

// Steps from `from` to every cell over free cells; -1 where none reaches.
// The search gives up on paths of (columns-1)*(rows-1) steps or more, and so
// does this.
void Distances(const Position& p, int32_t from, std::vector<int32_t>& steps)
{
    const int32_t w = p.columns, h = p.rows;
    steps.assign(p.cells.size(), -1);
    const int32_t limit = (w - 1) * (h - 1);
    std::vector<int32_t> queue;
    queue.reserve(p.cells.size());
    steps[from] = 0;
    queue.push_back(from);
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const int32_t at = queue[head];
        // On a board of 10 by 10 the limit is 81, so the longest way allowed has 80 steps. A board
        // with a single row or column has a limit of 0, and no ball on it can move.
        if (steps[at] + 1 >= limit) continue;
        const int32_t c = at % w, r = at / w;
        const int32_t next[4][2] = {{c, r - 1}, {c, r + 1}, {c - 1, r}, {c + 1, r}};
        for (const auto& n : next) {
            if (!p.OnBoard(n[0], n[1])) continue;
            const int32_t i = p.Index(n[0], n[1]);
            if (steps[i] >= 0 || p.cells[i].color != 0) continue;
            // Set when a cell joins the queue, not when it leaves it, so no cell is queued twice.
            // Going outward step by step makes this the shortest distance.
            steps[i] = steps[at] + 1;
            queue.push_back(i);
        }
    }
}

bool CanMoveFrom(const Position& p, int32_t from)
{
    return !p.inFlight && from >= 0 && from < p.CellCount() && p.columns > 0 && Movable(p.cells[from]);
}

}  // namespace

bool IsLegalMove(const Position& position, int32_t from, int32_t to)
{
    if (!CanMoveFrom(position, from) || to < 0 || to >= position.CellCount() || position.cells[to].color != 0)
        return false;
    std::vector<int32_t> steps;
    Distances(position, from, steps);
    // The ball's own cell has 0 steps and unreached cells have -1, so only a real move passes.
    return steps[to] > 0;
}

std::vector<int32_t> ReachableTargets(const Position& position, int32_t from)
{
    std::vector<int32_t> targets;
    if (!CanMoveFrom(position, from)) return targets;
    std::vector<int32_t> steps;
    Distances(position, from, steps);
    for (int32_t i = 0; i < position.CellCount(); ++i)
        if (steps[i] > 0) targets.push_back(i);
    return targets;
}

// Plays a whole move without the animation. An illegal move changes nothing and gives an empty
// report, so pass `legal` to tell it apart. Cleared balls are only marked afterwards;
// SettleRemovals takes them off.
TurnReport PlayMove(Position& position, int32_t from, int32_t to, bool showNext, bool* legal)
{
    const bool ok = IsLegalMove(position, from, to);
    if (legal) *legal = ok;
    if (!ok) return {};
    TurnReport report = SelectBall(position, from);
    // A ball already selected stays so; the move is this ball's either way.
    if (position.selected != from) {
        if (position.selected >= 0 && position.cells[position.selected].state == BallState::Select)
            position.cells[position.selected].state = BallState::Normal;
        position.selected = from;
        position.cells[from].state = BallState::Select;
    }
    report += SendSelected(position, to);
    if (position.inFlight) report += Land(position, showNext);
    return report;
}

// Takes off every marked ball at once. If that leaves the board bare, new balls come in, since
// otherwise there would be nothing to move; a board that was already bare gets none.
TurnReport SettleRemovals(Position& position, bool showNext)
{
    bool finished = false;
    for (PositionCell& cell : position.cells) {
        if (cell.color != 0 && cell.state == BallState::Remove) {
            cell.color = 0;
            finished = true;
        }
    }
    if (finished && IsBoardEmpty(position)) return SpawnBalls(position, showNext);
    return {};
}

int32_t AddPoints(int32_t score, int32_t points)
{
    constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
    // Compared by subtraction, because the sum itself could overflow. Adding 50 to 2147483600
    // gives the largest value, 2147483647, as the score is above 2147483597.
    if (points > 0 && score > kLargest - points) return kLargest;
    return score + points;
}
