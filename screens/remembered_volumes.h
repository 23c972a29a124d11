// What the settings panel remembers between runs, in a small file of the
// player's own ($XDG_CONFIG_HOME/tavorine/volumes.conf): the two volumes and
// the "show next balls" switch.
#pragma once

#include <string>

struct Volumes {
    float effects = 1;  // 0 silent .. 1 full
    float music = 1;
    bool showNextBalls = false;
};

// "effects = v" and "music = v" lines, held to 0..1, and "show_next = 0|1";
// # comments. A value that does not read keeps what `volumes` held, unknown
// keys are ignored (files of older and newer games load alike). True when
// the text gave at least one of them.
bool ParseVolumes(const std::string& text, Volumes& volumes);
std::string FormatVolumes(const Volumes& volumes);

// The file; empty when the player has no folder for it.
std::string VolumesPath();
// False, leaving `volumes` alone, when there is no file or nothing in it.
bool LoadRememberedVolumes(Volumes& volumes);
// Written whole or not at all: a half-written file is never left behind.
// False with the reason in why.
bool SaveRememberedVolumes(const Volumes& volumes, std::string& why);
