#include "screens/start_menu.h"

#include <cctype>
#include <string>

#include <luabind/function.hpp>
#include <luabind/scope.hpp>

#include "board/board.h"
#include "board/clock.h"
#include "engine/hge.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "scores/saved_game.h"
#include "screens/in_game_menu.h"
#include "screens/key_focus.h"
#include "screens/navigator.h"
#include "screens/notice.h"
#include "toolkit/app.h"
#include "toolkit/input_state.h"

ScreenResources startMenuResources;
// Destroyed at exit in the reverse order.
Button startButton;
Button continueButton;
Button setButton;
Button helpButton;
Button moreButton;
Button exitButton;
Button topButton;

namespace {

void LoadBack(const char* name, float x, float y)
{
    startMenuResources.background.load(startMenuResources.animation(name), x, y);
}

// Update order; drawing puts the high-score button before help.
Button* const kUpdateOrder[] = {&startButton, &continueButton, &setButton, &helpButton,
                                &moreButton,  &exitButton,     &topButton};
Button* const kRenderOrder[] = {&startButton, &continueButton, &setButton, &topButton,
                                &helpButton,  &moreButton,     &exitButton};
// The keyboard walks the buttons as they stand, top to bottom, then the
// bottom row left to right.
Button* const kFocusOrder[] = {&startButton, &continueButton, &topButton, &setButton,
                               &helpButton,  &moreButton,     &exitButton};
KeyFocus startMenuFocus;

// The homepage setting as an address: web addresses as they are; a file name
// (the manual installed with the game, by default) below the game folder,
// or an absolute path, as a file address.
std::string GamePageAddress(const std::string& setting)
{
    if (setting.empty() || setting.find("://") != std::string::npos) return setting;
    const std::string path = setting[0] == '/' ? setting : GamePath(setting.c_str());
    static const char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            address += static_cast<char>(c);
        } else {
            address += '%';
            address += kHex[c >> 4];
            address += kHex[c & 15];
        }
    }
    return address;
}

// The address last handed to the opener, for the log.
std::string moreAddress;

void ShowMoreProblem(const std::string& why)
{
    hge->System_Log("The More button's page %s was not opened: %s", moreAddress.c_str(), why.c_str());
    ShowNotice("The More page cannot be opened", why, 400, 560, 6);
}

// The More button's address: said on screen when nothing can open it.
void OpenHomepage()
{
    moreAddress = GamePageAddress(GameSettings().homepage);
    std::string why;
    if (OpenUrl(moreAddress.c_str(), why)) return;
    ShowMoreProblem(why);
}

void OnClick(Button* button)
{
    if (button == &startButton) {
        StartNewGame();
    } else if (button == &continueButton) {
        ChooseAndLoadGame();
    } else if (button == &setButton) {
        Navigate(Outcome::SettingsOpened);
    } else if (button == &helpButton) {
        Navigate(Outcome::HelpOpened);
    } else if (button == &moreButton) {
        OpenHomepage();
    } else if (button == &exitButton) {
        PostQuitMessage(0);
    } else if (button == &topButton) {
        Navigate(Outcome::HighScoresOpened);
    }
}

}  // namespace

void LoadStartMenu(const char* resourceScriptPath, const char* layoutScriptPath)
{
    startMenuFocus.hide();
    startMenuResources.loadResources(resourceScriptPath, {&startButton, &continueButton, &setButton, &helpButton,
                                                          &moreButton, &exitButton, &topButton});
    RunLayoutScript(layoutScriptPath, [](lua_State* L) {
        // clang-format off
        luabind::module(L)[
            luabind::def("loadStart", &LoadScreenButton<&startMenuResources, &startButton>),
            luabind::def("loadContinue", &LoadScreenButton<&startMenuResources, &continueButton>),
            luabind::def("loadSet", &LoadScreenButton<&startMenuResources, &setButton>),
            luabind::def("loadHelp", &LoadScreenButton<&startMenuResources, &helpButton>),
            luabind::def("loadMore", &LoadScreenButton<&startMenuResources, &moreButton>),
            luabind::def("loadExit", &LoadScreenButton<&startMenuResources, &exitButton>),
            luabind::def("loadTop", &LoadScreenButton<&startMenuResources, &topButton>),
            luabind::def("loadBack", &LoadBack)
        ];
        // clang-format on
    });
    // The first screen shown: its pictures decode while start-up goes on.
    if (startMenuResources.manager) startMenuResources.manager->decodeTexturesAhead();
}

void LoadStartMenu() { LoadStartMenu(GamePath("res/start.pak").c_str(), GamePath("script/start.luac").c_str()); }

void LetGoStartMenuPictures()
{
    if (startMenuResources.manager) startMenuResources.manager->letGoTextures();
}

void StartNewGame()
{
    clockSeconds = 0;
    clockMinutes = 0;
    clockHours = 0;
    HideInGameMenuFocus();
    Navigate(Outcome::NewGameStarted);
    CreateBoard(board.columns, board.rows);
    // A new game starts from nothing; the last game's points must not carry
    // over into its display or its high-score entry.
    SetBoardScore(0);
    // The game left unfinished is given up for this one.
    ForgetUnfinishedGame();
}

void UpdateStartMenu()
{
    std::string why;
    if (TakeOpenerFailure(why)) ShowMoreProblem(why);
    const ButtonPointer pointer = startMenuFocus.update(kFocusOrder);
    UpdateButtons(kUpdateOrder, pointer.x, pointer.y, pointer.edge, OnClick);
}

void RenderStartMenu()
{
    startMenuResources.background.render();
    for (Button* b : kRenderOrder) b->render();
    // Only the menu's own scene shows the ring, not the panels over it.
    if (currentScene == SceneId::StartMenu) startMenuFocus.render();
}
