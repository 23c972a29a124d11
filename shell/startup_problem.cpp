/*
 * Decides whether the game can start and words the reason if it cannot. StartupProblem checks the
 * data folders, then the settings file, then the picture pack, and returns the text for the first
 * that fails, or an empty string. The settings come before the pack because they hold its
 * password: if they cannot be read, a pack error may be no more than the result.
 * ReportStartupProblem then logs the text and shows it.
 */
#include "shell/startup_problem.h"

#include <filesystem>
#include <sstream>

#include "platform/settings.h"
#include "platform/system.h"
#include "toolkit/app.h"

namespace {

// These names are appended directly to gameFolder, which therefore has to end in a separator.
const char* const kDataFolders[] = {"res", "script", "sound", "image"};

bool IsDirectory(const std::string& path)
{
    std::error_code error;
    // The error_code overload does not throw on a failed lookup; such a folder counts as missing.
    return std::filesystem::is_directory(path, error);
}

const char kReinstall[] = "Reinstalling the game puts it right.";

// Message boxes do not wrap their text: prose is broken into lines here.
std::string Wrap(const std::string& prose, size_t width = 72)
{
    std::string out, line, word;
    std::istringstream words(prose);
    // Reading by words collapses repeated spaces and line breaks. That suits prose but could alter
    // a path, which is why paths go through PathLine instead.
    while (words >> word) {
        // A line of 68 characters takes a word of 3 (68 + 1 + 3 = 72), but not one of 4. A word
        // wider than the limit gets a line to itself.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}

// A file's path on a line of its own, indented.
std::string PathLine(const std::string& path) { return "    " + path + "\n"; }

}  // namespace

std::string StartupProblem(const std::string& gameFolder, const Settings& settings, const std::string& settingsPath,
                           const std::string& packError)
{
    std::string missing;
    for (const char* folder : kDataFolders) {
        if (IsDirectory(gameFolder + folder)) continue;
        // Collects every missing folder, so that one message names them all.
        missing += "\n    " + gameFolder + folder;
    }
    if (!missing.empty())
        return "Tavorine can't start: its data folders are missing:\n" + missing + "\n\n" + kReinstall;

    if (!settings.problem.empty())
        return "Tavorine can't start: its settings file can't be read (" + settings.problem + "):\n\n" +
               PathLine(settingsPath) + "\n" +
               Wrap(
                   "The file holds the password of the game's picture pack, so everyone who plays "
                   "must be able to read it (chmod a+r). " +
                   std::string(kReinstall));

    if (!packError.empty()) {
        // The engine says "Resource pack PATH not attached: REASON".
        std::string pack = gameFolder + "image.dat", reason = packError;
        const std::string lead = "Resource pack " + pack + " not attached: ";
        // If the engine's text does not start with exactly this lead, the whole text is kept as
        // the reason, so nothing is lost.
        if (packError.compare(0, lead.size(), lead) == 0) reason = packError.substr(lead.size());
        std::string text =
            "Tavorine can't start: its picture pack can't be opened (" + reason + "):\n\n" + PathLine(pack) + "\n";
        // Depends on the wording of the engine's error: without the word "password" in it, this
        // hint is left out.
        if (packError.find("password") != std::string::npos)
            text += "The password is the pack_password line of\n" + PathLine(settingsPath) +
                    Wrap("and that file and the pack must come from the same build.") + "\n";
        return text + kReinstall;
    }
    return {};
}

void ReportStartupProblem(const std::string& problem)
{
    // The start-up script names the log; without it the problem still gets
    // one.
    if (!hge->System_GetState(HGE_LOGFILE)) hge->System_SetState(HGE_LOGFILE, "tavorine.log");
    // Logged line by line without the blank ones. The "%s" keeps a percent sign in a path from
    // being read as a format.
    std::istringstream lines(problem);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty()) hge->System_Log("%s", line.c_str());
    ShowErrorMessage("Tavorine", problem.c_str());
}
