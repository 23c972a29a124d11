// Text bound for the log or the terminal that may hold bytes from a damaged
// file: made harmless and readable.
#pragma once

#include <string>

// Control characters (tab excepted) and bytes that do not form UTF-8 become
// \xNN; a backslash stays as it is. Valid UTF-8 text, Chinese included,
// passes unchanged.
std::string EscapeForLog(const std::string& text);

// Length of the UTF-8 character that starts at text[i]; 0 when the bytes
// there are not one: malformed, overlong, a surrogate or past U+10FFFF.
size_t Utf8CharLength(const std::string& text, size_t i);
// The same, and also 0 for a C1 control character, which terminals obey.
size_t Utf8SequenceLength(const std::string& text, size_t i);
