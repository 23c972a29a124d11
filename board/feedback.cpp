/*
 * Keeps three lists of short cues, points popups, growing balls and crosses, and works out how
 * each one looks from its age. The Note functions append entries at age 0, UpdateFeedback ages
 * them and drops the expired, and RenderFeedback and BallGrowth read what is left. The lists are
 * not tied to a particular board, so ClearFeedback has to run when the board is replaced.
 */
#include "board/feedback.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "board/board.h"
#include "board/position.h"
#include "engine/hge.h"
#include "toolkit/animation.h"
#include "toolkit/app.h"

namespace {

struct Popup {
    float x, y;
    int32_t points;
    float age;
};

struct Growing {
    int32_t index;
    float age;
};

struct Cross {
    int32_t column, row;
    float age;
};

std::unique_ptr<Animation> digits;
std::vector<Popup> popups;
std::vector<Growing> growing;
std::vector<Cross> crosses;

constexpr int kPlusFrame = 10;
constexpr float kPopupRise = 46.0f;  // pixels over its whole life

// Drops an entry as soon as its age reaches life, so whatever is drawn afterwards has age / life
// below 1 and the fades stay above 0.
template <typename T>
void Age(std::vector<T>& list, float dt, float life)
{
    for (T& item : list) item.age += dt;
    list.erase(std::remove_if(list.begin(), list.end(), [life](const T& t) { return t.age >= life; }), list.end());
}

// An alpha already in rgb is replaced. Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, or
// 0x80.
DWORD WithAlpha(DWORD rgb, float alpha)
{
    const auto a = static_cast<DWORD>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    return (a << 24) | (rgb & 0x00FFFFFF);
}

// A solid rectangle turned by `angle` about its centre.
void Bar(float cx, float cy, float length, float thickness, float angle, DWORD color)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float hl = length / 2, ht = thickness / 2;
    const float corners[4][2] = {{-hl, -ht}, {hl, -ht}, {hl, ht}, {-hl, ht}};
    hgeQuad q = {};
    for (int i = 0; i < 4; ++i) {
        q.v[i].x = cx + corners[i][0] * c - corners[i][1] * s;
        q.v[i].y = cy + corners[i][0] * s + corners[i][1] * c;
        q.v[i].z = 0.5f;
        q.v[i].col = color;
    }
    q.tex = 0;
    q.blend = BLEND_DEFAULT;
    hge->Gfx_RenderQuad(&q);
}

void RenderCross(const Cross& cross)
{
    const float t = cross.age / kUnreachableSeconds;
    // Two quick blinks at full strength, then a fade over the last third.
    const float fade = t < 0.66f ? 1.0f : (1.0f - t) / 0.34f;
    // The cosine runs through two periods, moving the strength between 0.6 and 1. At t = 0.75 it
    // is at its low of 0.6 and fade is 0.25 / 0.34, so alpha is about 0.44.
    const float alpha = fade * (0.8f + 0.2f * std::cos(t * 4.0f * 3.14159265f));
    const float cx = CellCenterX(cross.column), cy = CellCenterY(cross.row);
    Bar(cx, cy, kCellWidth - 6, kCellHeight - 6, 0.0f, WithAlpha(0xD0303C, alpha * 0.4f));
    // A light rim round a bright red core: it reads on the dark board and
    // on the red wash alike.
    for (float angle : {0.785398f, -0.785398f}) Bar(cx, cy, 34, 11, angle, WithAlpha(0xFFF2F0, alpha * 0.9f));
    // Both rims are down before either core, so the second bar's rim does not cut across the first
    // bar's core.
    for (float angle : {0.785398f, -0.785398f}) Bar(cx, cy, 31, 6, angle, WithAlpha(0xF0202E, alpha));
}

void RenderPopup(const Popup& p)
{
    if (!digits) return;
    const float t = p.age / kPopupSeconds;
    // Rises quickly, then eases; fades over its last part.
    const float rise = kPopupRise * (1.0f - (1.0f - t) * (1.0f - t));
    const float alpha = t < 0.6f ? 1.0f : 1.0f - (t - 0.6f) / 0.4f;
    // Room for the plus sign and the ten digits of the largest int32_t.
    int frames[12];
    int count = 0;
    frames[count++] = kPlusFrame;
    int value = std::max(p.points, 0);
    int reversed[10];
    int n = 0;
    // Runs at least once, so 0 still gives a digit. Digits come out lowest first: 120 yields 0, 2,
    // 1, and the copy below turns them into frames 10, 1, 2, 0.
    do {
        reversed[n++] = value % 10;
        value /= 10;
    } while (value > 0 && n < 10);
    while (n > 0) frames[count++] = reversed[--n];

    const float w = digits->getWidth();
    const float h = digits->getHeight();
    float x = p.x - w * count / 2;
    const float y = p.y - h / 2 - rise;
    digits->setColor(WithAlpha(0xFFFFFF, alpha));
    for (int i = 0; i < count; ++i) {
        digits->setFrame(frames[i]);
        digits->render(x + digits->hotX, y + digits->hotY);
        x += w;
    }
    digits->setColor(0xFFFFFFFF);
}

}  // namespace

void SetFeedbackDigits(const Animation* source) { digits.reset(source ? new Animation(*source) : nullptr); }

void NoteLineCleared(float x, float y, int32_t points) { popups.push_back({x, y, points, 0.0f}); }

void NoteBallPlaced(int32_t index) { growing.push_back({index, 0.0f}); }

void NoteUnreachable(int32_t column, int32_t row)
{
    // A second click on the same cell starts its cue again.
    crosses.erase(std::remove_if(crosses.begin(), crosses.end(),
                                 [&](const Cross& c) { return c.column == column && c.row == row; }),
                  crosses.end());
    crosses.push_back({column, row, 0.0f});
}

void UpdateFeedback(float dt)
{
    Age(popups, dt, kPopupSeconds);
    Age(growing, dt, kGrowSeconds);
    Age(crosses, dt, kUnreachableSeconds);
}

float BallGrowth(int32_t index)
{
    for (const Growing& g : growing) {
        if (g.index != index) continue;
        const float t = std::clamp(g.age / kGrowSeconds, 0.0f, 1.0f);
        // Eases out with a slight overshoot, like a bead popping into place.
        const float u = t - 1.0f;
        // The size is 0 at t = 0, about 1.025 at t = 0.5, peaks near 1.05 at t = 0.64 and ends at
        // 1. The max keeps rounding from giving a size below 0.
        return std::max(0.0f, 1.0f + 2.2f * u * u * u + 1.2f * u * u);
    }
    return 1.0f;
}

void RenderFeedback()
{
    for (const Cross& c : crosses) RenderCross(c);
    for (const Popup& p : popups) RenderPopup(p);
}

// A growing entry holds only a cell index, so one left over would shrink the ball in that cell of
// the next board. The digits are kept.
void ClearFeedback()
{
    popups.clear();
    growing.clear();
    crosses.clear();
}

namespace feedbacktest {
std::vector<PopupView> Popups()
{
    std::vector<PopupView> out;
    for (const Popup& p : popups) out.push_back({p.x, p.y, p.points});
    return out;
}
std::vector<std::pair<int32_t, int32_t>> Crosses()
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const Cross& c : crosses) out.emplace_back(c.column, c.row);
    return out;
}
}  // namespace feedbacktest

void NoteTurn(const TurnReport& report)
{
    for (int32_t i = 0; i < report.placedCount; ++i) NoteBallPlaced(report.placed[i]);
    for (int32_t i = 0; i < report.lineCount; ++i) {
        const TurnReport::Line& line = report.lines[i];
        NoteLineCleared(kCellOriginX + kCellWidth * line.middleColumn, kCellOriginY + kCellHeight * line.middleRow,
                        line.points);
    }
    // The report gives a row-major index, negative for none: with 9 columns, 22 is column 4, row
    // 2. The columns test prevents a division by zero.
    if (report.unreachable >= 0 && board.columns > 0)
        NoteUnreachable(report.unreachable % board.columns, report.unreachable / board.columns);
}
