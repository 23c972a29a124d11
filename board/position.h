// The game as a value: the balls on the board, the score, the selection, a
// ball in flight as cells, the next colours and the game's own random
// numbers. No pixels, no pictures, no engine: a position can be copied, a
// move tried on the copy and the copy thrown away. The rules of a turn are
// functions on it that say what happened; the board's view (board.h) and the
// game screen turn that into pictures, sounds and panels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// What a ball is doing; picks its animation family.
enum class BallState : int32_t {
    Normal = 0,  // resting
    Hit = 1,     // under the mouse
    Remove = 2,  // part of a completed line, vanishing
    Select = 3,  // the player's selected ball
};

constexpr int kBallColors = 7;
constexpr int kNewBallsPerTurn = 3;

// The game's random numbers: a Mersenne twister (the same numbers as
// std::mt19937) with the engine's way of drawing a whole number in a range,
// so that a seeded game draws exactly what it always drew. Its state is
// plain words, so it copies with the position and saves as bytes.
class GameRandom {
public:
    static constexpr int kWords = 624;
    // The state as bytes: the words, then the index, little-endian.
    static constexpr std::size_t kStateBytes = 4 * kWords + 4;
    using StateBytes = std::array<uint8_t, kStateBytes>;

    GameRandom() { Seed(5489u); }
    // As std::mt19937(seed).
    void Seed(uint32_t seed);
    // From a non-repeating source (the device's randomness and the clock).
    void SeedUnpredictably();
    uint32_t Next();
    // min..max inclusive, drawn as the engine's Random_Int draws.
    int Int(int min, int max);

    StateBytes State() const;
    // False, leaving the generator as it was, when the bytes are no state
    // this generator can be in.
    bool Restore(const uint8_t* bytes, std::size_t size);

    bool operator==(const GameRandom& other) const;
    bool operator!=(const GameRandom& other) const { return !(*this == other); }

private:
    void Twist();
    uint32_t words_[kWords];
    uint32_t index_ = kWords;
};

// A sound the rules ask for.
enum class RuleSound : uint8_t { Select, Move, CannotMove, Remove };

// What one call of the rules did. The board's view and the game screen turn
// it into sounds, the board's feedback and the game-over panel.
struct TurnReport {
    // Enough for the longest call: a landing that makes no line, then three
    // new balls that each complete one.
    static constexpr int kMaxSounds = 8;
    // Four lines through each of three new balls, or through a landing ball.
    static constexpr int kMaxLines = 12;

    // A line set vanishing: its colour, its middle (in cells, halves where
    // the line has an even length) and its points.
    struct Line {
        int32_t color;
        float middleColumn;
        float middleRow;
        int32_t points;
    };

    RuleSound sounds[kMaxSounds] = {};
    int32_t soundCount = 0;
    bool gameOver = false;     // the last free cells filled without a line
    int32_t ballsRemoved = 0;  // balls set vanishing, once each per line
    int32_t points = 0;

    Line lines[kMaxLines] = {};
    int32_t lineCount = 0;
    // New balls, by cell index, in the order they were placed.
    int32_t placed[2 * kNewBallsPerTurn] = {};
    int32_t placedCount = 0;
    // A ball newly selected (it starts its selected look), or -1.
    int32_t selected = -1;
    // The free cell a click could not reach, or -1.
    int32_t unreachable = -1;
    // A flight began (the selected ball left its cell).
    bool flightStarted = false;
    // The game is idle again: a flight ended, or new balls came.
    bool turnEnded = false;

    void addSound(RuleSound sound)
    {
        if (soundCount < kMaxSounds) sounds[soundCount++] = sound;
    }
    void addLine(const Line& line)
    {
        if (lineCount < kMaxLines) lines[lineCount++] = line;
    }
    void addPlaced(int32_t index)
    {
        if (placedCount < 2 * kNewBallsPerTurn) placed[placedCount++] = index;
    }
    // This report followed by another.
    TurnReport& operator+=(const TurnReport& later);
};

struct PositionCell {
    int32_t color = 0;  // 0 empty, 1..7
    // An empty cell keeps the state its last ball had; a saved game holds it.
    BallState state = BallState::Normal;
    bool operator==(const PositionCell& o) const { return color == o.color && state == o.state; }
};

// A ball on its way: the cells where it turns, the landing cell last, and
// how many of them it has reached.
struct Flight {
    int32_t color = 0;
    BallState state = BallState::Normal;
    std::vector<int32_t> turns;
    int32_t reached = 0;
    // The cell it left, or -1 when not known (a flight read from a file).
    int32_t from = -1;
    bool operator==(const Flight& o) const
    {
        return color == o.color && state == o.state && turns == o.turns && reached == o.reached && from == o.from;
    }
    // As a new Flight, its list keeping its room.
    void Clear()
    {
        color = 0;
        state = BallState::Normal;
        turns.clear();
        reached = 0;
        from = -1;
    }
};

struct Position {
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<PositionCell> cells;  // row-major: row * columns + column
    int32_t score = 0;
    int32_t selected = -1;  // cell index of the selected ball, or -1
    bool inFlight = false;
    Flight flight;
    // Drawn ahead while the preview is on; nextCount is 0 while none are.
    int32_t nextColors[kNewBallsPerTurn] = {0, 0, 0};
    int32_t nextCount = 0;
    GameRandom random;

    bool OnBoard(int32_t column, int32_t row) const
    {
        return column >= 0 && column < columns && row >= 0 && row < rows;
    }
    int32_t Index(int32_t column, int32_t row) const { return row * columns + column; }
    PositionCell& At(int32_t column, int32_t row) { return cells[Index(column, row)]; }
    const PositionCell& At(int32_t column, int32_t row) const { return cells[Index(column, row)]; }
    int32_t CellCount() const { return static_cast<int32_t>(cells.size()); }

    bool operator==(const Position& o) const;
    bool operator!=(const Position& o) const { return !(*this == o); }
};

// ---------------------------------------------------------------- building

// Every cell empty and Normal, no selection, no flight, no next colours;
// score and generator stay. Negative sizes count as 0.
void ClearPosition(Position& position, int32_t columns, int32_t rows);
// A new board: cleared, the generator seeded (seed 0: from a non-repeating
// source), three random balls, then the next colours when shown. Score
// stays. Reports the balls placed.
TurnReport NewBoard(Position& position, int32_t columns, int32_t rows, int32_t seed, bool showNext);

// With the preview on and no colours waiting, draws the next three.
void DrawNextColors(Position& position, bool showNext);
bool IsBoardEmpty(const Position& position);
// A score with points added, held at the largest score rather than wrapping.
int32_t AddPoints(int32_t score, int32_t points);

// ---------------------------------------------------------------- a click

// A click on a ball: asks for the select sound; a resting (or hovered) ball
// becomes the selection, the one before goes back to rest.
TurnReport SelectBall(Position& position, int32_t index);
// A click on an empty cell: sends the selected ball there when a free path
// joins them (the flight begins), or reports the cell unreachable.
TurnReport SendSelected(Position& position, int32_t index);
// A click on the cell as the rules see it: a ball selects, an empty cell
// sends.
TurnReport Click(Position& position, int32_t column, int32_t row);

// The shortest free path (cell indices, start first) the ball at `from`
// would fly to `to`; false, leaving path empty, when there is none.
bool FindPath(const Position& position, int32_t from, int32_t to, std::vector<int32_t>& path);
// Sizes this thread's path search for a board now, so that the first move
// on it allocates nothing.
void PreparePathSearch(int32_t columns, int32_t rows);
// The cells where a ball following this path turns, the last cell last.
std::vector<int32_t> TurnsOf(const Position& position, const std::vector<int32_t>& path);

// ---------------------------------------------------------------- the flight

// The flying ball reached its next turn; when that was the last, it lands:
// lines through it vanish, or new balls come. Nothing without a flight.
TurnReport AdvanceFlight(Position& position, bool showNext);
// The ball lands at once, wherever it was along its way.
TurnReport Land(Position& position, bool showNext);

// ---------------------------------------------------------------- lines and new balls

// Marks every line of five or more through the cell as vanishing and scores
// it; ballsRemoved is 0 when no line was found.
TurnReport ClearLines(Position& position, int32_t column, int32_t row);
// Places up to three new balls; the game is over when they filled the last
// free cells without completing a line.
TurnReport SpawnBalls(Position& position, bool showNext);
// A vanishing ball's removal ended: its cell is empty (its state stays).
void FinishRemoval(Position& position, int32_t index);

// ---------------------------------------------------------------- whole moves

// Whether the ball at `from` can move to `to`: a ball there, not vanishing,
// `to` empty and joined to it by a free path, no flight under way.
bool IsLegalMove(const Position& position, int32_t from, int32_t to);
// The empty cells the ball at `from` can reach, ascending; none for a cell
// without a movable ball.
std::vector<int32_t> ReachableTargets(const Position& position, int32_t from);
// Plays a whole move at once, as a click on the ball, a click on the target
// and the flight landing: lines vanish (their balls stay marked until their
// removal ends, as on screen), or new balls come, or the game ends. An
// illegal move changes nothing and reports nothing; `legal` says which.
TurnReport PlayMove(Position& position, int32_t from, int32_t to, bool showNext, bool* legal = nullptr);
// Empties every cell whose ball is vanishing, as when their removal ends,
// and, when that leaves the board empty, places new balls as the game screen
// does. What a search does between moves.
TurnReport SettleRemovals(Position& position, bool showNext);
