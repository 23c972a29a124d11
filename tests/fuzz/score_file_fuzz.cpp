// The score-file reader: any file gives a table of at most ten entries, each
// name a terminated string of at most 20 bytes, and once a result is
// recorded the table written reads back as the same table (a damaged file
// must not go on damaging itself).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "engine/hge.h"
#include "fuzz_support.h"
#include "scores/score_table.h"

namespace {

bool Valid(const ScoreTable& table)
{
    if (table.count < 0 || table.count > ScoreTable::kPlaces) return false;
    for (int i = 0; i < table.count; ++i)
        if (std::memchr(table.entries[i].name, '\0', ScoreTable::kNameSize) == nullptr) return false;
    return true;
}

bool Same(const ScoreTable& a, const ScoreTable& b)
{
    if (a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i)
        if (std::strcmp(a.entries[i].name, b.entries[i].name) != 0 || a.entries[i].score != b.entries[i].score)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Held for the run: the writer logs through the engine.
    static HGE* engine = hgeCreate(HGE_VERSION);
    (void)engine;
    const std::string path = fuzz::WriteScratch("score", std::string(reinterpret_cast<const char*>(data), size));
    ReadScoreFile(path);
    if (!Valid(scoreTable)) std::abort();
    // A game's result recorded as the name-entry screen does it.
    std::strcpy(playerName, "fuzz");
    SetBoardScore(60);
    std::string why;
    if (!WriteScoreFile(path, why)) std::abort();
    const ScoreTable written = scoreTable;
    ReadScoreFile(path);
    if (!Same(written, scoreTable)) std::abort();
    return 0;
}
