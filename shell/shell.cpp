#include "shell/shell.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "audio/sound_bank.h"
#include "board/board.h"
#include "board/clock.h"
#include "board/game_phase.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "scores/high_score_screen.h"
#include "scores/name_entry.h"
#include "scores/saved_game.h"
#include "screens/game_screen.h"
#include "screens/help_screen.h"
#include "screens/in_game_menu.h"
#include "screens/navigator.h"
#include "screens/notice.h"
#include "screens/settings_screen.h"
#include "screens/start_menu.h"
#include "screens/usability_check.h"
#include "shell/dump.h"
#include "shell/keyboard.h"
#include "shell/startup_problem.h"
#include "shell/startup_script.h"
#include "toolkit/app.h"
#include "toolkit/input_state.h"

namespace {

// Set once the first frame is on screen: what it does not need loads after.
bool firstFrameShown = false;

}  // namespace

bool FrameFunc()
{
    if (firstFrameShown) SoundBank::finishLoading();
    float dt = hge->Timer_GetDelta();
    inputState.update();
    UpdateScene(dt);
    return false;
}

bool RenderFunc()
{
    hge->Gfx_BeginScene(0);
    hge->Gfx_Clear(0xFFFFFFFF);
    RenderScene();
    hge->Gfx_EndScene();
    if (!firstFrameShown) {
        firstFrameShown = true;
        // Opened now, the device (and the mixer's room for its voices) no
        // longer holds up the first frame; the next frame takes it and
        // starts the music.
        SoundBank::openDeviceSoon();
    }
    return false;
}

bool FocusLostFunc()
{
    SoundBank::pauseAll();
    return false;
}

bool FocusGainFunc()
{
    SoundBank::resumeAll();
    return false;
}

namespace {

// A saved game named on the command line, as the continue button would load
// it; a refused file says so and leaves the start menu.
void OpenSavedGameAtStart(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    const std::string full = error ? path : absolute.lexically_normal().string();
    // The file chooser opens here next time.
    gameFileName = full;
    LoadGameFile(full.c_str());
}

}  // namespace

void UpdateScene(float dt)
{
    UpdateShortcutKeys();
    switch (currentScene) {
    case SceneId::Game: UpdateGameScreen(dt); break;
    case SceneId::StartMenu: UpdateStartMenu(); break;
    case SceneId::Help: UpdateHelpScreen(); break;
    case SceneId::Settings: UpdateSettingsScreen(); break;
    case SceneId::HighScores:
        // A click anywhere closes the table, and so do Enter and Space.
        if (UpdateHighScoreScreen()) Navigate(Outcome::HighScoresClosed);
        break;
    }
    UpdateNotice(dt);
}

void RenderScene()
{
    switch (currentScene) {
    case SceneId::Game: RenderGameScreen(); break;
    case SceneId::StartMenu: RenderStartMenu(); break;
    case SceneId::Help: RenderHelpScreen(); break;
    case SceneId::Settings:
        RenderStartMenu();
        RenderSettingsScreen();
        break;
    case SceneId::HighScores:
        RenderStartMenu();
        RenderHighScoreScreen();
        break;
    }
    RenderNotice();
}

void InitialiseGame()
{
    LoadBallAnimations();
    LoadGameBackground();
    SoundBank::loadFiles();
    LoadStartMenu();
    LoadInGameMenu();
    LoadSettingsScreen();
    LoadGameClock();
    LoadNameEntry();
    // Last: it also reads the score file.
    LoadHighScoreScreen();
    // Said once, before play starts: which screens a damaged game folder
    // left without their buttons or balls.
    ReportUsabilityProblems(CheckStartupScreens());
    SoundBank::play(startMenuMusic, true);
    CreateBoard(10, 10);
}

int RunGame(const std::string& savedGame)
{
    hge = hgeCreate(HGE_VERSION);
    const Settings& settings = GameSettings();
    // A pack that does not open leaves the game without pictures: that is
    // reported below, once the log is named.
    const bool packAttached = hge->Resource_AttachPack("image.dat", settings.packPassword.c_str());
    const std::string packError = packAttached ? "" : hge->System_GetErrorMessage();

    hge->System_SetState(HGE_FRAMEFUNC, FrameFunc);
    hge->System_SetState(HGE_RENDERFUNC, RenderFunc);
    hge->System_SetState(HGE_FOCUSLOSTFUNC, FocusLostFunc);
    hge->System_SetState(HGE_FOCUSGAINFUNC, FocusGainFunc);

    hge->System_SetState(HGE_WINDOWED, true);
    hge->System_SetState(HGE_HIDEMOUSE, false);
    hge->System_SetState(HGE_USESOUND, false);
    hge->System_SetState(HGE_SHOWSPLASH, false);
    hge->System_SetState(HGE_ICON, 101);
    hge->System_SetState(HGE_SCREENBPP, 32);
    hge->System_SetState(HGE_CODEPAGE, settings.codepage.c_str());
    // The log the start-up script names, or this one when the script is
    // missing or broken: a damaged game folder still leaves a log saying why.
    hge->System_SetState(HGE_LOGFILE, "tavorine.log");

    RunStartupScript();
    hgetest::SetDumpFunction(DumpGameState);

    int exitCode = 0;
    const std::string problem = StartupProblem(GamePath(), settings, GameSettingsPath(), packError);
    if (!problem.empty()) {
        ReportStartupProblem(problem);
        exitCode = 1;
    } else {
        if (hge->System_Initiate()) {
            InitialiseGame();
            if (!savedGame.empty()) OpenSavedGameAtStart(savedGame);
            hge->System_Start();
            // Quiet at once, while the window goes.
            SoundBank::pauseAll();
            // However the game was left (the window closed, the session ending),
            // the game in progress is there to resume.
            KeepUnfinishedGame();
        } else {
            ShowErrorMessage("Error", hge->System_GetErrorMessage());
        }
    }

    hge->System_Shutdown();
    hge->Release();
    hge = nullptr;
    return exitCode;
}
