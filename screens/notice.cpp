/*
 * Keeps a single message card in one shared record. ShowNotice fills the record, replacing what
 * was there, UpdateNotice runs its time down, and RenderNotice and NoticeText read it only while
 * Showing agrees. Texts come in as UTF-8 and are held as UTF-16, already cut to width, so drawing
 * only has to measure and centre them.
 */
#include "screens/notice.h"

#include <algorithm>
#include <memory>

#include "board/game_phase.h"
#include "engine/hge.h"
#include "platform/codepage.h"
#include "screens/scene.h"
#include "text/gfx_font.h"
#include "toolkit/app.h"
#include "toolkit/sprite.h"

namespace {

constexpr int kHeadlineSize = 20;
constexpr int kDetailSize = 14;
constexpr float kPadding = 14;
constexpr float kMaxTextWidth = 520;
constexpr float kFadeSeconds = 0.6f;

struct Notice {
    std::u16string headline, detail;
    float x = 0, y = 0;
    float left = 0;  // seconds still to show
    // Where it was said: a panel opened over it hides it.
    SceneId scene = SceneId::StartMenu;
    GamePhase phase = GamePhase::Idle;
};
Notice notice;
std::unique_ptr<GfxFont> headlineFont, detailFont;

std::u16string FromUtf8(const std::string& text)
{
    // Text that cannot be converted becomes a question mark, so the exception doesn't reach a
    // caller that only wanted to report something.
    try {
        return CodePageToUtf16(text, "UTF-8");
    } catch (...) {
        return u"?";
    }
}

// Cuts text from the middle until it fits, keeping both ends (a file name's
// extension stays readable).
std::u16string Fit(GfxFont& font, std::u16string text)
{
    if (font.measureText(text.c_str()).width <= kMaxTextWidth) return text;
    while (text.size() > 4) {
        // Each pass drops the two middle units and tries again with an ellipsis at the cut:
        // "abcdefghij" gives "abcd…ghij", then "abc…hij". The ellipsis goes only into the copy, so
        // it is never cut into itself.
        const size_t middle = text.size() / 2;
        text.erase(middle - 1, 2);
        std::u16string shown = text.substr(0, text.size() / 2) + u"\u2026" + text.substr(text.size() / 2);
        if (font.measureText(shown.c_str()).width <= kMaxTextWidth) return shown;
    }
    // Down to four units or fewer, the rest is returned without an ellipsis, whatever its width.
    return text;
}

// Play goes on under a notice on the board: a flight starting or landing
// keeps it.
GamePhase View(GamePhase phase) { return phase == GamePhase::Moving ? GamePhase::Idle : phase; }

bool Showing()
{
    if (notice.left <= 0) return false;
    // The phase counts only inside a game. Both sides go through View, so a notice first shown
    // during a flight also survives the landing.
    return currentScene == notice.scene && (currentScene != SceneId::Game || View(gamePhase) == View(notice.phase));
}

}  // namespace

void ShowNotice(const std::string& headline, const std::string& detail, float x, float y, float seconds)
{
    // The fonts are made at the first notice and kept; Fit needs them here, before anything is
    // drawn.
    if (!headlineFont) headlineFont = std::make_unique<GfxFont>(kHeadlineSize);
    if (!detailFont) detailFont = std::make_unique<GfxFont>(kDetailSize);
    notice.headline = Fit(*headlineFont, FromUtf8(headline));
    notice.detail = Fit(*detailFont, FromUtf8(detail));
    notice.x = x;
    notice.y = y;
    notice.left = seconds;
    notice.scene = currentScene;
    notice.phase = gamePhase;
    if (hge) hge->System_Log("Notice: %s%s%s", headline.c_str(), detail.empty() ? "" : ": ", detail.c_str());
}

void UpdateNotice(float dt)
{
    // Time runs down even while the notice is hidden, so one covered by a panel may be over when
    // the panel closes.
    if (notice.left > 0) notice.left = std::max(0.0f, notice.left - dt);
}

void RenderNotice()
{
    if (!Showing() || !headlineFont || !detailFont) return;
    // Opaque until the last 0.6 seconds, then fading in step with the time left: 0.3 seconds gives
    // 0.5.
    const float alpha = std::min(1.0f, notice.left / kFadeSeconds);
    const GfxFont::Extent head = headlineFont->measureText(notice.headline.c_str());
    const GfxFont::Extent body =
        notice.detail.empty() ? GfxFont::Extent{0, 0} : detailFont->measureText(notice.detail.c_str());
    const float width = std::max(head.width, body.width) + 2 * kPadding;
    // The 6 pixel gap is added only when there is a detail line. Heights of 24 and 16 give 24 + 22
    // + 28 = 74.
    const float height = head.height + (body.height ? body.height + 6 : 0) + 2 * kPadding;
    const float left = notice.x - width / 2, top = notice.y - height / 2;
    // A night-blue card with a gold edge, like the pause sign.
    RenderFilledRect(left - 2, top - 2, left + width + 2, top + height + 2, ScaleAlpha(0xFFFFD24A, alpha));
    RenderFilledRect(left, top, left + width, top + height, ScaleAlpha(0xF0101A30, alpha));
    headlineFont->setColor(ScaleAlpha(0xFFFFE7A0, alpha));
    headlineFont->drawText(notice.x - head.width / 2.0f, top + kPadding, notice.headline.c_str());
    if (!notice.detail.empty()) {
        detailFont->setColor(ScaleAlpha(0xFFFFFFFF, alpha));
        detailFont->drawText(notice.x - body.width / 2.0f, top + kPadding + head.height + 6, notice.detail.c_str());
    }
}

std::string NoticeText()
{
    if (!Showing()) return "";
    try {
        std::string text = Utf16ToCodePage(notice.headline, "UTF-8");
        if (!notice.detail.empty()) text += "\n" + Utf16ToCodePage(notice.detail, "UTF-8");
        return text;
    } catch (...) {
        return "?";
    }
}
