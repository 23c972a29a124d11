// The settings file beside the executable ("tavorine.conf"): `key = value`
// lines, `#` comments. Read once at start-up; never written by the game.
#pragma once

#include <functional>
#include <string>

struct Settings {
    std::string packPassword;      // pack_password: the resource pack's password
    std::string homepage;          // homepage: the maker's web page
    std::string codepage = "GBK";  // codepage: the system code page
    // Why the file could not be read ("No such file or directory",
    // "Permission denied", ...); empty when it was.
    std::string problem;
};

// Calls take(key, value) for every "key = value" line of text, both trimmed
// of blanks; blank lines, # comments and lines without "=" are skipped.
void ForEachSettingLine(const std::string& text,
                        const std::function<void(const std::string& key, const std::string& value)>& take);

// Parses settings text; unknown keys and malformed lines are ignored, missing
// keys keep their defaults.
Settings ParseSettings(const std::string& text);

// Reads the file at path; a file that cannot be read gives the defaults and
// says why in `problem`.
Settings LoadSettings(const std::string& path);

// Where the settings of this run come from: "tavorine.conf" in the game
// folder.
std::string GameSettingsPath();
// The settings of this run, read on first use.
const Settings& GameSettings();
