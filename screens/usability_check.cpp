/*
 * Tests the loaded screens for buttons and balls that have no texture, then turns each gap into a
 * problem with the files to look at. The two check functions read globals that the screen loaders
 * fill, so they have to run after loading; called earlier, they would report screens that are
 * merely not loaded yet. Files are probed only once something has failed, so an intact game costs
 * no extra reads. The resulting list goes to ReportUsabilityProblems, which logs it and shows it
 * through UsabilityMessage.
 */
#include "screens/usability_check.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "board/board.h"
#include "engine/hge.h"
#include "platform/system.h"
#include "screens/game_over.h"
#include "screens/in_game_menu.h"
#include "screens/settings_screen.h"
#include "screens/start_menu.h"
#include "toolkit/app.h"
#include "toolkit/resource_manager.h"

namespace {

// The check casts 0 to 3 to BallState, so a state numbered 4 or higher would go unchecked until
// this is raised.
constexpr int kBallStates = 4;
// Pictures named per problem; the log has the rest.
constexpr size_t kPicturesNamed = 4;

// Loads the whole file through the engine just to learn whether that works, so a file inside an
// attached pack counts as well as one on disk. The data is freed at once.
bool Readable(const char* relative)
{
    DWORD size = 0;
    void* data = hge->Resource_Load(relative, &size);
    if (!data) return false;
    hge->Resource_Free(data);
    return true;
}

// A readable file is still named, only without the suffix: being there does not rule out damaged
// contents.
std::string FileState(const char* relative)
{
    return Readable(relative) ? std::string(relative) : std::string(relative) + " (missing)";
}

// The order matters: an empty button's animation must not be dereferenced.
bool Shown(const Button& button) { return !button.empty() && button.animation->getTexture() != 0; }

// The picture files behind the manager's animations that were built without
// their picture.
void AddMissingPictures(const ResourceManager* manager, std::vector<std::string>& files)
{
    if (!manager) return;
    std::vector<std::string> pictures;
    for (const ResourceEntry* e = manager->firstEntry(ResAnimation); e; e = e->next) {
        // Skips entries without an object, those whose picture did load, and those that name no
        // texture and so give nothing to report.
        if (!e->object || e->object->getTexture() != 0 || !e->texture[0]) continue;
        // An animation refers to its texture by resource name. The texture entry has the file name
        // a player can look for; without one, the resource name has to do.
        const ResourceEntry* texture = manager->findEntry(ResTexture, e->texture);
        const std::string file = texture && texture->filename[0] ? texture->filename : e->texture;
        // Several animations can share one picture, which should be named and counted once.
        if (std::find(pictures.begin(), pictures.end(), file) == pictures.end()) pictures.push_back(file);
    }
    if (pictures.empty()) return;
    std::sort(pictures.begin(), pictures.end());
    std::string named = "pictures not loaded (from image.dat or beside it): ";
    // Six missing files give the first four in sorted order, then " and 2 more".
    for (size_t i = 0; i < pictures.size() && i < kPicturesNamed; ++i) named += (i ? ", " : "") + pictures[i];
    if (pictures.size() > kPicturesNamed) named += " and " + std::to_string(pictures.size() - kPicturesNamed) + " more";
    files.push_back(named);
}

void CheckButtons(std::vector<UsabilityProblem>& problems, const char* what, const ScreenResources& screen,
                  const char* resourceScript, const char* layoutScript, std::initializer_list<const Button*> buttons)
{
    // One button that is not shown is enough to report the screen. The picture list added below
    // covers the screen's whole manager, so it can also name pictures that belong to no button.
    // Conversely, a missing background alone reports nothing.
    if (std::all_of(buttons.begin(), buttons.end(), [](const Button* b) { return Shown(*b); })) return;
    UsabilityProblem problem{what, {FileState(resourceScript), FileState(layoutScript)}};
    AddMissingPictures(screen.manager, problem.files);
    problems.push_back(problem);
}

}  // namespace

std::vector<UsabilityProblem> CheckStartupScreens()
{
    std::vector<UsabilityProblem> problems;
    if (!hge) return problems;

    // One flag for all colours and states: however many balls lack a picture, the player gets a
    // single problem. Colours count from 1, states from 0.
    bool ballsShown = true;
    for (int state = 0; state < kBallStates; ++state)
        for (int color = 1; color <= kBallColors; ++color) {
            const Animation* ball = BallAnimation(color, static_cast<BallState>(state));
            if (!ball || ball->getTexture() == 0) ballsShown = false;
        }
    if (!ballsShown) {
        UsabilityProblem problem{"the balls cannot be shown", {FileState("res/block.pak")}};
        AddMissingPictures(BallResources(), problem.files);
        problems.push_back(problem);
    }
    CheckButtons(problems, "the start menu lacks buttons", startMenuResources, "res/start.pak", "script/start.luac",
                 {&startButton, &continueButton, &setButton, &helpButton, &moreButton, &exitButton, &topButton});
    CheckButtons(problems, "the game's buttons are missing", inGameMenuResources, "res/menu.pak", "script/menu.luac",
                 {&menuMainButton, &menuBackButton, &menuHelpButton, &menuSettingsButton, &menuSaveButton});
    CheckButtons(problems, "the settings panel lacks its knobs or buttons", settingsResources, "res/set.pak",
                 "script/set.luac", {&effectsKnob, &musicKnob, &settingsOkButton, &settingsCancelButton});
    return problems;
}

std::vector<UsabilityProblem> CheckGameOverScreen()
{
    std::vector<UsabilityProblem> problems;
    if (!hge) return problems;
    CheckButtons(problems, "the game-over panel has no way back", gameOverResources, "res/game-fail.pak",
                 "script/game-fail.luac", {&backButton});
    return problems;
}

namespace {

// Message boxes do not wrap their text: lines of at most this many
// characters, broken at spaces.
constexpr size_t kLineLength = 64;

// Fills each line greedily, with the indent counted in the limit: a line of 60 characters takes a
// word of 3 (60 + 1 + 3 = 64), while a word of 4 starts a new line. A word longer than the limit
// is left whole, so a long path is never split. The result ends in a newline, even for empty text.
std::string Wrapped(const std::string& text, const std::string& indent)
{
    std::string out, line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        if (!line.empty() && line.size() + 1 + word.size() > kLineLength) {
            out += line + "\n";
            line = indent + word;
        } else {
            line += (line.empty() ? indent : " ") + word;
        }
        // After the last word, end is the text's size, so start passes it and the loop ends.
        start = end + 1;
    }
    return out + line + "\n";
}

}  // namespace

std::string UsabilityMessage(const std::vector<UsabilityProblem>& problems)
{
    std::string text = "Some of the game's files are missing or damaged:\n\n";
    for (const UsabilityProblem& p : problems) {
        std::string what = p.what;
        // The cast is needed because toupper is undefined for negative char values other than EOF.
        if (!what.empty()) what[0] = char(std::toupper(static_cast<unsigned char>(what[0])));
        text += what + ".\n";
        for (const std::string& file : p.files) text += Wrapped(file, "    ");
    }
    text += "\n" + Wrapped(
                       "The game goes on, but these parts may not work. Escape closes a panel and quits from "
                       "the start menu; the window's close button always quits.",
                       "");
    // The message can be built without an engine or a named log; it then just omits the log's
    // path.
    const char* log = hge ? hge->System_GetState(HGE_LOGFILE) : nullptr;
    if (log && *log) text += "The log has the details:\n" + GamePath(log) + "\n";
    return text;
}

void ReportUsabilityProblems(const std::vector<UsabilityProblem>& problems)
{
    if (problems.empty() || !hge) return;
    // Logged before the box is shown, so the details the message points to are already written.
    for (const UsabilityProblem& p : problems) {
        std::string files;
        for (size_t i = 0; i < p.files.size(); ++i) files += (i ? ", " : "") + p.files[i];
        hge->System_Log("Not usable: %s (%s)", p.what.c_str(), files.c_str());
    }
    ShowWarningMessage("Tavorine", UsabilityMessage(problems).c_str());
}
