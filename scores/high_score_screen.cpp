/*
 * Loads, shows and closes the high-score table. Loading fills the shared globals from a layout
 * script and reads the scores, and must come before the table is opened. Each frame then updates
 * and draws from those globals and the score table. The highlighted row is set just before the
 * scene change and cleared on closing, so it lasts for one showing.
 */
#include "scores/high_score_screen.h"

#include <cstdio>
#include <string>

#include "scores/score_table.h"
#include "screens/key_focus.h"
#include "screens/navigator.h"
#include "toolkit/app.h"
#include "toolkit/input_state.h"
#include "toolkit/sprite.h"

ScreenResources highScoreResources;
std::unique_ptr<GfxFont> scoreFont;
Button highScoreOkButton;
int32_t highScoreBackX = 0, highScoreBackY = 0;
int32_t highScoreNameX = 0, highScoreScoreX = 0, highScoreFirstRowY = 0, highScoreRowPitch = 0;
int highScoreHighlight = -1;

namespace {

KeyFocus highScoreFocus;

}  // namespace

void LoadHighScoreScreen(const char* resourceScriptPath, const char* layoutScriptPath, const char* scoreFilePath)
{
    highScoreResources.loadResources(resourceScriptPath);
    const std::string scores = scoreFilePath ? scoreFilePath : "";
    RunLayoutScript(layoutScriptPath, {}, [&scores](lua_State* L) {
        scoreFont = std::make_unique<GfxFont>(LayoutFontSize(L, "font_size"));

        highScoreBackX = LayoutWhole(L, "back_posx");
        highScoreBackY = LayoutWhole(L, "back_posy");
        highScoreResources.background.load(highScoreResources.animation(LayoutString(L, "back")),
                                           static_cast<float>(highScoreBackX), static_cast<float>(highScoreBackY));

        highScoreOkButton.load(highScoreResources.animation(LayoutString(L, "ok")), LayoutWhole(L, "ok_num"),
                               LayoutNumber(L, "ok_posx"), LayoutNumber(L, "ok_posy"));

        highScoreNameX = LayoutWhole(L, "font_posx1");
        highScoreScoreX = LayoutWhole(L, "font_posx2");
        highScoreFirstRowY = LayoutWhole(L, "font_posy");
        highScoreRowPitch = LayoutWhole(L, "font_dify");

        ReadScoreFile(scores);
    });
}

void LoadHighScoreScreen()
{
    LoadHighScoreScreen(GamePath("res/top.pak").c_str(), GamePath("script/top.luac").c_str(), ScoreFilePath().c_str());
}

void ShowHighScoresWithRow(int row)
{
    highScoreHighlight = row;
    Navigate(Outcome::HighScoresOpened);
}

bool UpdateHighScoreScreen()
{
    static Button* const buttons[] = {&highScoreOkButton};
    // The focus is updated before the closing test, so it sees the frame that closes the table
    // too.
    const ButtonPointer pointer = highScoreFocus.update(buttons);
    const bool closing =
        inputState.pressed(HGEK_LBUTTON) || inputState.pressed(HGEK_ENTER) || inputState.pressed(HGEK_SPACE);
    if (closing) {
        // These globals outlive the showing; without the reset the next opening would start with a
        // lit button, an old gold row or the keyboard's ring.
        highScoreOkButton.state = ButtonState::Normal;
        highScoreHighlight = -1;
        highScoreFocus.hide();
        return true;
    }
    // No edge is passed, so the button only changes its look here; closing is decided above,
    // wherever the pointer is.
    UpdateButtons(buttons, pointer.x, pointer.y, ButtonEdge::None);
    return false;
}

void RenderHighScoreScreen()
{
    highScoreResources.background.render();
    if (scoreFont) {
        // Both limits matter: count stops at the rows in use, kPlaces keeps the index within the
        // table's places.
        for (int i = 0; i < scoreTable.count && i < ScoreTable::kPlaces; ++i) {
            // Rows are placed relative to the card: with the card at 100, the first row at 40 and
            // a pitch of 30, row 2 is at 200.
            const float y = static_cast<float>(highScoreBackY + highScoreFirstRowY + i * highScoreRowPitch);
            if (i == highScoreHighlight) {
                // The new entry: a gold band from the name to the score's end.
                const float size = scoreFont->getSize();
                const float left = static_cast<float>(highScoreBackX + highScoreNameX) - 8;
                // Five font sizes are ten cells of half a size each, matching the ten characters
                // of the score; at size 20 that is 100 pixels, plus a margin of 8.
                const float right = static_cast<float>(highScoreBackX + highScoreScoreX) + 5 * size + 8;
                RenderFilledRect(left, y - 4, right, y + size + 4, 0x70FFC830);
            }
            const ScoreEntry& e = scoreTable.entries[i];
            // The name goes through "%s" so that a percent sign in it is printed, not read as a
            // format.
            scoreFont->printFormatted(static_cast<float>(highScoreBackX + highScoreNameX), y, "%s", e.name);
            // The longest 32-bit value takes 11 characters with its sign, which fits with the
            // terminating zero.
            char score[16];
            std::snprintf(score, sizeof score, "%10d", static_cast<int>(e.score));
            scoreFont->printFormatted(static_cast<float>(highScoreBackX + highScoreScoreX), y, "%s", score);
        }
    }
    highScoreOkButton.render();
    highScoreFocus.render();
}
