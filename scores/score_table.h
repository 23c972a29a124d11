// The ten-place high-score table: player names and their scores, best first.
#pragma once

#include <cstddef>
#include <cstdint>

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
    // Stores a name (cut to whole characters within 20 bytes) and a score at
    // index i.
    void set(int i, const char* name, int32_t score);
};

// The game's table. Until a score file is read it holds the default entries.
extern ScoreTable scoreTable;
