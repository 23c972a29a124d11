/*
 * Runs the panel that ends a game, from loading its pictures to leaving it. The layout script's
 * functions fill the pictures and buttons kept here, once per run, on the first EnterGameOver.
 * Each entry then sets scoreQualifies, which steers both update and render: the card drawn,
 * whether the save button shows and whether its click counts. The ways out pass an outcome to
 * Navigate.
 */
#include "screens/game_over.h"

#include <string>

#include <luabind/function.hpp>
#include <luabind/scope.hpp>

#include "board/board.h"
#include "engine/hge.h"
#include "scores/saved_game.h"
#include "scores/score_table.h"
#include "screens/key_focus.h"
#include "screens/navigator.h"
#include "screens/usability_check.h"
#include "toolkit/app.h"
#include "toolkit/input_state.h"

ScreenResources gameOverResources;
LayoutPicture gameOverTitle;
LayoutPicture qualifyingCard;
LayoutPicture nonQualifyingCard;
float gameOverPanelX = 0, gameOverPanelY = 0;
Button saveButton;
Button backButton;
NumberDisplay finalScoreDigits;

bool gameOverLoaded = false;
namespace {
// The keyboard's ring: the save button first when it shows.
KeyFocus gameOverFocus;
}  // namespace
bool gameOverActive = false;
bool scoreQualifies = false;

namespace {

constexpr int32_t kFinalScoreX = 350;
constexpr int32_t kFinalScoreY = 293;

void LoadFail(const char* name, float x, float y) { gameOverTitle.load(gameOverResources.animation(name), x, y); }

void LoadFailback(const char* name, float x, float y)
{
    qualifyingCard.load(gameOverResources.animation(name), x, y);
    gameOverPanelX = x;
    gameOverPanelY = y;
}

void LoadFailback1(const char* name, float x, float y)
{
    nonQualifyingCard.load(gameOverResources.animation(name), x, y);
    gameOverPanelX = x;
    gameOverPanelY = y;
}

}  // namespace

void LoadGameOverScreen(const char* resourceScriptPath, const char* layoutScriptPath)
{
    // Digits of an earlier load go before its resources are replaced; they are made again at the
    // end from the new "number".
    finalScoreDigits.clear();
    gameOverResources.loadResources(resourceScriptPath, {&saveButton, &backButton},
                                    {&gameOverTitle, &qualifyingCard, &nonQualifyingCard});
    RunLayoutScript(layoutScriptPath, [](lua_State* L) {
        // clang-format off
        luabind::module(L)[
            luabind::def("loadFail", &LoadFail),
            luabind::def("loadFailback", &LoadFailback),
            luabind::def("loadFailback1", &LoadFailback1),
            luabind::def("loadSave", &LoadScreenButton<&gameOverResources, &saveButton>),
            luabind::def("loadBack", &LoadScreenButton<&gameOverResources, &backButton>)
        ];
        // clang-format on
    });
    finalScoreDigits.make(gameOverResources.animation("number"));
}

void LoadGameOverScreen()
{
    LoadGameOverScreen(GamePath("res/game-fail.pak").c_str(), GamePath("script/game-fail.luac").c_str());
}

void EnterGameOver()
{
    // The flag is set even when pictures turn out to be missing, so a later entry neither loads
    // again nor repeats the report.
    if (!gameOverLoaded) {
        LoadGameOverScreen();
        gameOverLoaded = true;
        ReportUsabilityProblems(CheckGameOverScreen());
    }
    gameOverActive = true;
    gameOverFocus.hide();
    // A game that is over is nothing to resume.
    ForgetUnfinishedGame();
    // With the default table full and its last entry at 50, a final score of 50 earns no place and
    // 51 does.
    scoreQualifies = scoreTable.qualifies(board.score);
    if (hge)
        hge->System_Log("Game over: final score %d, %s", static_cast<int>(board.score),
                        scoreQualifies ? "a place in the high-score table" : "no place in the high-score table");
}

void LeaveGameOver()
{
    // Escape can come while the mouse button is still down. Without this reset the back button
    // would still look pressed at the next entry, as hover does not end that state, and a late
    // release could count as a click.
    backButton.state = ButtonState::Normal;
    backButton.armed = saveButton.armed = false;
    Navigate(Outcome::GameLeft);
}

void UpdateGameOverScreen()
{
    // The mouse list holds both buttons even when save is hidden, which is why the callback tests
    // scoreQualifies again. The other two lists give the keyboard's order and leave a hidden save
    // button out.
    static Button* const buttons[] = {&backButton, &saveButton};
    static Button* const withSave[] = {&saveButton, &backButton};
    static Button* const withoutSave[] = {&backButton};
    const ButtonPointer pointer = scoreQualifies ? gameOverFocus.update(withSave) : gameOverFocus.update(withoutSave);
    UpdateButtons(buttons, pointer.x, pointer.y, pointer.edge, [](Button* b) {
        if (b == &backButton) {
            Navigate(Outcome::GameLeft);
        } else if (scoreQualifies) {
            // Without a place the save button is hidden and leads nowhere.
            Navigate(Outcome::NameEntryOpened);
        }
    });
}

void RenderGameOverPanel()
{
    LayoutPicture& card = scoreQualifies ? qualifyingCard : nonQualifyingCard;
    // Drawn at the shared panel position, not at the card's own, so both cards appear in the same
    // place.
    if (card.animation) card.animation->render(gameOverPanelX, gameOverPanelY);
    if (scoreQualifies) saveButton.render();
    finalScoreDigits.render(board.score, kFinalScoreX, kFinalScoreY);
    backButton.render();
    // Drawn last, so that the ring lies over the card and the buttons.
    gameOverFocus.render();
}
