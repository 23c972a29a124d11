#include "board/hint_mark.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/hint.h"
#include "engine/modal.h"
#include "toolkit/sprite.h"

namespace {

// Filled in by the thread that works the hint out; the frame only looks
// once `ready` is set. An answer nobody waits for any more is dropped with
// the last reference.
struct Answer {
    std::atomic<bool> ready{false};
    HintMove move;
};

struct Asked {
    std::shared_ptr<Answer> answer;   // null while none is on its way
    std::vector<PositionCell> cells;  // the board as it was asked about
};

Asked asked;
HintMove shown;
float shownAge = 0;
// Seeds each ask's engine; the game's own generator is never drawn from.
std::mt19937 hintSeeds(20240917u);

constexpr float kPulsesPerSecond = 1.5f;
constexpr int kRingSegments = 40;

bool SameBalls(const std::vector<PositionCell>& a, const std::vector<PositionCell>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].color != b[i].color) return false;
    }
    return true;
}

// A ring of the given radius and width about (cx, cy).
void Ring(float cx, float cy, float radius, float width, DWORD color)
{
    constexpr float kTurn = 6.2831853f;
    const float inner = radius - width / 2, outer = radius + width / 2;
    for (int i = 0; i < kRingSegments; ++i) {
        const float a0 = kTurn * float(i) / kRingSegments, a1 = kTurn * float(i + 1) / kRingSegments;
        const float corners[4][2] = {{cx + inner * std::cos(a0), cy + inner * std::sin(a0)},
                                     {cx + outer * std::cos(a0), cy + outer * std::sin(a0)},
                                     {cx + outer * std::cos(a1), cy + outer * std::sin(a1)},
                                     {cx + inner * std::cos(a1), cy + inner * std::sin(a1)}};
        RenderFilledQuad(corners, color);
    }
}

// A dark rim under a light core reads on every ball colour and on the dark
// board alike.
void Mark(int32_t index, float radius, float alpha)
{
    if (board.columns <= 0) return;
    const float cx = CellCenterX(index % board.columns), cy = CellCenterY(index / board.columns);
    Ring(cx, cy, radius, 6.0f, ScaleAlpha(0xC0101828, alpha));
    Ring(cx, cy, radius, 3.0f, ScaleAlpha(0xFFFFFFFF, alpha));
}

}  // namespace

void AskForHint(const Position& position)
{
    if (asked.answer || shown.valid()) {
        ClearHint();
        return;
    }
    asked.cells = position.cells;
    asked.answer = std::make_shared<Answer>();
    std::thread([answer = asked.answer, copy = position, seed = hintSeeds()] {
        HintEngine engine(seed);
        answer->move = engine.Choose(copy);
        answer->ready.store(true, std::memory_order_release);
    }).detach();
}

void UpdateHint(float dt, const Position& position)
{
    if (asked.answer) {
        // A drive run takes the answer on the next frame whatever the
        // machine's speed, so that its dumps repeat; play never waits.
        if (engine::Driving()) {
            while (!asked.answer->ready.load(std::memory_order_acquire)) std::this_thread::yield();
        } else if (!asked.answer->ready.load(std::memory_order_acquire)) {
            return;
        }
        const HintMove move = asked.answer->move;
        asked.answer.reset();
        if (move.valid() && !position.inFlight && SameBalls(asked.cells, position.cells)) {
            shown = move;
            shownAge = 0;
        }
        return;
    }
    if (!shown.valid()) return;
    shownAge += dt;
    if (shownAge >= kHintSeconds || position.inFlight || !SameBalls(asked.cells, position.cells)) shown = {};
}

void RenderHint()
{
    if (!shown.valid()) return;
    // Pulses in and out; fades over its last half second.
    const float pulse = 0.5f + 0.5f * std::sin(shownAge * kPulsesPerSecond * 6.2831853f);
    const float alpha = std::fmin(1.0f, (kHintSeconds - shownAge) / 0.5f);
    Mark(shown.from, 19.0f + 3.0f * pulse, alpha);
    Mark(shown.to, 13.0f + 3.0f * (1.0f - pulse), alpha);
    Mark(shown.to, 4.0f, alpha);
}

void ClearHint()
{
    // An answer still on its way finishes on its own and is never looked at.
    asked.answer.reset();
    shown = {};
}

bool ShownHint(int32_t& from, int32_t& to)
{
    if (!shown.valid()) return false;
    from = shown.from;
    to = shown.to;
    return true;
}
