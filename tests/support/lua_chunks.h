// Precompiled Lua chunks for the tests that check the game refuses them.
#pragma once

#include <string>

// The source compiled by Lua 5.1 and dumped as a binary chunk, the way
// luac5.1 writes it. Empty when the source does not compile.
std::string PrecompiledChunk(const std::string& source);
