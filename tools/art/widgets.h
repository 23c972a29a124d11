// The game's interface parts: icons, three-state buttons, floating cards,
// recessed wells and digit strips.
#pragma once

#include <string>

#include "tools/art/raster.h"
#include "tools/art/text.h"

namespace art {

enum class Icon {
    None,
    Play,
    Folder,
    Trophy,
    Gear,
    Help,
    Globe,
    Power,
    Home,
    Save,
    Pause,
    Clock,
    Check,
    Close,
    Speaker,
    Note,
    Bulb,
    Undo,
};

// Draws an icon in a size x size box with its top-left at (x, y).
void DrawIcon(Image& img, Icon icon, float x, float y, float size, const Paint& paint);
// The icon's coverage in a size x size box.
Mask IconMask(Icon icon, int size);

// Disabled: the look of a button that cannot be used now, flat and faded,
// the same in every frame.
enum class ButtonStyle { Primary, Secondary, Danger, Glass, Disabled };

struct ButtonSpec {
    int w = 200, h = 48;  // the visible body
    std::string zh, en;   // two-line label; en may be empty
    ButtonStyle style = ButtonStyle::Secondary;
    Icon icon = Icon::None;
    bool round = false;  // a circle of diameter h (icon only)
    int zhSize = 18, enSize = 11;
};

// Margins around the body inside each frame, for the shadow and the glow.
constexpr int kButtonPadX = 4;
constexpr int kButtonPadTop = 3;
constexpr int kButtonPadBottom = 7;
int ButtonFrameW(const ButtonSpec& b);
int ButtonFrameH(const ButtonSpec& b);
// The three frames (normal, hover, pressed) side by side.
Image ButtonStrip(const ButtonSpec& b);

// Slider knob: three frames of a size x size picture.
Image KnobStrip(int size, Color accent);
// An on/off switch, frames normal, hover, pressed; `on` picks the side its
// knob sits on and lights the track.
Image SwitchStrip(int w, int h, bool on, Color accent);

struct CardStyle {
    Color top = Rgb(0x2E3F6E), bottom = Rgb(0x1D2949);
    Color border = Rgb(0x8EA6E8, 0.35f);
    float radius = 18;
    float shadowSigma = 11;
    int shadowDy = 8;
    float shadowAlpha = 0.6f;
};
// A floating card with its shadow; the rectangle is the card itself.
void DrawCard(Image& img, float x0, float y0, float x1, float y1, const CardStyle& style = {});
// A recessed area.
void DrawWell(Image& img, float x0, float y0, float x1, float y1, float radius, Color fill = Rgb(0x0E1630),
              float depth = 1);
// A thin engraved line.
void DrawDivider(Image& img, float x0, float x1, float y);

// Two-line label (Chinese above English), centred on (cx, cy) by ink.
void DrawLabelPair(Image& img, const std::string& zh, const std::string& en, float cx, float cy, int zhSize, int enSize,
                   const TextLook& zhLook, const TextLook& enLook, int gap = 3, Align align = Align::Center);
// One line centred on (cx, cy) by its ink; left aligned at cx for Align::Left.
void DrawTextCentred(Image& img, const std::string& text, const TextStyle& st, float cx, float cy, const TextLook& look,
                     Align align = Align::Center);

enum class DigitLook { Gold, Ice };
// Ten frames 0..9 of fw x fh side by side; with `plus`, an eleventh "+".
Image DigitStrip(int fw, int fh, int fontSize, DigitLook look, bool plus = false);

// Standard looks.
TextLook LightText(float shadowAlpha = 0.55f);
TextLook MutedText();
TextLook GoldTitle();

// Ink rows of a rendered line: first and last row (relative to the line top)
// that hold coverage.
void InkRows(const std::string& text, const TextStyle& st, int& top, int& bottom);

}  // namespace art
