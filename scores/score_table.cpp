#include "scores/score_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "engine/hge.h"
#include "platform/codepage.h"
#include "platform/settings.h"
#include "platform/user_files.h"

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
    explicit WordScanner(FILE* file) : file_(file) {}

    // False at the end of the file.
    bool word(std::string& out)
    {
        out.clear();
        int c;
        while ((c = std::getc(file_)) != EOF && IsBlank(c)) {
        }
        for (; c != EOF && !IsBlank(c); c = std::getc(file_))
            if (out.size() < kKeptBytes) out += static_cast<char>(c);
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
    FILE* file_;
};

bool IsWideBlank(char16_t c)
{
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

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
        if (IsWideBlank(c)) {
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

}  // namespace

std::string ScoreFilePath()
{
    // Beside the game where it may write there, else the player's own.
    return UserFilePath(UserFileKind::Data, "script/score");
}

void ReadScoreFile() { ReadScoreFile(ScoreFilePath()); }

void ReadScoreFile(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        scoreTable.fillDefaults();
        return;
    }
    ScoreTable table;
    WordScanner scan(file);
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
    std::fclose(file);
    table.count = read;
    scoreTable = table;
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

int ScoreTable::placeOf(const char* name) const
{
    for (int i = 0; i < count && i < kPlaces; ++i)
        if (name && std::strncmp(entries[i].name, name, kNameSize) == 0) return i;
    return -1;
}

bool WriteScoreFile() { return WriteScoreFile(ScoreFilePath()); }

bool WriteScoreFile(const std::string& path)
{
    // The new file is made complete beside the old one before it takes the
    // old one's place: a failure on the way leaves the old file whole.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    struct stat old;
    fchmod(fd, stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);

    const ScoreTable before = scoreTable;
    if (!RecordExistingName()) InsertNewEntry();
    const std::string text = FormatTable(scoreTable);

    bool ok = true;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        scoreTable = before;
        return false;
    }
    // Make the rename itself last.
    const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}
