// Screen positions the pictures are drawn around. The layout scripts in
// data/script place the pictures with the same numbers; tests check that the
// two agree.
#pragma once

namespace art::layout {

constexpr int kScreenW = 800, kScreenH = 600;

// Board cells: column c spans x 55+45c..100+45c, row r spans y 73+44r..117+44r.
constexpr int kBoardX = 55, kBoardY = 73, kCellW = 45, kCellH = 44, kCells = 10;

// Game screen side panel.
constexpr int kPanelX0 = 530, kPanelX1 = 775;
constexpr int kScoreX = 552, kScoreY = 120;  // first digit's top-left
constexpr int kScoreDigitW = 26, kScoreDigitH = 36;
constexpr int kClockDigitW = 18, kClockDigitH = 26;
constexpr int kClockPillX = 540;
// The slot in the header for the next balls.
constexpr int kNextSlotX0 = 46, kNextSlotX1 = 140;  // left end of the clock's pill
constexpr int kClockMinutesX = 626, kClockSecondsX = 672, kClockY = 21;
constexpr int kSideButtonW = 235, kSideButtonH = 46;
constexpr int kSideButtonX = 535;  // body left
// Half a side button: two share a row, a gap between them as wide as the
// frames' margins and a pixel more, so their frames never touch.
constexpr int kSideHalfButtonW = 110;
constexpr int kSideButtonY0 = 290, kSideButtonPitch = 56;
constexpr int kPauseX = 736, kPauseY = 15, kPauseSize = 38;  // body
// The card of the sign over the paused board.
constexpr int kPausedW = 260, kPausedH = 132;

// Floating cards: the picture is the card plus a margin for its shadow.
constexpr int kCardMarginX = 30, kCardMarginTop = 30, kCardMarginBottom = 40;

// Game-over card (the final score is drawn at 350, 293).
constexpr int kFailX0 = 75, kFailY0 = 128, kFailX1 = 485, kFailY1 = 482;
constexpr int kFinalScoreX = 350, kFinalScoreY = 293;

// Settings card and sliders (knob x runs from kSliderMin to kSliderMax).
constexpr int kSetX0 = 200, kSetY0 = 176, kSetX1 = 600, kSetY1 = 522;
constexpr int kKnobSize = 30;
constexpr int kSliderMin = 316, kSliderMax = 556;
constexpr int kEffectsRowY = 292, kMusicRowY = 360;  // track centre lines
// The "show next balls" row: its centre line and the switch's top-left.
constexpr int kNextRowY = 410;
constexpr int kSwitchW = 52, kSwitchH = 28;
constexpr int kSwitchX = kSliderMax + kKnobSize - kSwitchW, kSwitchY = kNextRowY - kSwitchH / 2;

// Name-entry card and its text field (the game draws the typed name at
// kInputX, kInputY in a 160-pixel box, kNameFont pixels high).
constexpr int kInputX0 = 80, kInputY0 = 160, kInputX1 = 480, kInputY1 = 420;
constexpr int kInputX = 200, kInputY = 281, kNameFont = 16;

// High-score card and its table. The card covers the start menu's logo; the
// game prints names from kTopNameX and scores ("%10d" at kTopFont / 2 a
// cell) ending at kTopScoreRight, kTopFont pixels high, 7 pixels into each
// row. The OK button's body sits at the bottom right.
constexpr int kTopX0 = 196, kTopY0 = 36, kTopX1 = 604, kTopY1 = 558;
constexpr int kTopRowX0 = 214, kTopRowX1 = 586;
constexpr int kTopRowY0 = 130, kTopRowPitch = 36, kTopRowH = 30;
constexpr int kTopNameX = 262, kTopScoreRight = 570, kTopFont = 16;
constexpr int kTopOkW = 120, kTopOkH = 40, kTopOkX = 466, kTopOkY = 500;

}  // namespace art::layout
