// The ten-place high-score table: player names and their scores, best first,
// kept in the text file "script/score" below the game folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ScoreEntry {
    // NUL-terminated, in the system code page (two bytes a Chinese
    // character), so at most 20 bytes of text.
    char name[21];
    int32_t score;
};

class ScoreTable {
public:
    static constexpr int kPlaces = 10;
    static constexpr size_t kNameSize = sizeof(ScoreEntry::name);

    // Rank order, place 1 first; only the first `count` are in use. The
    // unused ones stay zero-filled.
    ScoreEntry entries[kPlaces] = {};
    int32_t count = 0;

    // The ten entries a game starts with when it has no score file.
    void fillDefaults();
    // Whether a final score earns a place: a free place, or more points than
    // the tenth entry (an equal score is not enough).
    bool qualifies(int32_t score) const;
    // Stores a name (cut to whole characters of the system code page within
    // 20 bytes) and a score at index i.
    void set(int i, const char* name, int32_t score);
    // The index of the entry under that name, -1 when none.
    int placeOf(const char* name) const;
};

// The game's table. Until a score file is read it holds the default entries.
extern ScoreTable scoreTable;

// The name accepted on the name-entry screen, in the system code page, at most
// 20 bytes; the recording steps read it together with the board's score.
extern char playerName[ScoreTable::kNameSize];

// Where the score file lives: "script/score" below the game folder when the
// game runs from a folder it may write to, else "score" in the player's data
// folder ($XDG_DATA_HOME/tavorine).
std::string ScoreFilePath();

// Fills scoreTable from the score file, or with the defaults when it cannot
// be read: missing, not a regular file (a folder, a pipe, a device) or
// larger than a megabyte; all but a missing file are logged. The file is trusted only as far as it is safe: at most ten
// entries are read, a negative or unreadable count reads as none, a name is
// cut to 20 bytes at a character boundary, a score that is not a number reads
// as 0, and a file that ends early gives the entries read so far.
void ReadScoreFile();
void ReadScoreFile(const std::string& path);

// Records the board's score under playerName and rewrites the score file.
// Another game may be recording too: the folder is locked for the time it
// takes, and the table is read afresh from the file (when there is one to
// read) before the name goes in, so neither game's entry is lost. The new
// table goes to a temporary file beside the old one, is flushed to the disk
// and then renamed over it (a symbolic link is written through), so the old
// file stays whole until the new one is complete. If any step fails, the
// file and scoreTable are left as they were, the log says why and the
// answer is false with why, a sentence without its full stop.
bool WriteScoreFile(std::string& why);
bool WriteScoreFile(const std::string& path, std::string& why);

// The two recording steps (the player's name already in the table, or not),
// on scoreTable with playerName and the board's score. A name's blanks and
// other white space become "_" first, so that every name reads back as one
// word.
bool RecordExistingName();
void InsertNewEntry();
