#pragma once

// Where the files a test reads are in this checkout and build. The build
// writes them into a small source of each test program, so that no other
// test source holds a folder and each compiles the same in every checkout
// (a compiler cache then serves a fresh clone).
namespace test_paths {
extern const char* const kSourceDir;  // the checkout
extern const char* const kGameDir;    // the built game folder
extern const char* const kTestData;   // tests/<folder>/data of this program
extern const char* const kVersion;    // the game's version
}  // namespace test_paths
