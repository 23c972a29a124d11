#include "shell/shell.h"

#include "audio/sound_bank.h"
#include "board/board.h"
#include "board/clock.h"
#include "board/game_phase.h"
#include "board/game_screen.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "shell/app.h"
#include "shell/dump.h"
#include "shell/help_screen.h"
#include "shell/input_state.h"
#include "shell/scene.h"
#include "shell/startup_script.h"
#include "shell/usability_check.h"
#include "screens/in_game_menu.h"
#include "screens/settings_screen.h"
#include "screens/start_menu.h"

bool FrameFunc()
{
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

bool UpdateScene(float dt)
{
    switch (currentScene) {
    case SceneId::Game:
        UpdateGameScreen(dt);
        break;
    case SceneId::StartMenu:
        UpdateStartMenu();
        break;
    case SceneId::Help:
        UpdateHelpScreen();
        break;
    case SceneId::Settings:
        UpdateSettingsScreen();
        break;
    case SceneId::HighScores:
        // A click anywhere closes the table.
        if (inputState.pressed(HGEK_LBUTTON)) currentScene = SceneId::StartMenu;
        break;
    }
    return false;
}

bool RenderScene()
{
    switch (currentScene) {
    case SceneId::Game:
        RenderGameScreen();
        break;
    case SceneId::StartMenu:
        RenderStartMenu();
        break;
    case SceneId::Help:
        RenderHelpScreen();
        break;
    case SceneId::Settings:
        RenderStartMenu();
        RenderSettingsScreen();
        break;
    case SceneId::HighScores:
        RenderStartMenu();
        break;
    }
    return false;
}

void InitialiseGame()
{
    LoadBallAnimations();
    LoadGameBackground();
    SoundBank::load();
    LoadStartMenu();
    LoadInGameMenu();
    LoadSettingsScreen();
    LoadGameClock();
    // Said once, before play starts: which screens a damaged game folder
    // left without their buttons or balls.
    ReportUsabilityProblems(CheckStartupScreens());
    SoundBank::play(startMenuMusic, true);
    CreateBoard(10, 10);
}

int RunGame()
{
    hge = hgeCreate(HGE_VERSION);
    hge->Resource_AttachPack("image.dat", GameSettings().packPassword.c_str());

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
    hge->System_SetState(HGE_CODEPAGE, GameSettings().codepage.c_str());
    // The log the start-up script names, or this one when the script is
    // missing or broken: a damaged game folder still leaves a log saying why.
    hge->System_SetState(HGE_LOGFILE, "tavorine.log");

    RunStartupScript();
    hgetest::SetDumpFunction(DumpGameState);

    if (hge->System_Initiate()) {
        InitialiseGame();
        hge->System_Start();
    } else {
        ShowErrorMessage("Error", hge->System_GetErrorMessage());
    }

    hge->System_Shutdown();
    hge->Release();
    hge = nullptr;
    return 0;
}
