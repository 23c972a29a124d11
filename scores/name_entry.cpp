#include "scores/name_entry.h"

#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/system.h"
#include "platform/white_space.h"
#include "scores/high_score_screen.h"
#include "scores/score_table.h"
#include "screens/key_focus.h"
#include "screens/navigator.h"
#include "toolkit/app.h"

ScreenResources nameEntryResources;
int32_t nameBackX = 0, nameBackY = 0;
int32_t nameInputX = 0, nameInputY = 0;
std::unique_ptr<TextInputBox> nameBox;
Button nameOkButton;
Button nameCancelButton;
bool leftButtonLatch = false;

namespace {

// The screen's own copy of the mouse, read each update.
float nameMouseX = 0, nameMouseY = 0;
// Enter stands for OK and Escape for Cancel.
KeyFocus nameKeys;
// The default name is selected when the screen opens; its highlight goes
// where the box is drawn.
bool selectOnRender = false;

const char* EngineCodepage()
{
    const char* cp = hge->System_GetState(HGE_CODEPAGE);
    return cp && *cp ? cp : "GBK";
}

// Writes the score file; when it fails the player is told why and the screen
// stays, so that OK can be tried again (after freeing the disk, say) or the
// game left with Cancel.
bool RecordPlayerScore()
{
    std::string why;
    if (WriteScoreFile(why)) return true;
    const std::string text = "Your score could not be recorded.\n\n" + ScoreFilePath() + "\n" + why +
                             ".\n\nThe high-score table is unchanged. Press OK to try again, or Cancel to leave "
                             "without recording.";
    ShowGameMessage(hge->System_GetState(HGE_HWND), "Record Score", text.c_str());
    return false;
}

}  // namespace

void SetPlayerName(const char* name, const char* codepage)
{
    std::u16string wide = CodePageToUtf16(name ? name : "", codepage);
    for (char16_t& c : wide)
        if (IsWhiteSpace(c)) c = u'_';
    const std::string narrow = Utf16ToCodePage(wide, codepage);
    const size_t n = CodePagePrefix(narrow, sizeof playerName - 1, codepage);
    std::memset(playerName, 0, sizeof playerName);
    std::memcpy(playerName, narrow.data(), n);
}

void LoadNameEntry(const char* resourceScriptPath, const char* layoutScriptPath)
{
    nameEntryResources.loadResources(resourceScriptPath);
    RunLayoutScript(layoutScriptPath, {}, [](lua_State* L) {
        nameBackX = LayoutWhole(L, "back_posx");
        nameBackY = LayoutWhole(L, "back_posy");
        nameEntryResources.background.load(nameEntryResources.animation(LayoutString(L, "back")),
                                           static_cast<float>(nameBackX), static_cast<float>(nameBackY));
        nameInputX = LayoutWhole(L, "input_posx");
        nameInputY = LayoutWhole(L, "input_posy");
        nameOkButton.load(nameEntryResources.animation(LayoutString(L, "ok_name")), LayoutWhole(L, "ok_num"),
                          LayoutNumber(L, "ok_posx"), LayoutNumber(L, "ok_posy"));
        nameCancelButton.load(nameEntryResources.animation(LayoutString(L, "cancel_name")),
                              LayoutWhole(L, "cancel_num"), LayoutNumber(L, "cancel_posx"),
                              LayoutNumber(L, "cancel_posy"));
        nameBox = std::make_unique<TextInputBox>(LayoutFontSize(L, "font_size"));
        nameBox->showBorder = false;
        nameBox->fillDefaultText();
    });
    leftButtonLatch = false;
}

void LoadNameEntry() { LoadNameEntry(GamePath("res/input.pak").c_str(), GamePath("script/input.luac").c_str()); }

void EnterNameEntry()
{
    if (!nameBox) return;
    nameBox->focus();
    // Typing replaces the name offered; Enter keeps it.
    nameBox->selectAll();
    selectOnRender = true;
}

void UpdateNameEntry()
{
    const float dt = hge->Timer_GetDelta();
    hge->Input_GetMousePos(&nameMouseX, &nameMouseY);
    if (nameBox) nameBox->update(dt);

    // The edges come from the engine's key state and the screen's own latch.
    const bool down = hge->Input_GetKeyState(HGEK_LBUTTON);
    const ButtonEdge edge = down == leftButtonLatch ? ButtonEdge::None : down ? ButtonEdge::Press : ButtonEdge::Release;
    leftButtonLatch = down;
    static Button* const buttons[] = {&nameOkButton, &nameCancelButton};
    ButtonPointer pointer{nameMouseX, nameMouseY, edge};
    if (edge == ButtonEdge::None && !nameKeys.releaseHeld(buttons, 2, pointer))
        nameKeys.pressWithKey(HGEK_ENTER, &nameOkButton, pointer) ||
            nameKeys.pressWithKey(HGEK_ESCAPE, &nameCancelButton, pointer);
    UpdateButtons(buttons, pointer.x, pointer.y, pointer.edge, [](Button* b) {
        if (b == &nameCancelButton) {
            Navigate(Outcome::GameLeft);
            return;
        }
        if (!nameBox) return;
        const char* name = nameBox->getText();
        // An empty box records nothing and the screen stays.
        if (*name) {
            SetPlayerName(name, EngineCodepage());
            if (RecordPlayerScore()) {
                Navigate(Outcome::GameLeft);
                // The table shows over the menu with the new row lit.
                ShowHighScoresWithRow(scoreTable.placeOf(playerName));
            }
        }
    });

    if (Animation* back = nameEntryResources.background.animation.get()) back->update(dt);
}

void RenderNameEntry()
{
    nameEntryResources.background.render();
    if (nameBox) {
        const float x = static_cast<float>(nameInputX), y = static_cast<float>(nameInputY);
        nameBox->render(x, y);
        if (selectOnRender) {
            // Drawn once more with the highlight where the box now is.
            selectOnRender = false;
            if (nameBox->hasSelection()) {
                nameBox->selectAll();
                nameBox->render(x, y);
            }
        }
    }
    nameOkButton.render();
    nameCancelButton.render();
}

bool TextBoxHasKeyboard()
{
    return currentScene == SceneId::Game && gamePhase == GamePhase::NameEntry && nameBox && nameBox->focused();
}
