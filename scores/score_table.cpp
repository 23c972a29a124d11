#include "scores/score_table.h"

#include <cstring>

namespace {

// The default names are GBK, like every text of the game's own data:
// "Zelk小游戏9" down to "Zelk小游戏0".
#define ZELK_GAME "Zelk\xD0\xA1\xD3\xCE\xCF\xB7"

struct DefaultEntry {
    const char* name;
    int32_t score;
};

const DefaultEntry kDefaults[ScoreTable::kPlaces] = {
    {ZELK_GAME "9", 5000}, {ZELK_GAME "8", 2000}, {ZELK_GAME "7", 1500}, {ZELK_GAME "6", 1200},
    {ZELK_GAME "5", 1000}, {ZELK_GAME "4", 800},  {ZELK_GAME "3", 500},  {ZELK_GAME "2", 200},
    {ZELK_GAME "1", 100},  {ZELK_GAME "0", 50},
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
        // Whole characters only: a lead byte (0x81 and up) takes the next
        // byte with it.
        size_t n = 0;
        while (name[n]) {
            size_t width = static_cast<unsigned char>(name[n]) >= 0x81 && name[n + 1] ? 2 : 1;
            if (n + width > sizeof e.name - 1) break;
            n += width;
        }
        std::memcpy(e.name, name, n);
    }
    e.score = score;
}
