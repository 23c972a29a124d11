// The command line: a saved game's name, --help and --version, and what is
// refused with the usage and exit status 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/command_line.h"
#include "support/test_paths.h"

namespace {

// Takes the vector by value because the program name goes in front as argv[0], which the parser
// does not treat as an argument. No null pointer ends the array, so the parser must go by the
// count.
CommandLine Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "/usr/games/tavorine");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

// One command line and its full outcome. run tells whether the game starts; exitCode is the status
// when it does not.
struct Case {
    std::vector<const char*> args;
    bool run;
    int exitCode;
    const char* savedGame;
    const char* outStart;  // what standard output begins with ("" for nothing)
    const char* errHas;    // what standard error holds ("" for nothing)
};

TEST(CommandLineTest, Cases)
{
    const Case cases[] = {
        {{}, true, 0, "", "", ""},
        {{"game.tvr"}, true, 0, "game.tvr", "", ""},
        {{"/home/a b/ü.tvr"}, true, 0, "/home/a b/ü.tvr", "", ""},
        {{"--", "-odd.tvr"}, true, 0, "-odd.tvr", "", ""},
        {{"-"}, true, 0, "-", "", ""},
        {{"--help"}, false, 0, "", "Usage: tavorine [OPTION] [FILE.tvr]\n", ""},
        {{"-h", "--bogus"}, false, 0, "", "Usage: tavorine", ""},
        {{"game.tvr", "--version"}, false, 0, "", "Tavorine ", ""},
        {{"-V"}, false, 0, "", "Tavorine ", ""},
        {{"--bogus"}, false, 2, "", "", "tavorine: unknown option '--bogus'\nUsage: tavorine"},
        {{"-x", "game.tvr"}, false, 2, "", "", "unknown option '-x'"},
        {{"a.tvr", "b.tvr"}, false, 2, "", "", "only one saved game"},
        {{""}, false, 2, "", "", "an empty file name"},
    };
    for (const Case& c : cases) {
        // Brackets keep the arguments apart in a failure message, so an empty one still shows as
        // [].
        std::string name;
        for (const char* a : c.args) name += std::string("[") + a + "]";
        SCOPED_TRACE(name);
        const CommandLine line = Parse(c.args);
        EXPECT_EQ(line.run, c.run);
        EXPECT_EQ(line.exitCode, c.exitCode);
        EXPECT_EQ(line.savedGame, c.savedGame);
        // rfind from position 0 can match only at the start, which makes this a prefix test. An
        // empty prefix matches any text, so the next check demands empty output for those cases.
        EXPECT_EQ(line.out.rfind(c.outStart, 0), 0u) << line.out;
        if (!*c.outStart) {
            EXPECT_EQ(line.out, "");
        }
        // Error text is searched anywhere, and an empty expectation again means that nothing may
        // be written.
        if (*c.errHas) {
            EXPECT_NE(line.err.find(c.errHas), std::string::npos) << line.err;
        } else {
            EXPECT_EQ(line.err, "");
        }
    }
}

// Compares the whole output, where the cases above look only at its beginning.
TEST(CommandLineTest, VersionIsTheProjects)
{
    const CommandLine line = Parse({"--version"});
    EXPECT_EQ(line.out, std::string("Tavorine ") + test_paths::kVersion + "\n");
}

}  // namespace
