#include "shell/startup_problem.h"

#include <sys/stat.h>

#include <sstream>

#include "platform/settings.h"
#include "platform/system.h"
#include "shell/app.h"

namespace {

const char* const kDataFolders[] = {"res", "script", "sound", "image"};

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

const char kReinstall[] = "Reinstalling the game puts it right.";

}  // namespace

std::string StartupProblem(const std::string& gameFolder, const Settings& settings,
                           const std::string& settingsPath, const std::string& packError)
{
    std::string missing;
    for (const char* folder : kDataFolders) {
        if (IsDirectory(gameFolder + folder)) continue;
        missing += "\n    " + gameFolder + folder;
    }
    if (!missing.empty())
        return "Tavorine can't start: its data folders are missing:" + missing + "\n\n" + kReinstall;

    if (!settings.problem.empty())
        return "Tavorine can't start: its settings file can't be read.\n\n    " + settingsPath + ": " +
               settings.problem +
               "\n\nThe file holds the password of the game's picture pack, so everyone who "
               "plays must be able to read it (chmod a+r). " + kReinstall;

    if (!packError.empty()) {
        std::string text = "Tavorine can't start: its picture pack can't be opened.\n\n    " + packError;
        if (packError.find("password") != std::string::npos)
            text += "\n\nThe password is the pack_password line of " + settingsPath +
                    "; that file and the pack must come from the same build.";
        return text + "\n\n" + kReinstall;
    }
    return {};
}

void ReportStartupProblem(const std::string& problem)
{
    // The start-up script names the log; without it the problem still gets
    // one.
    if (!hge->System_GetState(HGE_LOGFILE)) hge->System_SetState(HGE_LOGFILE, "tavorine.log");
    std::istringstream lines(problem);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty()) hge->System_Log("%s", line.c_str());
    ShowErrorMessage("Tavorine", problem.c_str());
}
