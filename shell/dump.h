// The game's state as JSON, for the drive script's "dump" command.
#pragma once

#include <string>

std::string DumpGameState();

// JSON pieces, always valid whatever they are given: a string literal of
// text meant as UTF-8 (control characters and bytes that are not UTF-8
// escaped as \u00XX), and a number (null for NaN and infinities).
std::string JsonString(const std::string& text);
std::string JsonNumber(double value);
