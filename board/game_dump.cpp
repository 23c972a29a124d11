/*
 * Writes the board, the ball in flight and the clock as JSON text, reading the global state
 * without changing it. Each member is written every time, with null standing for an absent
 * selection, flight or target. The caller adds the enclosing braces.
 */
#include "board/game_dump.h"

#include <cmath>
#include <sstream>

#include "board/board.h"
#include "board/clock.h"

namespace {

// JSON has no infinities or NaN: those become null.
void WriteNumber(std::ostringstream& out, double value)
{
    if (std::isfinite(value)) {
        out << value;
    } else {
        out << "null";
    }
}

// Needs board.columns above 0. With 9 columns, index 22 is written as [4, 2].
void WriteCell(std::ostringstream& out, int32_t index)
{
    out << '[' << index % board.columns << ", " << index / board.columns << ']';
}

}  // namespace

std::string DumpBoardJsonFields()
{
    std::ostringstream out;
    // Nine significant digits are enough to tell any two float values apart.
    out.precision(9);
    out << "  \"score\": " << board.score << ",\n";
    out << "  \"next\": [";
    for (int32_t i = 0; i < board.nextCount; ++i) out << (i ? ", " : "") << board.nextColors[i];
    out << "],\n";
    out << "  \"columns\": " << board.columns << ",\n";
    out << "  \"rows\": " << board.rows << ",\n";

    out << "  \"cells\": [";
    for (size_t i = 0; i < board.cells.size(); ++i) {
        const BoardCell& cell = board.cells[i];
        if (i) out << ", ";
        out << '[' << cell.color << ", " << static_cast<int>(cell.state) << ']';
    }
    out << "],\n";

    out << "  \"selected\": ";
    const BoardCell* first = board.cells.data();
    const BoardCell* selected = board.selectedCell;
    // The selection is a pointer into cells, so its offset from the first cell is the index. A
    // pointer outside the array is written as null.
    if (selected && board.columns > 0 && selected >= first && selected < first + board.cells.size()) {
        WriteCell(out, static_cast<int32_t>(selected - first));
    } else {
        out << "null";
    }
    out << ",\n";

    out << "  \"inFlight\": ";
    const BoardCell& ball = board.movingBall;
    // Either sign of a flight is enough; with an animation but no waypoints left, target is null.
    if (ball.animation || !board.waypoints.empty()) {
        out << "{\"color\": " << ball.color << ", \"x\": ";
        WriteNumber(out, ball.x);
        out << ", \"y\": ";
        WriteNumber(out, ball.y);
        out << ", \"target\": ";
        if (board.waypoints.empty()) {
            out << "null";
        } else {
            const Waypoint& end = board.waypoints.back();
            out << '[' << CenterToColumn(end.x) << ", " << CenterToRow(end.y) << ']';
        }
        out << '}';
    } else {
        out << "null";
    }
    out << ",\n";

    out << "  \"clock\": [";
    WriteNumber(out, clockHours);
    out << ", ";
    WriteNumber(out, clockMinutes);
    out << ", ";
    WriteNumber(out, clockSeconds);
    out << ']';
    return out.str();
}
