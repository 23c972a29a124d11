// The saved-game loader: any file is either refused, leaving the game as it
// was, or loaded into a game that then plays on for two seconds of frames
// (a ball in flight lands, lines clear, the clock runs) without fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "engine/hge.h"
#include "fuzz_support.h"
#include "scores/saved_game.h"
#include "screens/game_screen.h"
#include "toolkit/app.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        hge = hgeCreate(HGE_VERSION);
        CreateBoard(10, 10);
        return true;
    }();
    (void)ready;
    const std::string path = fuzz::WriteScratch("game.tvr", std::string(reinterpret_cast<const char*>(data), size));
    const int scoreBefore = board.score;
    if (!LoadGameFile(path.c_str())) {
        // Refused: nothing of the game in progress changed.
        if (board.score != scoreBefore) std::abort();
        return 0;
    }
    for (int frame = 0; frame < 120; ++frame) UpdateGameScreen(1.0f / 60);
    return 0;
}
