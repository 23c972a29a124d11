// Where the game's own files are, and where the files it writes for the
// player go.
//
// The game runs from its own folder (a build tree, an unpacked game) or
// installed (the executable in <prefix>/bin, the data in
// <prefix>/share/tavorine). Files it writes go beside the game only when it
// runs from its own folder and may write there; otherwise, and always for an
// installed game, they go to the player's XDG base directories.
#pragma once

#include <string>

// The folder the running executable is in, ending in '/'; empty when the
// system does not say.
const std::string& ExecutableFolder();

// The game folder, ending in '/': the executable's own folder, or
// <exe>/../share/tavorine/ when the executable sits in an installed bin/
// folder with the data beside it there.
const std::string& GameFolder();

enum class UserFileKind {
    Data,    // scores, saved games: $XDG_DATA_HOME/tavorine (~/.local/share/tavorine)
    State,   // the log: $XDG_STATE_HOME/tavorine (~/.local/state/tavorine)
    Config,  // the player's choices: $XDG_CONFIG_HOME/tavorine (~/.config/tavorine), always
};

// The folder for the player's files of a kind, ending in '/', created (with
// its parents) when missing: the game folder when Data and State files stay
// beside the game, else the per-user folder. Empty when no folder can be
// made.
std::string UserFileFolder(UserFileKind kind);
// The player's own folder of a kind, ending in '/' and created when missing,
// wherever the game runs from: for what belongs to the player rather than
// to a copy of the game (the unfinished game). Empty when no folder can be
// made.
std::string PerUserFileFolder(UserFileKind kind);

// A file the game writes. Beside the game it is `besideGame`, below the game
// folder (e.g. "script/score"), as long as the game runs from its own folder
// and that file's folder is writable; otherwise the per-user folder of the
// kind holds it under its own name ("score"). Config files are always
// per-user. Empty when no folder can be made.
std::string UserFilePath(UserFileKind kind, const std::string& besideGame);
