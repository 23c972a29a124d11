// Every sound the game ships, by name, with its renderer.
#pragma once

#include <string>
#include <vector>

#include "tools/sounds/dsp.h"

namespace synth {

enum class Kind { Effect, Music };

struct SoundEntry {
    std::string name;  // as given on the command line
    std::string file;  // below the game folder
    Kind kind;
    Buffer (*render)();
};

const std::vector<SoundEntry>& catalogue();

Buffer renderButton();
Buffer renderSelect();
Buffer renderRemove();
Buffer renderMove();
Buffer renderCannotMove();
Buffer renderMenuMusic();
Buffer renderGameMusic();

// Scales a finished effect so its loudest 50 ms sit at `rmsDb` (dBFS) but its
// peak never above `peakDb`, then fades the very ends to exact zero.
void finishEffect(Buffer& b, double rmsDb, double peakDb);

}  // namespace synth
