#include "scores/name_entry.h"

#include <cstring>
#include <string>

#include "audio/sound_bank.h"
#include "board/game_phase.h"
#include "platform/codepage.h"
#include "scores/high_score_screen.h"
#include "scores/score_table.h"
#include "screens/key_focus.h"
#include "screens/scene.h"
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

int32_t Whole(lua_State* L, const char* key) { return static_cast<int32_t>(LayoutNumber(L, key)); }

// White space an input method or a paste can bring: the ASCII blanks and
// the wide ones of Unicode.
bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

const char* EngineCodepage()
{
    const char* cp = hge->System_GetState(HGE_CODEPAGE);
    return cp && *cp ? cp : "GBK";
}

void BackToStartMenu()
{
    currentScene = SceneId::StartMenu;
    SoundBank::play(startMenuMusic, true);
    SoundBank::stop(backMusic);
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
        nameBackX = Whole(L, "back_posx");
        nameBackY = Whole(L, "back_posy");
        nameEntryResources.background.load(nameEntryResources.animation(LayoutString(L, "back")),
                                           static_cast<float>(nameBackX), static_cast<float>(nameBackY));
        nameInputX = Whole(L, "input_posx");
        nameInputY = Whole(L, "input_posy");
        nameOkButton.load(nameEntryResources.animation(LayoutString(L, "ok_name")), Whole(L, "ok_num"),
                          LayoutNumber(L, "ok_posx"), LayoutNumber(L, "ok_posy"));
        nameCancelButton.load(nameEntryResources.animation(LayoutString(L, "cancel_name")), Whole(L, "cancel_num"),
                              LayoutNumber(L, "cancel_posx"), LayoutNumber(L, "cancel_posy"));
        nameBox = std::make_unique<TextInputBox>(Whole(L, "font_size"));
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

bool UpdateNameEntry()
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
            BackToStartMenu();
            return;
        }
        if (!nameBox) return;
        const char* name = nameBox->getText();
        // An empty box records nothing and the screen stays.
        if (*name) {
            SetPlayerName(name, EngineCodepage());
            const bool recorded = WriteScoreFile();
            BackToStartMenu();
            // The table shows over the menu with the new row lit.
            if (recorded) ShowHighScoresWithRow(scoreTable.placeOf(playerName));
        }
    });

    if (Animation* back = nameEntryResources.background.animation.get()) back->update(dt);
    return false;
}

bool RenderNameEntry()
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
    return false;
}

bool TextBoxHasKeyboard()
{
    return currentScene == SceneId::Game && gamePhase == GamePhase::NameEntry && nameBox && nameBox->focused();
}
