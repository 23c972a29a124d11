/*
 * Paints the interface pieces: icons, centred labels, buttons, knobs, switches, cards, wells,
 * dividers and digits. Shapes start as signed distances or masks and are painted from back to
 * front, so a shadow or glow is later covered by the body and only shows around it. The button,
 * knob and switch strips hold three equal frames side by side, for state 0 (normal), 1 (hover) and
 * 2 (pressed). Labels are placed by their visible ink, which InkRows measures by rendering them,
 * so the fonts must be loaded before text is drawn.
 */
#include "tools/art/widgets.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace art {

namespace {

constexpr float kPi = 3.14159265358979f;

float Seg(float u, float v, float ax, float ay, float bx, float by, float thick)
{
    return SdSegment(u, v, Vec2{ax, ay}, Vec2{bx, by}) - thick;
}

// A circular stroke, again with half the width: r 0.78 and thick 0.08 cover the radii from 0.70 to
// 0.86.
float Ring(float u, float v, float cx, float cy, float r, float thick)
{
    return std::fabs(std::hypot(u - cx, v - cy) - r) - thick;
}

// Icon distances in a box from -1 to 1 on both axes.
float IconDistance(Icon icon, float u, float v)
{
    // The shapes are combined by arithmetic on distances: min joins two, max with a negated one
    // cuts it out, max of two keeps the overlap, and subtracting a constant grows a shape and
    // rounds its corners. v grows downwards, so negative v is the top of the icon.
    switch (icon) {
    case Icon::Play: {
        static const std::vector<Vec2> tri = {{-0.5f, -0.72f}, {0.78f, 0}, {-0.5f, 0.72f}};
        return SdPolygon(u, v, tri) - 0.1f;
    }
    case Icon::Folder: {
        float body = SdRoundRect(u, v, -0.86f, -0.45f, 0.86f, 0.72f, 0.12f);
        float tab = SdRoundRect(u, v, -0.86f, -0.72f, -0.08f, -0.3f, 0.12f);
        float lip = SdRoundRect(u, v, -0.76f, -0.3f, 0.76f, -0.18f, 0.04f);
        // The lip is cut out as a thin slot, which separates the tab from the front of the folder.
        return std::max(std::min(body, tab), -lip);
    }
    case Icon::Trophy: {
        // The second term cuts the circle off flat at v = -0.82, which makes the brim of the bowl.
        float bowl = std::max(SdCircle(u, v, 0, -0.55f, 0.58f), -(v + 0.82f));
        float handles = std::min(Ring(u, v, -0.56f, -0.42f, 0.24f, 0.07f), Ring(u, v, 0.56f, -0.42f, 0.24f, 0.07f));
        // Drops the part of both rings nearer to the middle than 0.38, so that only the outer
        // loops remain.
        handles = std::max(handles, 0.38f - std::fabs(u));
        float stem = SdRoundRect(u, v, -0.1f, -0.05f, 0.1f, 0.5f, 0.02f);
        float base = SdRoundRect(u, v, -0.46f, 0.48f, 0.46f, 0.8f, 0.08f);
        return std::min(std::min(bowl, handles), std::min(stem, base));
    }
    case Icon::Gear: {
        float r = std::hypot(u, v);
        float a = std::atan2(v, u);
        // The cosine has eight peaks in a full turn, one for each tooth. Scaling by 2.5 and
        // clamping flattens peaks and valleys, so the radius steps between 0.54 and 0.86 with
        // short slopes instead of a wave.
        float t = std::cos(8 * a);
        float tooth = std::clamp(t * 2.5f, -1.0f, 1.0f);
        float outer = r - (0.7f + 0.16f * tooth);
        return std::max(outer, -(r - 0.3f));
    }
    case Icon::Globe: {
        float rim = Ring(u, v, 0, 0, 0.78f, 0.08f);
        // The absolute value of a filled shape's distance is the distance to its edge, so this
        // draws the ellipse as a line.
        float merid = std::fabs(SdEllipse(u, v, 0, 0, 0.34f, 0.78f)) - 0.08f;
        float equator = std::max(std::fabs(v) - 0.07f, std::hypot(u, v) - 0.8f);
        // The inner absolute value mirrors the line, giving one at v = -0.42 and one at 0.42; the
        // second term clips both to the disc.
        float lat = std::max(std::fabs(std::fabs(v) - 0.42f) - 0.06f, std::hypot(u, v) - 0.78f);
        return std::min(std::min(rim, merid), std::min(equator, lat));
    }
    case Icon::Power: {
        float ring = Ring(u, v, 0, 0.08f, 0.62f, 0.11f);
        // Open at the top.
        float ang = std::atan2(u, -(v - 0.08f));
        // The angle is measured from straight up. Within 0.6 radians of it the distance is raised
        // to at least 0.2, which is outside the shape, and the bar goes in the gap.
        if (std::fabs(ang) < 0.6f) ring = std::max(ring, 0.2f);
        float bar = Seg(u, v, 0, -0.85f, 0, -0.1f, 0.11f);
        return std::min(ring, bar);
    }
    case Icon::Home: {
        static const std::vector<Vec2> roof = {{-0.92f, -0.02f}, {0, -0.86f}, {0.92f, -0.02f},
                                               {0.72f, 0.12f},   {0, -0.58f}, {-0.72f, 0.12f}};
        float r = SdPolygon(u, v, roof) - 0.03f;
        float body = SdRoundRect(u, v, -0.58f, -0.05f, 0.58f, 0.82f, 0.06f);
        // The door reaches below the body's lower edge at 0.82, so the cut is open at the bottom.
        float door = SdRoundRect(u, v, -0.18f, 0.3f, 0.18f, 0.95f, 0.05f);
        body = std::max(body, -door);
        return std::min(r, body);
    }
    case Icon::Save: {
        static const std::vector<Vec2> outline = {
            {-0.82f, -0.82f}, {0.5f, -0.82f}, {0.82f, -0.5f}, {0.82f, 0.82f}, {-0.82f, 0.82f}};
        float body = SdPolygon(u, v, outline) - 0.04f;
        float shutter = SdRoundRect(u, v, -0.5f, -0.84f, 0.38f, -0.3f, 0.04f);
        float slot = SdRoundRect(u, v, 0.08f, -0.74f, 0.26f, -0.4f, 0.02f);
        float label = SdRoundRect(u, v, -0.54f, 0.08f, 0.54f, 0.84f, 0.06f);
        // The order matters: the shutter is cut out of the body first, then the slot is put back
        // inside that hole, and the label is cut last.
        float d = std::max(body, -shutter);
        d = std::min(d, slot);
        return std::max(d, -label);
    }
    case Icon::Pause:
        return std::min(SdRoundRect(u, v, -0.52f, -0.66f, -0.14f, 0.66f, 0.09f),
                        SdRoundRect(u, v, 0.14f, -0.66f, 0.52f, 0.66f, 0.09f));
    case Icon::Clock: {
        float rim = Ring(u, v, 0, 0, 0.78f, 0.1f);
        float h1 = Seg(u, v, 0, 0, 0, -0.5f, 0.09f);
        float h2 = Seg(u, v, 0, 0, 0.36f, 0.12f, 0.09f);
        return std::min(rim, std::min(h1, h2));
    }
    case Icon::Check:
        // Both strokes share the point (-0.18, 0.46), and their round ends make a closed elbow
        // there.
        return std::min(Seg(u, v, -0.62f, 0.02f, -0.18f, 0.46f, 0.15f), Seg(u, v, -0.18f, 0.46f, 0.66f, -0.46f, 0.15f));
    case Icon::Close:
        return std::min(Seg(u, v, -0.52f, -0.52f, 0.52f, 0.52f, 0.14f), Seg(u, v, -0.52f, 0.52f, 0.52f, -0.52f, 0.14f));
    case Icon::Speaker: {
        static const std::vector<Vec2> cone = {{-0.86f, -0.28f}, {-0.42f, -0.28f}, {0.04f, -0.72f},
                                               {0.04f, 0.72f},   {-0.42f, 0.28f},  {-0.86f, 0.28f}};
        float d = SdPolygon(u, v, cone) - 0.04f;
        // Two sound waves around the mouth of the cone, each kept only within 0.75 radians of
        // straight right.
        for (float rr : {0.38f, 0.7f}) {
            float w = Ring(u, v, 0.04f, 0, rr, 0.07f);
            float ang = std::atan2(v, u - 0.04f);
            if (std::fabs(ang) > 0.75f) w = std::max(w, 0.2f);
            d = std::min(d, w);
        }
        return d;
    }
    case Icon::Undo: {
        // An arrow curling back to the left: the upper part of a ring, its
        // head at the left end pointing down and back.
        float ring = Ring(u, v, 0.08f, 0.22f, 0.56f, 0.12f);
        // Keeps the part above the ring's centre at v = 0.22.
        ring = std::max(ring, v - 0.22f);
        ring = std::max(ring, -(u + 0.48f) - 0.2f);
        static const std::vector<Vec2> head = {{-0.94f, 0.12f}, {-0.1f, 0.12f}, {-0.52f, 0.72f}};
        float tip = SdPolygon(u, v, head) - 0.04f;
        // Starts at 0.08 + 0.56 = 0.64, the middle of the ring's right end, and carries the stroke
        // on downwards.
        float tail = Seg(u, v, 0.64f, 0.22f, 0.64f, 0.62f, 0.12f);
        return std::min(std::min(ring, tip), tail);
    }
    case Icon::Note: {
        float head = SdEllipse(u, v, -0.28f, 0.52f, 0.34f, 0.25f);
        float stem = Seg(u, v, 0.02f, 0.48f, 0.02f, -0.8f, 0.08f);
        float flag = Seg(u, v, 0.02f, -0.8f, 0.52f, -0.42f, 0.1f);
        return std::min(head, std::min(stem, flag));
    }
    case Icon::Bulb: {
        float glass = SdCircle(u, v, 0, -0.24f, 0.56f);
        float neck = SdRoundRect(u, v, -0.28f, 0.1f, 0.28f, 0.5f, 0.06f);
        float base = std::min(SdRoundRect(u, v, -0.3f, 0.58f, 0.3f, 0.7f, 0.05f),
                              SdRoundRect(u, v, -0.2f, 0.78f, 0.2f, 0.9f, 0.05f));
        // A filament's gap so it reads as a bulb, not a ball.
        float spark = Seg(u, v, -0.16f, -0.2f, 0.16f, -0.2f, 0.07f);
        // The gap is cut before the base is joined, so it can only affect the glass and neck.
        return std::min(std::max(std::min(glass, neck), -spark), base);
    }
    // Outside everywhere, so the mask is empty. None and Help end up here; DrawIcon deals with
    // both before it asks for a mask.
    default: return 1;
    }
}

Color ShadeFor(ButtonStyle s, bool top)
{
    switch (s) {
    case ButtonStyle::Primary: return top ? Rgb(0xFFC15A) : Rgb(0xEE7F1E);
    case ButtonStyle::Danger: return top ? Rgb(0xF06B5F) : Rgb(0xC23A33);
    case ButtonStyle::Glass: return top ? Rgb(0x5470B8) : Rgb(0x33498C);
    case ButtonStyle::Disabled: return top ? Rgb(0x3B4563) : Rgb(0x2D354F);
    default: return top ? Rgb(0x4E8FE8) : Rgb(0x2F5BC2);
    }
}

Color TextShadowFor(ButtonStyle s)
{
    switch (s) {
    case ButtonStyle::Primary: return Rgb(0x8A3F00, 0.7f);
    case ButtonStyle::Danger: return Rgb(0x5E1410, 0.7f);
    default: return Rgb(0x0B1A44, 0.7f);
    }
}

}  // namespace

// Pixel positions are mapped to the -1 to 1 box, and the distance is scaled back to pixels so that
// the edge ramp stays one pixel wide at every size. With size 32, x = 24 becomes 0.5 and a
// distance of 0.05 becomes 0.8 pixels.
Mask IconMask(Icon icon, int size)
{
    float half = size / 2.0f;
    return Mask::FromDistance(size, size,
                              [&](float x, float y) { return IconDistance(icon, x / half - 1, y / half - 1) * half; });
}

void DrawIcon(Image& img, Icon icon, float x, float y, float size, const Paint& paint)
{
    if (icon == Icon::None) return;
    // Icons start on whole pixels; a fraction in x or y is dropped downwards.
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    if (icon == Icon::Help) {
        // Question mark in a ring.
        int s = int(size);
        Mask ring = Mask::FromDistance(s, s, [&](float px, float py) {
            float h = s / 2.0f;
            return Ring(px / h - 1, py / h - 1, 0, 0, 0.8f, 0.1f) * h;
        });
        img.fillMask(ring, paint, ix, iy);
        // The mark is set at about two thirds of the icon's size to fit inside the ring: 32 gives
        // 21 pixels.
        TextStyle st{Face::SansBold, int(std::lround(size * 0.66f)), 0, 0};
        TextLook look;
        look.fill = paint;
        DrawTextCentred(img, "?", st, x + size / 2, y + size / 2, look);
        return;
    }
    Mask m = IconMask(icon, int(size));
    img.fillMask(m, paint, ix, iy);
}

// Finds the first and last row with visible ink, counted from the line top that DrawText takes.
// Accents that reach into the two spare rows can make top negative.
void InkRows(const std::string& text, const TextStyle& st, int& top, int& bottom)
{
    TextRun run = RenderText(text, st);
    top = run.mask.height();
    // The start values are crossed on purpose: if no pixel counts as ink, bottom stays below top
    // and the last line turns both into 0.
    bottom = -1;
    for (int y = 0; y < run.mask.height(); ++y)
        for (int x = 0; x < run.mask.width(); ++x)
            if (run.mask.at(x, y) > 0.2f) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Relative to the line top (the run keeps two rows above it).
    top -= 2;
    bottom -= 2;
    if (bottom < top) top = bottom = 0;
}

void DrawTextCentred(Image& img, const std::string& text, const TextStyle& st, float cx, float cy, const TextLook& look,
                     Align align)
{
    int t, b;
    InkRows(text, st, t, b);
    // The ink covers the rows t to b, so its middle is at (t + b + 1) / 2. With t = 3, b = 12 and
    // cy = 20 the top is 12, and the ink fills rows 15 to 24, centred on 20.
    int top = int(std::lround(cy - (t + b + 1) / 2.0f));
    DrawText(img, text, st, int(std::lround(cx)), top, align, look);
}

void DrawLabelPair(Image& img, const std::string& zh, const std::string& en, float cx, float cy, int zhSize, int enSize,
                   const TextLook& zhLook, const TextLook& enLook, int gap, Align align)
{
    // Larger Chinese labels get slightly heavier strokes. At 0.35 the advances do not change, so
    // the width stays the same.
    TextStyle zs{Face::Cjk, zhSize, zhSize >= 17 ? 0.35f : 0.0f, 0};
    TextStyle es{Face::Sans, enSize, 0, 0};
    if (en.empty()) {
        DrawTextCentred(img, zh, zs, cx, cy, zhLook, align);
        return;
    }
    int zt, zb, et, eb;
    InkRows(zh, zs, zt, zb);
    // The English line is placed by its cap height so descenders hang below.
    InkRows("H", es, et, eb);
    int zhInk = zb - zt + 1, enInk = eb - et + 1;
    int total = zhInk + gap + enInk;
    // The two ink heights and the gap are centred as one block. With 14 + 3 + 8 = 25 rows and cy =
    // 30 the block starts at 18, and the capitals of the second line at 35.
    int top = int(std::lround(cy - total / 2.0f));
    int x = int(std::lround(cx));
    // Subtracting zt puts the first inked row on top, not the font's ascent.
    DrawText(img, zh, zs, x, top - zt, align, zhLook);
    DrawText(img, en, es, x, top + zhInk + gap - et, align, enLook);
}

TextLook LightText(float shadowAlpha)
{
    TextLook l;
    l.fill = Solid(Rgb(0xFFFFFF));
    // An alpha of 0 turns the shadow off altogether, since DrawText tests for it.
    l.shadow = Rgb(0x060B1C, shadowAlpha);
    l.shadowDx = 0;
    l.shadowDy = 1;
    l.shadowBlur = 0.8f;
    return l;
}

TextLook MutedText()
{
    TextLook l;
    l.fill = Solid(Rgb(0xB9C6EA));
    l.shadow = Rgb(0x060B1C, 0.4f);
    l.shadowDy = 1;
    l.shadowBlur = 0.6f;
    return l;
}

TextLook GoldTitle()
{
    TextLook l;
    l.fill = Solid(Rgb(0xFFD36B));
    l.shadow = Rgb(0x000000, 0.5f);
    l.shadowDy = 2;
    l.shadowBlur = 1.5f;
    return l;
}

// A round button uses its height for both sides and ignores w. ButtonFrame makes the same choice
// for bw, and the two must agree.
int ButtonFrameW(const ButtonSpec& b) { return (b.round ? b.h : b.w) + 2 * kButtonPadX; }

int ButtonFrameH(const ButtonSpec& b) { return b.h + kButtonPadTop + kButtonPadBottom; }

namespace {

// Draws one state of a button. The frame size does not depend on the state, so the frames line up
// in the strip, and the padding around the body holds the shadow and the glow.
Image ButtonFrame(const ButtonSpec& b, int state)
{
    const int fw = ButtonFrameW(b), fh = ButtonFrameH(b);
    const int bw = b.round ? b.h : b.w;
    Image f(fw, fh);
    // A disabled button neither lights up nor goes down.
    const bool disabled = b.style == ButtonStyle::Disabled;
    const bool hover = state == 1 && !disabled, pressed = state == 2 && !disabled;
    // Only the body moves when pressed. Everything placed from y0 and y1, the labels and icon
    // included, goes down with it.
    const float push = pressed ? 1.5f : 0.0f;
    const float x0 = kButtonPadX, y0 = kButtonPadTop + push;
    const float x1 = x0 + bw, y1 = y0 + b.h;
    // Low buttons become pills and higher ones stop at 14: a height of 24 gives 12, a height of 40
    // gives 14.
    const float radius = b.round ? b.h / 2.0f : std::min(b.h / 2.0f, 14.0f);
    Mask body = RoundRectMask(fw, fh, x0, y0, x1, y1, radius);

    // Drop shadow, closer when pressed.
    {
        Mask s = body;
        s.blur(pressed ? 1.4f : 2.2f);
        f.fillMask(s, Rgb(0x03081A, pressed ? 0.45f : 0.55f), 0, pressed ? 1 : 3);
    }
    if (hover) {
        Mask g = body.dilated(1.5f);
        g.blur(2.5f);
        // Painted before the outline and body, which cover its middle and leave a rim of light.
        f.fillMask(g, WithAlpha(Lighten(ShadeFor(b.style, true), 0.4f), 0.75f));
    }
    Color top = ShadeFor(b.style, true), bottom = ShadeFor(b.style, false);
    if (hover) {
        top = Lighten(top, 0.14f);
        bottom = Lighten(bottom, 0.12f);
    }
    if (pressed) {
        top = Darken(top, 0.12f);
        bottom = Darken(bottom, 0.06f);
    }
    // Dark outline, then the body.
    {
        Mask edge = body.dilated(1.0f);
        // Taken from the bottom shade after the hover and pressed changes, so the outline follows
        // the state.
        f.fillMask(edge, WithAlpha(Darken(bottom, 0.45f), 0.9f));
    }
    f.fillMask(body, LinearGradient({0, y0}, {0, y1}, {{0, top}, {1, bottom}}));
    // Gloss on the upper half, or an inner shadow when pressed; none on a
    // disabled button.
    if (!pressed && !disabled) {
        Mask gloss = RoundRectMask(fw, fh, x0 + 2, y0 + 1.5f, x1 - 2, y0 + b.h * 0.5f, std::max(2.0f, radius - 2));
        f.fillMask(gloss, LinearGradient({0, y0}, {0, y0 + b.h * 0.5f},
                                         {{0, Rgb(0xFFFFFF, 0.32f)}, {1, Rgb(0xFFFFFF, 0.06f)}}));
        Mask rim = body;
        // Removing the same shape moved one row down leaves only the topmost row of the body,
        // following its rounded corners.
        rim.subtract(body, 0, 1);
        f.fillMask(rim, Rgb(0xFFFFFF, 0.45f));
    } else if (pressed) {
        Mask inner = body;
        // The body moved down by 3 and softened is taken away from the body, which leaves a dark
        // band along the top edge, as if it lay below the surface.
        Mask lower = body.shifted(0, 3);
        lower.blur(1.5f);
        inner.subtract(lower);
        f.fillMask(inner, Rgb(0x000000, 0.3f));
    }

    // Content: icon and labels.
    const float cy = (y0 + y1) / 2;
    TextLook zhLook = LightText(0.0f);
    // Replaces the invisible shadow from LightText(0) with one tinted to the button's style.
    zhLook.shadow = TextShadowFor(b.style);
    zhLook.shadowDy = 1;
    zhLook.shadowBlur = 0.5f;
    TextLook enLook = zhLook;
    enLook.fill = Solid(Rgb(0xFFFFFF, 0.86f));
    // Faded ink, the same for icon and label.
    const float ink = disabled ? 0.42f : 1.0f;
    if (disabled) {
        zhLook.fill = Solid(Rgb(0xFFFFFF, ink));
        enLook.fill = Solid(Rgb(0xFFFFFF, 0.86f * ink));
        // Alpha 0 makes DrawText skip the shadow, so the faded label has no dark edge.
        zhLook.shadow = enLook.shadow = Rgb(0x000000, 0);
    }
    float textLeft = x0, textRight = x1;
    if (b.icon != Icon::None) {
        float size = b.round ? std::round(b.h * 0.46f) : std::round(b.h * 0.46f);
        // A round button centres its icon. Otherwise the icon is inset by half the spare height
        // plus 4: with a height of 40 the size is 18 and the inset 11 + 4 = 15.
        float ix = b.round ? std::round((x0 + x1) / 2 - size / 2) : std::round(x0 + (b.h - size) / 2 + 4);
        float iy = std::round(cy - size / 2);
        // The icon goes on an image of its own first, so that its alpha can serve as the shadow
        // mask. The shadow is painted one row lower and has to come before the icon.
        Image icon(fw, fh);
        DrawIcon(icon, b.icon, ix, iy, size, Solid(Rgb(0xFFFFFF, ink)));
        Mask im = icon.alphaMask();
        if (!disabled) f.fillMask(im, TextShadowFor(b.style), 0, 1);
        f.draw(icon, 0, 0);
        // The label is centred in the space to the right of the icon, not in the whole button.
        textLeft = ix + size + 2;
    }
    // Round buttons carry no label, and without a zh text the en text is not drawn either.
    if (!b.round && !b.zh.empty()) {
        float cx = std::round((textLeft + textRight) / 2);
        DrawLabelPair(f, b.zh, b.en, cx, cy, b.zhSize, b.enSize, zhLook, enLook);
    }
    return f;
}

}  // namespace

Image ButtonStrip(const ButtonSpec& b)
{
    const int fw = ButtonFrameW(b), fh = ButtonFrameH(b);
    Image strip(fw * 3, fh);
    // Frame s starts at s * fw, so a state can be picked by its offset alone.
    for (int s = 0; s < 3; ++s) strip.draw(ButtonFrame(b, s), s * fw, 0);
    return strip;
}

Image KnobStrip(int size, Color accent)
{
    Image strip(size * 3, size);
    for (int s = 0; s < 3; ++s) {
        Image f(size, size);
        float c = size / 2.0f;
        // The disc stays 3.5 pixels inside the frame to leave room for the glow, outline and
        // shadow. A size of 28 gives a radius of 10.5.
        float r = size / 2.0f - 3.5f;
        bool hover = s == 1, pressed = s == 2;
        Mask disc = CircleMask(size, size, c, c, r);
        Mask sh = disc;
        sh.blur(1.6f);
        f.fillMask(sh, Rgb(0x02061A, 0.6f), 0, 2);
        if (hover || pressed) {
            Mask g = CircleMask(size, size, c, c, r + 1.5f);
            g.blur(1.8f);
            f.fillMask(g, WithAlpha(Lighten(accent, 0.35f), pressed ? 0.6f : 0.85f));
        }
        // A disc one pixel larger lies under the white one and shows as its dark outline.
        f.fillMask(CircleMask(size, size, c, c, r + 1), Rgb(0x1A2550, 0.9f));
        Color top = pressed ? Rgb(0xDDE4F5) : Rgb(0xFFFFFF);
        Color bottom = pressed ? Rgb(0xAAB7D8) : Rgb(0xC9D3EC);
        f.fillMask(disc, LinearGradient({0, c - r}, {0, c + r}, {{0, top}, {1, bottom}}));
        // Coloured centre.
        float ir = r * 0.42f;
        Mask dot = CircleMask(size, size, c, c, ir);
        Color a = hover ? Lighten(accent, 0.15f) : accent;
        f.fillMask(dot, LinearGradient({0, c - ir}, {0, c + ir}, {{0, Lighten(a, 0.25f)}, {1, Darken(a, 0.1f)}}));
        // Painted last and reaching down to 0.13 r above the centre, so it also shines over the
        // top of the coloured dot.
        Mask gloss = EllipseMask(size, size, c, c - r * 0.45f, r * 0.62f, r * 0.32f);
        f.fillMask(gloss, Rgb(0xFFFFFF, 0.45f));
        strip.draw(f, s * size, 0);
    }
    return strip;
}

Image SwitchStrip(int w, int h, bool on, Color accent)
{
    Image strip(w * 3, h);
    for (int s = 0; s < 3; ++s) {
        Image f(w, h);
        const bool hover = s == 1, pressed = s == 2;
        // The track is inset by 2 pixels, and this is half its remaining height, so both ends are
        // full half circles.
        const float r = h / 2.0f - 2.0f;
        Mask track = RoundRectMask(w, h, 2, 2, w - 2.0f, h - 2.0f, r);
        if (hover || pressed) {
            Mask g = RoundRectMask(w, h, 1, 1, w - 1.0f, h - 1.0f, r + 1);
            g.blur(1.5f);
            f.fillMask(g, WithAlpha(Lighten(accent, 0.35f), pressed ? 0.5f : 0.8f));
        }
        if (on) {
            f.fillMask(track,
                       LinearGradient({0, 2}, {0, h - 2.0f}, {{0, Lighten(accent, 0.2f)}, {1, Darken(accent, 0.15f)}}));
        } else {
            f.fillMask(track, LinearGradient({0, 2}, {0, h - 2.0f}, {{0, Rgb(0x0A1129)}, {1, Rgb(0x1A2550)}}));
        }
        // The knob sits at the end the switch is set to.
        const float kr = r - 2.5f;
        // The knob shares its centre with the track's rounded end. With w = 52 and h = 28, r is 12
        // and the centre is at 38 when on and 14 when off.
        const float cx = on ? w - 2.0f - r : 2.0f + r, cy = h / 2.0f;
        Mask sh = CircleMask(w, h, cx, cy + 1.5f, kr);
        sh.blur(1.2f);
        f.fillMask(sh, Rgb(0x02061A, 0.5f));
        Color top = pressed ? Rgb(0xDDE4F5) : Rgb(0xFFFFFF);
        Color bottom = pressed ? Rgb(0xAAB7D8) : Rgb(0xC9D3EC);
        f.fillMask(CircleMask(w, h, cx, cy, kr), LinearGradient({0, cy - kr}, {0, cy + kr}, {{0, top}, {1, bottom}}));
        strip.draw(f, s * w, 0);
    }
    return strip;
}

void DrawCard(Image& img, float x0, float y0, float x1, float y1, const CardStyle& st)
{
    // The mask must hold the wide shadow at three sigma and its downward offset. A sigma of 6 and
    // an offset of 4 give 18 + 4 + 2 = 24 pixels on each side.
    int pad = int(std::ceil(st.shadowSigma * 3)) + st.shadowDy + 2;
    // The mask's origin is a whole pixel, while the card keeps its fraction inside it: x0 = 10.5
    // with pad 24 gives mx0 = -14 and a left edge at 24.5.
    int mx0 = int(std::floor(x0)) - pad, my0 = int(std::floor(y0)) - pad;
    int mw = int(std::ceil(x1 - x0)) + 2 * pad, mh = int(std::ceil(y1 - y0)) + 2 * pad;
    Mask card = RoundRectMask(mw, mh, x0 - mx0, y0 - my0, x1 - mx0, y1 - my0, st.radius);
    {
        Mask s = card;
        s.blur(st.shadowSigma);
        img.fillMask(s, Rgb(0x000614, st.shadowAlpha), mx0, my0 + st.shadowDy);
        // A second, narrow shadow keeps the card's edge distinct where the wide one is faint.
        Mask tight = card;
        tight.blur(2.0f);
        img.fillMask(tight, Rgb(0x000614, 0.35f), mx0, my0 + 2);
    }
    Mask edge = card.dilated(1.2f);
    img.fillMask(edge, st.border, mx0, my0);
    // The gradient is given in the picture's coordinates, unlike the mask, which is drawn relative
    // to mx0 and my0.
    img.fillMask(card, LinearGradient({0, y0}, {0, y1}, {{0, st.top}, {1, st.bottom}}), mx0, my0);
    // A faint light along the top edge.
    Mask rim = card;
    // As on the buttons, the shape minus itself one row lower leaves the top edge.
    rim.subtract(card, 0, 1);
    img.fillMask(rim, Rgb(0xFFFFFF, 0.18f), mx0, my0);
    Mask glow = RoundRectMask(mw, mh, x0 - mx0 + 1, y0 - my0 + 1, x1 - mx0 - 1, y0 - my0 + 60, st.radius - 1);
    // The glow is about 60 rows high whatever the card's height, so on a short card it must be cut
    // to the card's own shape.
    glow.intersect(card);
    img.fillMask(glow, LinearGradient({0, y0}, {0, y0 + 60}, {{0, Rgb(0xFFFFFF, 0.07f)}, {1, Rgb(0xFFFFFF, 0.0f)}}),
                 mx0, my0);
}

// The reverse of a card: light at the lower edge and shadow inside the top make the area look
// sunk. depth scales both effects, and 0 leaves a flat fill.
void DrawWell(Image& img, float x0, float y0, float x1, float y1, float radius, Color fill, float depth)
{
    int pad = 6;
    int mx0 = int(std::floor(x0)) - pad, my0 = int(std::floor(y0)) - pad;
    int mw = int(std::ceil(x1 - x0)) + 2 * pad, mh = int(std::ceil(y1 - y0)) + 2 * pad;
    Mask well = RoundRectMask(mw, mh, x0 - mx0, y0 - my0, x1 - mx0, y1 - my0, radius);
    // Light catching the lower lip.
    img.fillMask(well, Rgb(0xFFFFFF, 0.14f * depth), mx0, my0 + 1);
    // Comes after the light strip, which is one row lower, so an opaque fill leaves only that last
    // row of it in view.
    img.fillMask(well, fill, mx0, my0);
    // Inner shadow from the top.
    Mask inner = well;
    Mask lower = well.shifted(0, 3);
    lower.blur(2.5f);
    inner.subtract(lower);
    img.fillMask(inner, Rgb(0x000000, 0.55f * depth), mx0, my0);
}

void DrawDivider(Image& img, float x0, float x1, float y)
{
    for (int x = int(x0); x < int(x1); ++x) {
        // The loop does not run unless x1 is greater than x0, so this never divides by zero.
        float t = (x - x0) / (x1 - x0);
        // Fades in over the first 15 percent and out over the last: a line from 0 to 200 has full
        // strength from 30 to 170.
        float fade = SmoothStep(0, 0.15f, t) * SmoothStep(0, 0.15f, 1 - t);
        // A dark row with a light one directly below it reads as an engraved groove.
        img.blend(x, int(y), Rgb(0x000000), 0.35f * fade);
        img.blend(x, int(y) + 1, Rgb(0xFFFFFF), 0.1f * fade);
    }
}

Image DigitStrip(int fw, int fh, int fontSize, DigitLook look, bool plus)
{
    const int count = plus ? 11 : 10;
    Image strip(fw * count, fh);
    TextStyle st{Face::SansBold, fontSize, 0, 0};
    for (int d = 0; d < count; ++d) {
        // Cell 10, present only with plus, holds the plus sign; the others hold the digit of their
        // own index.
        std::string s(1, d == 10 ? '+' : char('0' + d));
        Image f(fw, fh);
        TextLook l;
        int t, b;
        InkRows("0", st, t, b);  // one baseline for all digits
        int top = int(std::lround(fh / 2.0f - (t + b + 1) / 2.0f));
        if (look == DigitLook::Gold) {
            // The gradient runs over the inked rows of the "0", so every digit has the same
            // colours at the same height.
            l.fill = LinearGradient({0, float(top + t)}, {0, float(top + b)},
                                    {{0, Rgb(0xFFF3C4)}, {0.5f, Rgb(0xFFD060)}, {1, Rgb(0xF29A1E)}});
            l.shadow = Rgb(0x2A1400, 0.85f);
            l.shadowDy = 2;
            l.shadowBlur = 1.2f;
        } else {
            l.fill = LinearGradient({0, float(top + t)}, {0, float(top + b)}, {{0, Rgb(0xFFFFFF)}, {1, Rgb(0xB8E6FF)}});
            l.shadow = Rgb(0x00102A, 0.8f);
            l.shadowDy = 1;
            l.shadowBlur = 1.0f;
        }
        // Centre the ink horizontally: tabular figures of one width.
        int w = MeasureText(s, st);
        DrawText(f, s, st, (fw - w) / 2, top, Align::Left, l);
        // All cells are fw wide, so digit 5 starts at 5 * fw, which is 100 for cells of 20.
        strip.draw(f, d * fw, 0);
    }
    return strip;
}

}  // namespace art
