// What the board shows for a moment in answer to the player: the points of a
// cleared line rising from it, new balls growing into their cells, and a
// cross on a cell that no free path reaches.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class Animation;
struct TurnReport;

// The popup's digits: frames 0..9, then "+" as frame 10. Copied; null draws
// no points.
void SetFeedbackDigits(const Animation* digits);

// A line worth `points` cleared, centred on (x, y) on screen.
void NoteLineCleared(float x, float y, int32_t points);
// A new ball in the cell with this row-major index.
void NoteBallPlaced(int32_t index);
// A click on a free cell that the selected ball cannot reach.
void NoteUnreachable(int32_t column, int32_t row);
// All of these that a turn of the rules reported.
void NoteTurn(const TurnReport& report);

void UpdateFeedback(float dt);
// The size, 0..1, at which the ball in this cell is drawn: below 1 while it
// grows in.
float BallGrowth(int32_t index);
// Popups and crosses, over the balls.
void RenderFeedback();
// Forgets everything under way (a new or loaded board).
void ClearFeedback();

// What is under way, for tests.
namespace feedbacktest {
struct PopupView {
    float x, y;
    int32_t points;
};
std::vector<PopupView> Popups();
std::vector<std::pair<int32_t, int32_t>> Crosses();  // column, row
}  // namespace feedbacktest

// How long each lasts, in seconds.
constexpr float kPopupSeconds = 1.1f;
constexpr float kGrowSeconds = 0.2f;
constexpr float kUnreachableSeconds = 0.5f;
