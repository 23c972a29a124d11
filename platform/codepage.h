// Conversion between the system code page (a setting, GBK by default) and
// UTF-8, for text that leaves the game (logs, the state dump).
#pragma once

#include <string>

// Text of the code page as UTF-8; bytes that do not convert become U+FFFD.
std::string CodePageToUtf8(const std::string& text, const std::string& codepage);
