/*
 * Writes the live state of the board, scores, name box, clipboard, sound and window as one JSON
 * object. It reads the program's globals at the moment of the call and keeps nothing. Names and
 * typed text are converted to UTF-8 before JsonString quotes them. A part that does not exist at
 * the time, such as the name box or a hint, is written as null, so its key stays in place.
 */
#include "shell/dump.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "audio/sound_bank.h"
#include "board/board.h"
#include "board/board_cursor.h"
#include "board/game_dump.h"
#include "board/game_phase.h"
#include "board/hint_mark.h"
#include "engine/log_text.h"
#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "scores/high_score_screen.h"
#include "scores/name_entry.h"
#include "scores/score_table.h"
#include "screens/notice.h"
#include "screens/scene.h"
#include "toolkit/app.h"

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A length of 0 marks a byte that starts no valid UTF-8 sequence here.
        const size_t n = Utf8SequenceLength(text, i);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || n == 0) {
            // Control characters, and bytes that are not UTF-8 (a name that
            // did not convert from the code page), as \u00XX.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
            // Only the bad byte is skipped, so a valid sequence right after it is still copied
            // whole.
            i += 1;
            continue;
        } else {
            out.append(text, i, n);
            i += n;
            continue;
        }
        ++i;
    }
    return out + "\"";
}

std::string JsonNumber(double value)
{
    // JSON has no infinities or NaN: those become null.
    if (!std::isfinite(value)) return "null";
    std::ostringstream out;
    // The stream's default precision keeps six significant digits: 0.12345678 is written as
    // 0.123457.
    out << value;
    return out.str();
}

namespace {

std::string ScoresJson()
{
    std::string json = "[";
    for (int i = 0; i < scoreTable.count; ++i) {
        if (i) json += ", ";
        // Names are held in the settings' code page and must be converted first, or JsonString
        // would escape their non-ASCII bytes one by one.
        std::string name = CodePageToUtf8(scoreTable.entries[i].name, GameSettings().codepage);
        json += "[" + JsonString(name) + ", " + std::to_string(scoreTable.entries[i].score) + "]";
    }
    return json + "]";
}

// The window's size in screen pixels and whether it fills the screen.
std::string WindowJson()
{
    int width = 0, height = 0;
    bool fullscreen = false;
    // The null test comes first because the window handle is asked of the engine.
    if (!hge || !WindowSize(hge->System_GetState(HGE_HWND), width, height, fullscreen)) return "null";
    return "{\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height) +
           ", \"fullscreen\": " + (fullscreen ? "true" : "false") + "}";
}

// The name box: its text as UTF-8, the caret, the selection (anchor, end)
// and whether it has the keyboard.
std::string NameBoxJson()
{
    if (!nameBox) return "null";
    std::ostringstream json;
    json << "{\"text\": " << JsonString(Utf16ToCodePage(nameBox->text(), "UTF-8"))
         << ", \"caret\": " << nameBox->caret() << ", \"selection\": [" << nameBox->selectionAnchor() << ", "
         << nameBox->selectionEnd() << "], \"focused\": " << (nameBox->focused() ? "true" : "false") << "}";
    return json.str();
}

std::string ClipboardJson()
{
    std::u16string text;
    GetClipboardUnicode(text);
    return JsonString(Utf16ToCodePage(text, "UTF-8"));
}

}  // namespace

std::string DumpGameState()
{
    std::ostringstream json;
    json << "{\n";
    // Scene and phase are written as their enum numbers, so reordering either enum changes what a
    // script reading the dump sees.
    json << "  \"scene\": " << static_cast<int>(currentScene) << ",\n";
    json << "  \"phase\": " << static_cast<int>(gamePhase) << ",\n";
    // The board's fields arrive without enclosing braces and are followed by a comma here, so that
    // text must not end in one itself.
    json << DumpBoardJsonFields() << ",\n";
    json << "  \"scores\": " << ScoresJson() << ",\n";
    json << "  \"nameBox\": " << NameBoxJson() << ",\n";
    json << "  \"clipboard\": " << ClipboardJson() << ",\n";
    json << "  \"volumes\": {\"effects\": " << JsonNumber(SoundBank::effectsVolume())
         << ", \"music\": " << JsonNumber(SoundBank::musicVolume()) << "},\n";
    json << "  \"cursor\": ";
    if (boardCursor.visible)
        json << "[" << boardCursor.column << ", " << boardCursor.row << "]";
    else
        json << "null";
    json << ",\n";
    // Left unset on purpose: they are read only after ShownHint has returned true.
    int32_t hintFrom, hintTo;
    json << "  \"hint\": ";
    // A cell's index is row * columns + column: with 10 columns, 37 becomes [7, 3]. The test for
    // columns above 0 prevents a division by zero.
    if (ShownHint(hintFrom, hintTo) && board.columns > 0)
        json << "[[" << hintFrom % board.columns << ", " << hintFrom / board.columns << "], [" << hintTo % board.columns
             << ", " << hintTo / board.columns << "]]";
    else
        json << "null";
    json << ",\n";
    json << "  \"notice\": " << JsonString(NoticeText()) << ",\n";
    json << "  \"highScoreRow\": " << highScoreHighlight << ",\n";
    json << "  \"window\": " << WindowJson() << "\n";
    json << "}\n";
    return json.str();
}
