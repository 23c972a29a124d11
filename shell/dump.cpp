#include "shell/dump.h"

#include <sstream>

#include "audio/sound_bank.h"
#include "board/game_dump.h"
#include "board/game_phase.h"
#include "shell/scene.h"

std::string DumpGameState()
{
    std::ostringstream json;
    json << "{\n";
    json << "  \"scene\": " << static_cast<int>(currentScene) << ",\n";
    json << "  \"phase\": " << static_cast<int>(gamePhase) << ",\n";
    json << DumpBoardJsonFields() << ",\n";
    json << "  \"volumes\": {\"effects\": " << SoundBank::effectsVolume()
         << ", \"music\": " << SoundBank::musicVolume() << "}\n";
    json << "}\n";
    return json.str();
}
