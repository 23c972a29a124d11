#include "scores/score_table.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "engine/hge.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/user_files.h"
#include "platform/white_space.h"
#include "toolkit/app.h"

namespace {

// The default names are GBK, like every text of the game's own data:
// "Zelk小游戏9" down to "Zelk小游戏0".
#define ZELK_GAME "Zelk\xD0\xA1\xD3\xCE\xCF\xB7"

struct DefaultEntry {
    const char* name;
    int32_t score;
};

const DefaultEntry kDefaults[ScoreTable::kPlaces] = {
    {ZELK_GAME "9", 5000}, {ZELK_GAME "8", 2000}, {ZELK_GAME "7", 1500}, {ZELK_GAME "6", 1200}, {ZELK_GAME "5", 1000},
    {ZELK_GAME "4", 800},  {ZELK_GAME "3", 500},  {ZELK_GAME "2", 200},  {ZELK_GAME "1", 100},  {ZELK_GAME "0", 50},
};

#undef ZELK_GAME

ScoreTable WithDefaults()
{
    ScoreTable table;
    table.fillDefaults();
    return table;
}

}  // namespace

ScoreTable scoreTable = WithDefaults();
char playerName[ScoreTable::kNameSize] = {};

void ScoreTable::fillDefaults()
{
    count = kPlaces;
    for (int i = 0; i < kPlaces; ++i) set(i, kDefaults[i].name, kDefaults[i].score);
}

bool ScoreTable::qualifies(int32_t score) const
{
    if (count < kPlaces) return true;
    return entries[kPlaces - 1].score < score;
}

void ScoreTable::set(int i, const char* name, int32_t score)
{
    if (i < 0 || i >= kPlaces) return;
    ScoreEntry& e = entries[i];
    std::memset(e.name, 0, sizeof e.name);
    if (name) {
        const std::string text = name;
        // The defaults and typed names fit; only a long name needs the code
        // page to find where its last whole character ends.
        const size_t n = text.size() < sizeof e.name ? text.size()
                                                     : CodePagePrefix(text, sizeof e.name - 1, GameSettings().codepage);
        std::memcpy(e.name, text.data(), n);
    }
    e.score = score;
}

// ------------------------------------------------------------ the file

namespace {

bool IsBlank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The file as a stream of words: runs of anything but white space. A word
// is kept only up to a length far beyond any name, so a damaged file costs
// no more memory than a good one.
class WordScanner {
public:
    explicit WordScanner(const std::string& text) : text_(text) {}

    // False at the end of the file.
    bool word(std::string& out)
    {
        out.clear();
        while (at_ < text_.size() && IsBlank(static_cast<unsigned char>(text_[at_]))) ++at_;
        for (; at_ < text_.size() && !IsBlank(static_cast<unsigned char>(text_[at_])); ++at_)
            if (out.size() < kKeptBytes) out += text_[at_];
        return !out.empty();
    }

    // The next word as a number: an optional sign and digits at its start,
    // held at the ends of the 32-bit range. False (and 0) when the word does
    // not start with one or the file has ended; the word is used up either
    // way, so the fields after it stay in step.
    bool number(int32_t& out)
    {
        out = 0;
        std::string w;
        if (!word(w)) return false;
        size_t p = 0;
        const bool negative = p < w.size() && w[p] == '-';
        if (p < w.size() && (w[p] == '+' || w[p] == '-')) ++p;
        if (p >= w.size() || w[p] < '0' || w[p] > '9') return false;
        long long value = 0;
        for (; p < w.size() && w[p] >= '0' && w[p] <= '9'; ++p)
            if (value <= INT32_MAX) value = value * 10 + (w[p] - '0');
        if (negative) value = -value;
        out = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
        return true;
    }

private:
    static constexpr size_t kKeptBytes = 256;
    const std::string& text_;
    size_t at_ = 0;
};

// Blanks in a name would split it into two words in the file: each white
// space character becomes "_".
void ReplaceBlanksInPlayerName()
{
    playerName[sizeof playerName - 1] = 0;
    for (char* p = playerName; *p; ++p)
        if (IsBlank(*p)) *p = '_';
    // Wide blanks (an input method's full-width space) are characters of the
    // code page; find them through UTF-16.
    std::u16string wide;
    try {
        wide = CodePageToUtf16(playerName, GameSettings().codepage);
    } catch (const std::exception&) {
        return;
    }
    bool found = false;
    for (char16_t& c : wide)
        if (IsWhiteSpace(c)) {
            c = u'_';
            found = true;
        }
    if (!found) return;
    const std::string narrow = Utf16ToCodePage(wide, GameSettings().codepage);
    ScoreTable scratch;
    scratch.set(0, narrow.c_str(), 0);
    std::memcpy(playerName, scratch.entries[0].name, sizeof playerName);
}

std::string FormatTable(const ScoreTable& table)
{
    std::string text;
    char line[64];
    std::snprintf(line, sizeof line, "%s %d\n", "numplayer", static_cast<int>(table.count));
    text += line;
    for (int i = 0; i < table.count && i < ScoreTable::kPlaces; ++i) {
        text += "name ";
        text += table.entries[i].name;
        text += "\n";
        std::snprintf(line, sizeof line, "score %d\n", static_cast<int>(table.entries[i].score));
        text += line;
    }
    return text;
}

// The folder part of a path, "." when it has none.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Ten short lines; a hand-edited file may carry long junk, but a score file
// of megabytes is something else.
constexpr size_t kLargestScoreFile = 1u << 20;

void Log(const std::string& line)
{
    if (hge) hge->System_Log("%s", line.c_str());
}

// The table a file holds, trusted only as far as it is safe (see
// ReadScoreFile).
ScoreTable ParseTable(const std::string& text)
{
    ScoreTable table;
    WordScanner scan(text);
    std::string key, name;
    int32_t count = 0;
    if (!scan.word(key) || !scan.number(count) || count < 0) count = 0;
    if (count > ScoreTable::kPlaces) count = ScoreTable::kPlaces;
    int read = 0;
    for (int entry = 0; entry < count; ++entry) {
        if (!scan.word(key) || !scan.word(name)) break;
        int32_t score = 0;
        if (scan.word(key)) scan.number(score);
        table.set(read, name.c_str(), score);
        // A name that a NUL byte or the cut leaves empty could not be
        // written back as a word: the next read would take "score" for it.
        if (table.entries[read].name[0] != '\0') ++read;
    }
    if (read < ScoreTable::kPlaces) table.entries[read] = ScoreEntry{};
    table.count = read;
    return table;
}

// The file's table; false with why when there is no file to read (why is
// empty when the file is simply not there yet).
bool LoadTable(const std::string& path, ScoreTable& table, std::string& why)
{
    std::string text;
    const ReadStatus status = ReadSmallFile(path, kLargestScoreFile, text, why);
    if (status != ReadStatus::Read) {
        if (status == ReadStatus::CannotOpen && errno == ENOENT) why.clear();
        return false;
    }
    table = ParseTable(text);
    return true;
}

}  // namespace

std::string ScoreFilePath()
{
    // Beside the game where it may write there, else the player's own.
    return UserFilePath(UserFileKind::Data, "script/score");
}

void ReadScoreFile() { ReadScoreFile(ScoreFilePath()); }

void ReadScoreFile(const std::string& path)
{
    std::string why;
    ScoreTable table;
    if (LoadTable(path, table, why)) {
        scoreTable = table;
        return;
    }
    // No file yet is the usual first run; anything else is worth a line.
    if (!why.empty()) Log("Score file " + path + " not read: " + why + "; the default table is shown");
    scoreTable.fillDefaults();
}

bool RecordExistingName()
{
    ReplaceBlanksInPlayerName();
    ScoreTable& t = scoreTable;
    const int32_t s = board.score;
    int i = 0;
    while (i < t.count && std::strcmp(t.entries[i].name, playerName) != 0) ++i;
    if (i >= t.count) return false;
    // A name keeps its best score.
    if (t.entries[i].score >= s) return true;
    int p = i - 1;
    while (p >= 0 && t.entries[p].score <= s) --p;
    ++p;
    for (int k = i; k > p; --k) t.entries[k] = t.entries[k - 1];
    t.set(p, playerName, s);
    return true;
}

void InsertNewEntry()
{
    ReplaceBlanksInPlayerName();
    ScoreTable& t = scoreTable;
    const int32_t s = board.score;
    int p = 0;
    while (p < t.count && t.entries[p].score > s) ++p;
    if (p == t.count) {
        if (t.count < ScoreTable::kPlaces) {
            t.set(t.count, playerName, s);
            ++t.count;
        }
        return;
    }
    const int last = t.count < ScoreTable::kPlaces ? t.count : ScoreTable::kPlaces - 1;
    for (int k = last; k > p; --k) t.entries[k] = t.entries[k - 1];
    t.set(p, playerName, s);
    if (t.count < ScoreTable::kPlaces) ++t.count;
}

bool WriteScoreFile(std::string& why) { return WriteScoreFile(ScoreFilePath(), why); }

int ScoreTable::placeOf(const char* name) const
{
    for (int i = 0; i < count && i < kPlaces; ++i)
        if (name && std::strncmp(entries[i].name, name, kNameSize) == 0) return i;
    return -1;
}

bool WriteScoreFile(const std::string& path, std::string& why)
{
    if (path.empty()) {
        why = "There is no folder the game may keep it in";
        Log("Score not recorded: " + why);
        return false;
    }
    // Another game may be recording at the same moment: the two take turns
    // at the folder, and each builds on what the other wrote.
    const FileLock lock(FolderOf(path), why);
    if (lock.busy()) {
        Log("Score not recorded in " + path + ": " + why);
        return false;
    }
    const ScoreTable before = scoreTable;
    // With no readable file the table of this run stands.
    ScoreTable fresh;
    std::string unread;
    if (LoadTable(path, fresh, unread)) scoreTable = fresh;
    if (!RecordExistingName()) InsertNewEntry();
    // Written beside the old file and renamed over it once complete: a
    // failure on the way leaves the old file whole.
    if (!ReplaceFile(path, FormatTable(scoreTable), why)) {
        scoreTable = before;
        Log("Score not recorded in " + path + ": " + why);
        return false;
    }
    return true;
}
