// The settings file beside the executable ("tavorine.conf"): `key = value`
// lines, `#` comments. Read once at start-up; never written by the game.
#pragma once

#include <string>

struct Settings {
    std::string packPassword;  // pack_password: the resource pack's password
    std::string homepage;      // homepage: the maker's web page
    std::string codepage = "GBK";  // codepage: the system code page
};

// Parses settings text; unknown keys and malformed lines are ignored, missing
// keys keep their defaults.
Settings ParseSettings(const std::string& text);

// Reads the file at path; a missing file gives the defaults.
Settings LoadSettings(const std::string& path);

// The settings of this run, read from "tavorine.conf" below the executable's
// folder on first use.
const Settings& GameSettings();
