// The two volumes of the settings panel, remembered between runs in a small
// file of the player's own ($XDG_CONFIG_HOME/tavorine/volumes.conf).
#pragma once

#include <string>

struct Volumes {
    float effects = 1;  // 0 silent .. 1 full
    float music = 1;
};

// "effects = v" and "music = v" lines, # comments; values are held to 0..1,
// anything else is ignored. True when the text gave at least one volume.
bool ParseVolumes(const std::string& text, Volumes& volumes);
std::string FormatVolumes(const Volumes& volumes);

// The file; empty when the player has no folder for it.
std::string VolumesPath();
// False, leaving `volumes` alone, when there is no file or nothing in it.
bool LoadRememberedVolumes(Volumes& volumes);
// Written whole or not at all: a half-written file is never left behind.
// False with the reason in why.
bool SaveRememberedVolumes(const Volumes& volumes, std::string& why);
