// Reading a file that a player or a tool hands the game (a script, a drive
// script) without trusting it to be one: no waiting on a pipe, no reading a
// device without end, no file larger than its kind can be.
#pragma once

#include <cstddef>
#include <string>

// Reads the whole regular file at path, of at most `limit` bytes. False with
// the reason in `problem` ("not found", "not a regular file", "larger than
// ...", the system's message).
bool ReadRegularFile(const char* path, size_t limit, std::string& bytes, std::string& problem);
