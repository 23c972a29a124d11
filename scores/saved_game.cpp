#include "scores/saved_game.h"
#include "scores/saved_game_extension.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "board/clock.h"
#include "board/game_phase.h"
#include "board/rules.h"
#include "platform/files.h"
#include "platform/path_names.h"
#include "platform/system.h"
#include "platform/user_files.h"
#include "screens/in_game_menu.h"
#include "screens/navigator.h"
#include "toolkit/animation.h"
#include "toolkit/app.h"

std::string gameFileName;
bool gameFileDialogReady = false;
FileDialogSetup gameFileDialog;

namespace {

// The board every game is played on; files of other sizes are refused.
constexpr int32_t kColumns = 10;
constexpr int32_t kRows = 10;
constexpr int32_t kCellBytes = 16;
constexpr size_t kHeaderBytes = 12;
constexpr size_t kCellsEnd = kHeaderBytes + kCellBytes * kColumns * kRows;  // 1612
constexpr size_t kFlightStart = kCellsEnd + 4;                              // after inFlight
constexpr size_t kFlightHeaderBytes = 28;                                   // through N
constexpr size_t kClockBytes = 12;
constexpr size_t kGameBytes = kFlightStart + kClockBytes;  // 1628
constexpr int32_t kMostWaypoints = 100;
constexpr size_t kLargestGame = kGameBytes + kFlightHeaderBytes + 8 * kMostWaypoints;
// The most we read: the game, its extension block and what else a file may
// carry after them, which is ignored. Anything larger is no saved game.
constexpr size_t kLargestFile = kLargestGame + kLargestGameExtension;
// A ball in flight slower than this (the game flies them at 1000 pixels a
// second) would take minutes to cross a cell: no game of ours saved it.
constexpr float kSlowestFlight = 100.0f;

// ---------------------------------------------------------------- writing

void PutInt(std::string& out, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((bits >> shift) & 0xFF);
}

void PutFloat(std::string& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutInt(out, static_cast<int32_t>(bits));
}

// The file's layout of the game: cells as their centres in pixels, the ball
// in flight where the board shows it, its turns still to come as centres.
std::string GameBytes()
{
    const Position& p = board.position;
    std::string out;
    out.reserve(kLargestGame + 36 + GameRandom::kStateBytes);
    PutInt(out, p.score);
    PutInt(out, p.columns);
    PutInt(out, p.rows);
    for (int32_t i = 0; i < p.CellCount(); ++i) {
        PutFloat(out, CellCenterX(i % p.columns));
        PutFloat(out, CellCenterY(i / p.columns));
        PutInt(out, static_cast<int32_t>(p.cells[i].state));
        PutInt(out, p.cells[i].color);
    }
    // A flight whose ball has no picture is still a flight: it is saved too.
    if (p.inFlight) {
        const Flight& flight = p.flight;
        PutInt(out, 1);
        PutFloat(out, board.movingBall.x);
        PutFloat(out, board.movingBall.y);
        PutInt(out, flight.color);
        PutInt(out, static_cast<int32_t>(flight.state));
        PutFloat(out, board.moveVelocityX);
        PutFloat(out, board.moveVelocityY);
        PutInt(out, static_cast<int32_t>(flight.turns.size()) - flight.reached);
        for (std::size_t k = flight.reached; k < flight.turns.size(); ++k) {
            PutFloat(out, CellCenterX(flight.turns[k] % p.columns));
            PutFloat(out, CellCenterY(flight.turns[k] / p.columns));
        }
    } else {
        PutInt(out, 0);
    }
    PutInt(out, static_cast<int32_t>(clockSeconds));
    PutInt(out, static_cast<int32_t>(clockMinutes));
    PutInt(out, static_cast<int32_t>(clockHours));

    // After the game: what lets it go on exactly, the next colours and the
    // random numbers still to come.
    GameExtension extension;
    const GameRandom::StateBytes random = p.random.State();
    extension.generator.assign(random.begin(), random.end());
    extension.nextCount = p.nextCount;
    for (int i = 0; i < 3; ++i) extension.nextColors[i] = i < p.nextCount ? p.nextColors[i] : 0;
    out += EncodeGameExtension(extension);
    return out;
}

// ---------------------------------------------------------------- reading

struct SavedGame {
    int32_t score = 0;
    std::vector<PositionCell> cells;
    bool inFlight = false;
    float ballX = 0, ballY = 0;
    int32_t ballColor = 0;
    BallState ballState = BallState::Normal;
    float velocityX = 0, velocityY = 0;
    std::vector<int32_t> turns;  // cell indices
    int32_t seconds = 0, minutes = 0, hours = 0;
    // The next colours and the generator, when the file kept them.
    bool hasExtension = false;
    GameExtension extension;
    // What was ignored after the game, for the log.
    std::string note;
};

// Fields in file order; the size has been checked before the first read.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    int32_t Int()
    {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= uint32_t(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return static_cast<int32_t>(bits);
    }
    float Float()
    {
        const uint32_t bits = static_cast<uint32_t>(Int());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    int32_t IntAt(size_t offset) const
    {
        Reader at(bytes_);
        at.pos_ = offset;
        return at.Int();
    }

private:
    const std::string& bytes_;
    size_t pos_ = 0;
};

std::string Count(size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

// The cell whose centre (x, y) is, or -1.
int32_t CellAtCentre(float x, float y)
{
    const int32_t column = CenterToColumn(x);
    const int32_t row = CenterToRow(y);
    const bool centre = column >= 0 && column < kColumns && row >= 0 && row < kRows && x == CellCenterX(column) &&
                        y == CellCenterY(row);
    return centre ? row * kColumns + column : -1;
}

bool IsState(int32_t state) { return state >= 0 && state <= static_cast<int32_t>(BallState::Select); }

// The file's size against what its header says it holds.
bool CheckSize(const std::string& bytes, size_t& gameEnd, std::string& why)
{
    const size_t size = bytes.size();
    if (size == 0) {
        why = "It is empty.";
        return false;
    }
    if (size < kFlightStart) {
        why = "It is only " + Count(size, "byte") + " long.";
        return false;
    }
    const Reader reader(bytes);
    const int32_t columns = reader.IntAt(4);
    const int32_t rows = reader.IntAt(8);
    if (columns != kColumns || rows != kRows) {
        why = "Its board has " + std::to_string(columns) + " columns and " + std::to_string(rows) +
              " rows; the game's board has 10 of each.";
        return false;
    }
    size_t expected = kGameBytes;
    if (reader.IntAt(kCellsEnd) == 1) {
        if (size < kFlightStart + kFlightHeaderBytes) {
            why = "It ends in the middle of the ball in flight.";
            return false;
        }
        const int32_t waypoints = reader.IntAt(kFlightStart + kFlightHeaderBytes - 4);
        if (waypoints < 0 || waypoints > kMostWaypoints) {
            why = "Its ball in flight has " + std::to_string(waypoints) + " turns to make; a flight has at most " +
                  std::to_string(kMostWaypoints) + ".";
            return false;
        }
        expected = kGameBytes + kFlightHeaderBytes + 8 * static_cast<size_t>(waypoints);
    }
    // Bytes after the game are the extension block or ignored.
    if (size < expected) {
        why = "It ends early: " + Count(size, "byte") + " of " + std::to_string(expected) + ".";
        return false;
    }
    gameEnd = expected;
    return true;
}

// Whether the bytes are a state the game's generator can be in.
bool GeneratorStateFits(const std::string& bytes)
{
    GameRandom probe;
    return probe.Restore(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The checks on the game as a whole, once each field is known to be one a
// game can hold: a selection of one ball, a flight that lands on a free cell
// in good time.
bool CheckPlay(const SavedGame& game, std::string& why)
{
    int selected = 0;
    for (const PositionCell& cell : game.cells) selected += cell.state == BallState::Select && cell.color != 0;
    if (selected > 1) {
        why = "It has " + std::to_string(selected) + " selected balls; a game has at most one.";
        return false;
    }
    if (!game.inFlight) return true;
    if (game.turns.empty()) {
        why = "Its ball in flight has nowhere to go.";
        return false;
    }
    if (std::fabs(game.velocityX) < kSlowestFlight && std::fabs(game.velocityY) < kSlowestFlight) {
        why = "Its ball in flight stands still.";
        return false;
    }
    // Between the board's outer centres, as every flight is: a ball far off
    // would never come back within a float's reach.
    if (!(game.ballX >= CellCenterX(0) && game.ballX <= CellCenterX(kColumns - 1) && game.ballY >= CellCenterY(0) &&
          game.ballY <= CellCenterY(kRows - 1))) {
        why = "Its ball in flight is off the board.";
        return false;
    }
    if (game.cells[game.turns.back()].color != 0) {
        why = "Its ball in flight is bound for a cell that holds a ball.";
        return false;
    }
    return true;
}

// Reads and checks the whole file without touching the game: false with the
// reason, for the player, when it is not a saved game.
bool ReadSavedGame(const std::string& bytes, SavedGame& game, std::string& why)
{
    size_t gameEnd = 0;
    if (!CheckSize(bytes, gameEnd, why)) return false;
    Reader in(bytes);
    game.score = in.Int();
    if (game.score < 0) {
        why = "Its score is " + std::to_string(game.score) + "; a score is never below 0.";
        return false;
    }
    in.Int();  // columns and rows, checked with the size
    in.Int();
    game.cells.resize(kColumns * kRows);
    for (int32_t i = 0; i < kColumns * kRows; ++i) {
        PositionCell& cell = game.cells[i];
        const float x = in.Float();
        const float y = in.Float();
        const int32_t state = in.Int();
        cell.color = in.Int();
        const std::string where =
            "The cell in column " + std::to_string(i % kColumns) + ", row " + std::to_string(i / kColumns);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            why = where + " has a position that is not a number.";
            return false;
        }
        // The game keeps each cell at its centre and writes it so.
        if (CellAtCentre(x, y) != i) {
            why = where + " is placed away from that cell's middle.";
            return false;
        }
        if (!IsState(state)) {
            why = where + " is in state " + std::to_string(state) + ", which no ball can be in.";
            return false;
        }
        if (cell.color < 0 || cell.color > kBallColors) {
            why = where + " holds colour " + std::to_string(cell.color) + "; balls come in colours 1 to 7.";
            return false;
        }
        cell.state = static_cast<BallState>(state);
    }

    // Any value but 1 is no flight.
    game.inFlight = in.Int() == 1;
    if (game.inFlight) {
        game.ballX = in.Float();
        game.ballY = in.Float();
        game.ballColor = in.Int();
        const int32_t state = in.Int();
        game.velocityX = in.Float();
        game.velocityY = in.Float();
        const int32_t count = in.Int();
        if (!std::isfinite(game.ballX) || !std::isfinite(game.ballY) || !std::isfinite(game.velocityX) ||
            !std::isfinite(game.velocityY)) {
            why = "Its ball in flight has a position or a speed that is not a number.";
            return false;
        }
        if (game.ballColor < 1 || game.ballColor > kBallColors) {
            why = "Its ball in flight has colour " + std::to_string(game.ballColor) + "; balls come in colours 1 to 7.";
            return false;
        }
        if (!IsState(state)) {
            why = "Its ball in flight is in state " + std::to_string(state) + ", which no ball can be in.";
            return false;
        }
        game.ballState = static_cast<BallState>(state);
        game.turns.resize(count);
        for (int32_t k = 0; k < count; ++k) {
            const float x = in.Float();
            const float y = in.Float();
            game.turns[k] = CellAtCentre(x, y);
            if (game.turns[k] < 0) {
                why = "Its ball in flight turns at a point (number " + std::to_string(k + 1) +
                      ") that is not the middle of a cell.";
                return false;
            }
        }
    }

    game.seconds = in.Int();
    game.minutes = in.Int();
    game.hours = in.Int();
    if (game.seconds < 0 || game.seconds > 59 || game.minutes < 0 || game.minutes > 59 || game.hours < 0 ||
        game.hours > 99) {
        why = "Its clock reads " + std::to_string(game.hours) + " h " + std::to_string(game.minutes) + " min " +
              std::to_string(game.seconds) + " s, which the clock never shows.";
        return false;
    }
    if (!CheckPlay(game, why)) return false;

    std::string note;
    switch (DecodeGameExtension(bytes.substr(gameEnd), game.extension, note)) {
    case ExtensionStatus::Valid:
        game.hasExtension = GeneratorStateFits(game.extension.generator);
        if (!game.hasExtension)
            game.note = "the block after the game holds no generator state this game knows; ignored";
        break;
    case ExtensionStatus::Absent: break;
    case ExtensionStatus::NotABlock:
        game.note = Count(bytes.size() - gameEnd, "byte") + " after the game ignored";
        break;
    case ExtensionStatus::Damaged:
    case ExtensionStatus::Newer: game.note = note + "; ignored"; break;
    }
    return true;
}

// Makes a checked game the game in progress, with the file's next colours
// and generator when its block keeps them.
void StartSavedGame(const SavedGame& game)
{
    // A game picked up again starts with the keys on the board.
    HideInGameMenuFocus();
    AllocateBoard(kColumns, kRows);
    Position& p = board.position;
    p.score = game.score;
    p.cells = game.cells;
    // The file has no selection of its own: the selected ball is the first
    // one in state Select.
    for (int32_t i = 0; i < p.CellCount() && p.selected < 0; ++i)
        if (p.cells[i].state == BallState::Select && p.cells[i].color != 0) p.selected = i;
    p.inFlight = game.inFlight;
    if (game.inFlight) {
        p.flight.color = game.ballColor;
        p.flight.state = game.ballState;
        p.flight.turns = game.turns;
        p.flight.reached = 0;
        p.flight.from = -1;
    }
    SyncBoardView();
    // A ball caught vanishing vanishes again; its cell then empties.
    for (BoardCell& cell : board.cells)
        if (cell.animation && cell.state == BallState::Remove) cell.animation->play();

    if (game.inFlight) {
        BoardCell& ball = board.movingBall;
        ball.x = game.ballX;
        ball.y = game.ballY;
        ball.animation = BallAnimation(ball.color, ball.state);
        board.moveVelocityX = game.velocityX;
        board.moveVelocityY = game.velocityY;
        for (int32_t turn : game.turns)
            board.waypoints.push_back({CellCenterX(turn % kColumns), CellCenterY(turn / kColumns)});
    }
    Navigate(game.inFlight ? Outcome::SavedFlightLoaded : Outcome::SavedGameLoaded);
    clockSeconds = static_cast<float>(game.seconds);
    clockMinutes = static_cast<float>(game.minutes);
    clockHours = static_cast<float>(game.hours);
    // The next colours the file kept, as the switch shows them; without
    // them one is drawn for the game it holds.
    // The random numbers go on from where the saved game left them; without
    // the block the generator goes on as it was.
    p.nextCount = 0;
    if (game.hasExtension) {
        const std::string& g = game.extension.generator;
        p.random.Restore(reinterpret_cast<const uint8_t*>(g.data()), g.size());
    }
    if (game.hasExtension && showNextBalls) {
        for (int i = 0; i < 3; ++i) p.nextColors[i] = game.extension.nextColors[i];
        p.nextCount = game.extension.nextCount;
    }
    SyncBoardView();
    DrawNextColors();
}

SDL_Window* GameWindow() { return hge ? hge->System_GetState(HGE_HWND) : nullptr; }

void Log(const std::string& line)
{
    if (hge) hge->System_Log("%s", line.c_str());
}

// Filled in on the first use of either dialog.
void SetUpFileDialog()
{
    if (gameFileDialogReady) return;
    gameFileDialog.owner = GameWindow();
    gameFileDialog.filterName = "Tavorine(*.tvr)";
    gameFileDialog.filterPattern = "*.tvr";
    gameFileDialog.defaultExtension = "tvr";
    gameFileDialogReady = true;
}

}  // namespace

void ChooseAndSaveGame()
{
    std::string path;
    ChooseAndSaveGame(path);
}

bool ChooseAndSaveGame(std::string& savedPath)
{
    SetUpFileDialog();
    if (!ChooseFile(gameFileDialog, FileDialogMode::Save, gameFileName) || !SaveGameFile(gameFileName.c_str()))
        return false;
    savedPath = gameFileName;
    return true;
}

void ChooseAndLoadGame()
{
    SetUpFileDialog();
    // The game the player left is the one most likely wanted: Enter resumes
    // it. The last choice is kept for the next time otherwise.
    std::string chosen = gameFileName;
    const std::string unfinished = UnfinishedGamePath();
    if (!unfinished.empty() && PathExists(unfinished)) chosen = unfinished;
    if (ChooseFile(gameFileDialog, FileDialogMode::Open, chosen) && !chosen.empty()) {
        gameFileName = chosen;
        LoadGameFile(gameFileName.c_str());
    }
}

bool SaveGameFile(const char* path)
{
    std::string why;
    if (ReplaceFile(path, GameBytes(), why)) {
        Log(std::string("Game saved to ") + path);
        return true;
    }
    Log(std::string("Game not saved to ") + path + ": " + why);
    const std::string text = std::string("The game could not be saved.\n\n") + path + "\n" + why +
                             ".\n\nNothing was written; a file already there is unchanged.";
    ShowGameMessage(GameWindow(), "Save Game", text.c_str());
    return false;
}

bool LoadGameFile(const char* path)
{
    std::string bytes, why;
    SavedGame game;
    const ReadStatus status = ReadSmallFile(path, kLargestFile, bytes, why);
    if (status != ReadStatus::Read) why += ".";
    bool refused = status != ReadStatus::Read;
    if (!refused) refused = !ReadSavedGame(bytes, game, why);
    if (refused) {
        Log(std::string("Saved game ") + path + " not loaded: " + why);
        // A file the system would not give us may well be a saved game.
        const char* what =
            status == ReadStatus::CannotOpen ? "This file cannot be read.\n\n" : "This file is not a saved game.\n\n";
        const std::string text = what + std::string(path) + "\n" + why + "\n\nNothing was loaded.";
        ShowGameMessage(GameWindow(), "Load Game", text.c_str());
        return false;
    }
    StartSavedGame(game);
    Log(std::string("Game loaded from ") + path);
    if (!game.note.empty()) Log(std::string("Saved game ") + path + ": " + game.note);
    // A board without a move left ends as the rules end a game that fills
    // it; left idle, nothing could ever end it.
    if (IsBoardStuck()) Navigate(Outcome::GameLost);
    return true;
}

std::string UnfinishedGamePath()
{
    const std::string folder = PerUserFileFolder(UserFileKind::State);
    return folder.empty() ? std::string() : folder + "unfinished.tvr";
}

bool GameInProgress()
{
    return currentScene == SceneId::Game && gamePhase != GamePhase::GameOver && gamePhase != GamePhase::NameEntry;
}

bool KeepUnfinishedGame()
{
    if (!GameInProgress()) return false;
    const std::string path = UnfinishedGamePath();
    std::string why = "no folder for it can be made";
    if (!path.empty() && ReplaceFile(path, GameBytes(), why)) {
        Log("Unfinished game kept in " + path);
        return true;
    }
    Log("Unfinished game not kept in " + (path.empty() ? std::string("the state folder") : path) + ": " + why);
    return false;
}

void ForgetUnfinishedGame()
{
    const std::string path = UnfinishedGamePath();
    std::string why;
    if (!path.empty() && !RemoveFile(path, why)) Log("Unfinished game " + path + " not removed: " + why);
}
