/*
 * Paints the game's pictures in code and returns them in memory under relative file names.
 * DrawAllPictures is the way in: it calls one function for each screen, card or sign and fills in
 * button specs for the strips. A page function starts an empty image and paints from back to
 * front, since what comes later covers what is there. Cards are drawn at their screen position on
 * a full page and then cut out, so their contents can use the shared layout constants directly.
 * The small helpers at the top supply the backdrop, text styles and titles that keep the pages
 * alike.
 */
#include "tools/art/pictures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/art/ball.h"
#include "tools/art/layout.h"
#include "tools/art/text.h"
#include "tools/art/widgets.h"

namespace art {

namespace {

using namespace layout;

constexpr float kPi = 3.14159265358979f;

// ------------------------------------------------------------ common looks

// The night-blue backdrop shared by the full-screen pictures.
void DrawBackdrop(Image& img, unsigned seed, float bokeh = 1)
{
    const int w = img.width(), h = img.height();
    // The rest of the backdrop is laid over this fill, so DrawBackdrop has to come first on a
    // page.
    img.fill(LinearGradient({0, 0}, {0, float(h)}, {{0, Rgb(0x23356A)}, {0.55f, Rgb(0x172447)}, {1, Rgb(0x0D1530)}}));
    // A wide soft light from the top.
    Mask light(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The light is centred a tenth of the height above the top edge. In the middle column
            // the strength is about 0.97 on the top row and falls to about 0.03 at the bottom.
            float dx = (x - w * 0.5f) / (w * 0.7f), dy = (y + h * 0.1f) / (h * 0.75f);
            light.ref(x, y) = std::exp(-(dx * dx + dy * dy) * 1.6f);
        }
    img.fillMask(light, Rgb(0x4F74C8, 0.28f));
    // Blurred coloured discs far behind, in the balls' hues.
    Rng rng(seed);
    // Cut down to a whole number: a bokeh of 0 gives no discs, 0.8 gives 20 and 1.2 gives 31.
    int n = int(26 * bokeh);
    for (int i = 0; i < n; ++i) {
        // Each draw from rng moves the sequence on, so adding or reordering one changes all the
        // discs after it.
        float x = rng.uniform(0, float(w)), y = rng.uniform(0, float(h));
        float r = rng.uniform(6, 38);
        float a = rng.uniform(0.025f, 0.075f);
        // Colour numbers start at 1, hence the added one after the remainder.
        Color c = BallLookFor(1 + int(rng.next() % kBallColors)).base;
        // Leaves about 12 pixels round the disc for the blur. With r = 30 the pad is 42 and the
        // mask 84 wide; taking the pad off the position below puts the disc's centre back at x, y.
        int pad = int(r + 12);
        Mask m = CircleMask(2 * pad, 2 * pad, float(pad), float(pad), r);
        m.blur(r > 20 ? 4.0f : 2.0f);
        img.fillMask(m, WithAlpha(Lighten(c, 0.3f), a), int(x) - pad, int(y) - pad);
    }
    // Vignette.
    Mask vig(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distances are counted in half widths and half heights from the centre, with x
            // weighing less. The middle of a side edge comes to about 0.89 and a corner to about
            // 1.34, so the ramp from 0.55 to 1.45 spares the middle of the page and darkens the
            // corners most.
            float dx = (x + 0.5f - w / 2.0f) / (w / 2.0f), dy = (y + 0.5f - h / 2.0f) / (h / 2.0f);
            vig.ref(x, y) = SmoothStep(0.55f, 1.45f, std::sqrt(dx * dx * 0.8f + dy * dy));
        }
    img.fillMask(vig, Rgb(0x02050F, 0.55f));
}

// x and y give the corner of the cut-out picture, shadow margin included, not the corner of the
// card itself.
struct Framed {
    Image img;
    int x, y;  // where the picture goes on screen
};

// Draws on a transparent screen-sized page, then cuts out the card with the
// margin its shadow needs.
Framed CutCard(const Image& page, int x0, int y0, int x1, int y1)
{
    // The corner moves out by the side and top margins, and the size grows by both margins in each
    // direction. A card from 100 to 500 gives a picture 400 plus twice kCardMarginX wide.
    int px = x0 - kCardMarginX, py = y0 - kCardMarginTop;
    int pw = (x1 - x0) + 2 * kCardMarginX, ph = (y1 - y0) + kCardMarginTop + kCardMarginBottom;
    return Framed{page.crop(px, py, pw, ph), px, py};
}

// The shadow look of the cards that CutCard cuts out. A wider blur or a larger offset here needs
// larger kCardMargin constants, or the crop would slice through the shadow.
CardStyle FloatingCard()
{
    CardStyle c;
    c.shadowSigma = 9.5f;
    c.shadowDy = 8;
    c.shadowAlpha = 0.7f;
    return c;
}

// Bold is a number here because one face serves both weights; En switches to a separate bold face
// instead and passes 0 in that place.
TextStyle Zh(int size, float bold = 0) { return TextStyle{Face::Cjk, size, bold, 0}; }

TextStyle En(int size, bool bold = false, int tracking = 0)
{
    return TextStyle{bold ? Face::SansBold : Face::Sans, size, 0, tracking};
}

// The second argument is the opacity of a soft shadow one pixel below the text. Dark text on a
// light ground, as on key caps and medals, passes 0.
TextLook Ink(Color c, float shadow = 0.5f)
{
    TextLook l;
    l.fill = Solid(c);
    l.shadow = Rgb(0x03081A, shadow);
    l.shadowDy = 1;
    l.shadowBlur = 0.7f;
    return l;
}

// y0 and y1 are rows of the page, not of the text. Callers pass the first and last inked rows, so
// that the letters show the whole run of the gradient.
TextLook GoldInk(float y0, float y1)
{
    TextLook l;
    l.fill = LinearGradient({0, y0}, {0, y1}, {{0, Rgb(0xFFF1BF)}, {0.55f, Rgb(0xFFCF5C)}, {1, Rgb(0xF0961E)}});
    l.shadow = Rgb(0x1A0B00, 0.7f);
    l.shadowDy = 2;
    l.shadowBlur = 1.4f;
    return l;
}

// The quieter text colour, for secondary lines; kSoft is for the main ones.
const Color kMuted = Rgb(0xAEBDE6);
const Color kSoft = Rgb(0xD7E0F7);

// A title line: Chinese above, spaced English capitals below, centred.
void CardTitle(Image& img, const std::string& zh, const std::string& en, float cx, float cy, Icon icon = Icon::None)
{
    TextStyle zs = Zh(28, 0.6f);
    TextStyle es = En(12, true, 2);
    int zt, zb, et, eb;
    // Gives the first and last rows that carry ink, counted from the top of the text. Centring by
    // ink rather than by line height keeps the title from looking too high or too low.
    InkRows(zh, zs, zt, zb);
    // A capital H stands for the whole English line, so the height does not depend on which
    // letters the title has.
    InkRows("H", es, et, eb);
    // Both ink heights plus a gap of 6. With 26 and 9 rows the total is 41, and for cy = 60 the
    // title starts at row 40.
    int total = (zb - zt + 1) + 6 + (eb - et + 1);
    int top = int(std::lround(cy - total / 2.0f));
    int zw = MeasureText(zh, zs);
    int x = int(std::lround(cx));
    if (icon != Icon::None) {
        int size = 28;
        int gap = 10;
        // Icon, gap and text are centred as one group. For text 112 wide the group is 150, so the
        // icon starts 75 left of the centre.
        int left = x - (zw + size + gap) / 2;
        // Centres the icon on the inked rows of the Chinese line, not on the whole title.
        float iy = top + (zb - zt + 1) / 2.0f - size / 2.0f;
        // The icon gets a layer of its own so that its alpha can serve as the shape of its shadow;
        // on the page it could no longer be told from what lies behind it.
        Image ic(img.width(), img.height());
        DrawIcon(ic, icon, float(left), std::round(iy), float(size),
                 LinearGradient({0, iy}, {0, iy + size}, {{0, Rgb(0xFFF1BF)}, {1, Rgb(0xF0961E)}}));
        img.fillMask(ic.alphaMask(), Rgb(0x1A0B00, 0.6f), 0, 2);
        img.draw(ic, 0, 0);
        // Taking zt off makes the first inked row, rather than the top of the line, fall on top.
        DrawText(img, zh, zs, left + size + gap, top - zt, Align::Left, GoldInk(float(top), float(top + zb - zt)));
    } else {
        DrawText(img, zh, zs, x, top - zt, Align::Center, GoldInk(float(top), float(top + zb - zt)));
    }
    // Skips the Chinese ink and the gap, then makes the same correction for the English line.
    int ey = top + (zb - zt + 1) + 6 - et;
    DrawText(img, en, es, x, ey, Align::Center, Ink(kMuted, 0.4f));
}

// ------------------------------------------------------------ buttons

ButtonSpec MenuButton(const char* zh, const char* en, ButtonStyle style, Icon icon)
{
    // Fields not set here, the text sizes among them, keep the defaults of ButtonSpec; a caller
    // may still change the result, as the New Game button does.
    ButtonSpec b;
    b.w = 280;
    b.h = 48;
    b.zh = zh;
    b.en = en;
    b.style = style;
    b.icon = icon;
    return b;
}

// Sets its own text sizes for a face just 88 wide and, unlike the other button helpers, takes no
// icon.
ButtonSpec SmallButton(const char* zh, const char* en, ButtonStyle style)
{
    ButtonSpec b;
    b.w = 88;
    b.h = 46;
    b.zh = zh;
    b.en = en;
    b.style = style;
    b.zhSize = 16;
    b.enSize = 10;
    return b;
}

// SideHalfButton builds on this and replaces just the width, so any other change here reaches both
// sizes.
ButtonSpec SideButton(const char* zh, const char* en, ButtonStyle style, Icon icon)
{
    ButtonSpec b;
    b.w = kSideButtonW;
    b.h = kSideButtonH;
    b.zh = zh;
    b.en = en;
    b.style = style;
    b.icon = icon;
    return b;
}

// The same in half the width, for the bottom row that two buttons share.
ButtonSpec SideHalfButton(const char* zh, const char* en, ButtonStyle style, Icon icon)
{
    ButtonSpec b = SideButton(zh, en, style, icon);
    b.w = kSideHalfButtonW;
    return b;
}

// The default width suits the OK and Cancel pair; the game-over buttons ask for 220 and the
// high-score table for kTopOkW.
ButtonSpec DialogButton(const char* zh, const char* en, ButtonStyle style, Icon icon, int w = 140)
{
    ButtonSpec b;
    b.w = w;
    b.h = 46;
    b.zh = zh;
    b.en = en;
    b.style = style;
    b.icon = icon;
    return b;
}

// ------------------------------------------------------------ game screen

void DrawBoardTray(Image& img)
{
    const float x0 = kBoardX, y0 = kBoardY;
    const float x1 = kBoardX + kCells * kCellW, y1 = kBoardY + kCells * kCellH;
    CardStyle tray;
    tray.top = Rgb(0x1A2750);
    tray.bottom = Rgb(0x141E3F);
    tray.radius = 16;
    tray.shadowSigma = 10;
    tray.shadowDy = 6;
    tray.shadowAlpha = 0.6f;
    // The tray reaches 12 pixels beyond the cells and the well below 3, which leaves a frame 9
    // pixels wide.
    DrawCard(img, x0 - 12, y0 - 12, x1 + 12, y1 + 12, tray);
    DrawWell(img, x0 - 3, y0 - 3, x1 + 3, y1 + 3, 9, Rgb(0x0B1229), 1.2f);
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c) {
            // Each tile stops 1.5 pixels inside its cell on all four sides, so the groove between
            // neighbours is 3 pixels wide.
            float cx0 = x0 + c * kCellW + 1.5f, cy0 = y0 + r * kCellH + 1.5f;
            float cx1 = cx0 + kCellW - 3, cy1 = cy0 + kCellH - 3;
            bool alt = (r + c) % 2 == 1;
            Color top = alt ? Rgb(0x263A6B) : Rgb(0x22345F);
            Color bottom = alt ? Rgb(0x1E2F59) : Rgb(0x1B2A52);
            // The masks cover one cell instead of the whole screen, and mx, my place them on the
            // page. For a cell that starts at 100, cx0 is 101.5 and mx is 99, so the tile keeps
            // 2.5 pixels clear on either side.
            int mx = int(cx0) - 2, my = int(cy0) - 2;
            int mw = kCellW + 2, mh = kCellH + 2;
            Mask tile = RoundRectMask(mw, mh, cx0 - mx, cy0 - my, cx1 - mx, cy1 - my, 6);
            // The gradient is given in page rows although the mask has its own local coordinates.
            img.fillMask(tile, LinearGradient({0, cy0}, {0, cy1}, {{0, top}, {1, bottom}}), mx, my);
            Mask rim = tile;
            // Taking away the tile moved down by one pixel leaves a thin line along its top edge;
            // the tile moved up, further below, leaves the bottom edge. One is lit and the other
            // darkened, which gives the tile its thickness.
            rim.subtract(tile, 0, 1);
            img.fillMask(rim, Rgb(0xFFFFFF, 0.09f), mx, my);
            Mask low = tile;
            low.subtract(tile, 0, -1);
            img.fillMask(low, Rgb(0x000000, 0.25f), mx, my);
            // A faint pit where the balls rest.
            Mask pit = EllipseMask(mw, mh, (cx0 + cx1) / 2 - mx, (cy0 + cy1) / 2 - my + 1, 13, 12);
            pit.blur(3);
            img.fillMask(pit, Rgb(0x0A1230, 0.25f), mx, my);
        }
}

void DrawGameTitle(Image& img)
{
    // A dark slot before the name: the game shows the next balls in it, or
    // a sparkle when the preview is off.
    DrawWell(img, kNextSlotX0, 17, kNextSlotX1, 49, 16, Rgb(0x0C1430), 1);
    TextStyle title = En(28, true);
    int t, b;
    InkRows("Tavorine", title, t, b);
    // 33 is the middle of the slot's rows 17 to 49. With ink on rows 6 to 29 of the text, top
    // becomes 15 and the ink lies on rows 21 to 44.
    int top = 33 - (t + b + 1) / 2;
    DrawText(img, "Tavorine", title, 150, top, Align::Left, GoldInk(float(top + t), float(top + b)));
    // The subtitle is placed from the measured width, 14 pixels past the name, so it follows a
    // change of font or name.
    int w = MeasureText("Tavorine", title);
    DrawTextCentred(img, "五球连线 · Line up five", Zh(13), float(150 + w + 14), 35.0f, Ink(kMuted, 0.4f), Align::Left);
}

void DrawClockPill(Image& img)
{
    // Wide enough that four digits of minutes (99 hours 59 minutes reads
    // 5999) still stand clear of the icon.
    const float x0 = kClockPillX, y0 = kPauseY, x1 = 726, y1 = kPauseY + kPauseSize;
    // A radius of half the height makes the ends fully round.
    DrawWell(img, x0, y0, x1, y1, (y1 - y0) / 2, Rgb(0x0C1430), 1);
    float size = 22;
    DrawIcon(img, Icon::Clock, kClockPillX + 14, std::round((y0 + y1) / 2 - size / 2), size,
             Solid(Rgb(0x8FB4FF, 0.9f)));
    // The colon between minutes and seconds; the digits come from the clock.
    int colonX = kClockMinutesX + 2 * kClockDigitW;
    // Halfway between the end of two minute digits and the start of the seconds. The gap between
    // those two positions is the room the colon has.
    float cx = colonX + (kClockSecondsX - colonX) / 2.0f;
    for (float dy : {-5.0f, 5.0f}) {
        // This mask is as large as the page, so the dot can be given in page coordinates. The same
        // mask first serves as a shadow one pixel lower.
        Mask dot = CircleMask(img.width(), img.height(), cx, kClockY + kClockDigitH / 2.0f + dy, 2.2f);
        img.fillMask(dot, Rgb(0x00102A, 0.8f), 0, 1);
        img.fillMask(dot, Rgb(0xD8F0FF));
    }
}

void DrawScoreCard(Image& img)
{
    CardStyle st;
    st.radius = 14;
    st.shadowSigma = 7;
    st.shadowDy = 5;
    DrawCard(img, kPanelX0, 73, kPanelX1, 180, st);
    DrawIcon(img, Icon::Trophy, 546, 82, 18,
             LinearGradient({0, 82}, {0, 100}, {{0, Rgb(0xFFF1BF)}, {1, Rgb(0xF0961E)}}));
    // DrawText gives back the width it used, which places the English label 8 pixels after the
    // Chinese one.
    int w = DrawText(img, "得分", Zh(16, 0.3f), 572, 80, Align::Left, Ink(kSoft));
    DrawTextCentred(img, "SCORE", En(11, true, 2), float(572 + w + 8), 91, Ink(kMuted, 0.3f), Align::Left);
    // Left empty: the score digits are a picture of their own, the gold strip made in
    // DrawAllPictures.
    DrawWell(img, 544, 110, 761, 166, 12, Rgb(0x0A1129), 1.1f);
}

void DrawTipCard(Image& img)
{
    CardStyle st;
    st.radius = 14;
    st.shadowSigma = 7;
    st.shadowDy = 5;
    st.top = Rgb(0x283862);
    st.bottom = Rgb(0x1E2A4B);
    DrawCard(img, kPanelX0, 192, kPanelX1, 272, st);
    for (int i = 0; i < 5; ++i) {
        BallDraw d;
        // A step of 22 with a radius of 9 leaves 4 pixels between neighbours. Five balls match the
        // rule printed below them.
        d.cx = 600 + i * 22.0f;
        d.cy = 214;
        d.r = 9;
        d.look = BallLookFor(4);
        d.lift = 0.05f;
        DrawBall(img, d);
    }
    DrawSparkle(img, 588, 204, 5, Rgb(0xFFF6D0), 0.9f);
    DrawSparkle(img, 700, 224, 4, Rgb(0xFFF6D0), 0.8f);
    DrawTextCentred(img, "连成五个同色球即可消除", Zh(14), 652, 241, Ink(kSoft, 0.4f));
    DrawTextCentred(img, "Line up five of a colour to clear them", En(10), 652, 258, Ink(kMuted, 0.3f));
}

Image GameBack()
{
    // Holds just what stays the same during play. Balls, digits and buttons are separate pictures,
    // so nothing that changes may be painted in here.
    Image img(kScreenW, kScreenH);
    DrawBackdrop(img, 7, 0.0f);
    DrawBoardTray(img);
    DrawGameTitle(img);
    DrawClockPill(img);
    DrawScoreCard(img);
    DrawTipCard(img);
    return img;
}

// A sign over the paused board; the game centres the picture on the board.
// The slot's picture while the preview is off: sparkles, nothing like a ball.
Image HeaderEmblem()
{
    // As large as the slot in DrawGameTitle: the height of 32 is 49 - 17 there, so a change to the
    // slot's rows has to be made here too.
    Image img(kNextSlotX1 - kNextSlotX0, 32);
    const float cy = 16;
    DrawSparkle(img, 20, cy + 3, 6, Rgb(0xFFE7A0), 0.7f);
    DrawSparkle(img, 47, cy, 11, Rgb(0xFFF6D0), 0.95f);
    DrawSparkle(img, 73, cy - 3, 6, Rgb(0xFFE7A0), 0.7f);
    return img;
}

// The centre at 400, 300 is just a working position. The crop goes by the card's own corners and
// the position is dropped from the result, so moving the centre would not change the picture while
// the card and its margins stay on the page.
Image PausedSign()
{
    Image page(kScreenW, kScreenH);
    const float cx = 400, cy = 300;
    const int x0 = int(cx) - kPausedW / 2, y0 = int(cy) - kPausedH / 2;
    const int x1 = x0 + kPausedW, y1 = y0 + kPausedH;
    DrawCard(page, x0, y0, x1, y1, FloatingCard());
    CardTitle(page, "暂停", "PAUSED", cx, y0 + 40.0f, Icon::Pause);
    DrawDivider(page, x0 + 24, x1 - 24, y0 + 76);
    DrawLabelPair(page, "点击暂停按钮或按 Esc 继续", "Pause button or Escape to resume", cx, y0 + 102.0f, 13, 10,
                  Ink(kSoft), Ink(kMuted, 0.3f), 3);
    return CutCard(page, x0, y0, x1, y1).img;
}

// ------------------------------------------------------------ start menu

void DrawLogo(Image& img, float cx, float cy)
{
    TextStyle st = En(76, true, 1);
    std::string name = "Tavorine";
    int t, b;
    InkRows(name, st, t, b);
    // Centres the inked rows on cy, so the space above and below the letters in the font does not
    // count.
    int top = int(std::lround(cy - (t + b + 1) / 2.0f));
    int w = MeasureText(name, st);
    int left = int(std::lround(cx - w / 2.0f));
    TextRun run = RenderText(name, st);
    Mask m = run.mask;
    // The rendered mask begins run.pad columns before the text, so it is moved left by that much
    // to put the first letter at left.
    int ox = left - run.pad, oy = top - 2;
    // Deep shadow, dark outline, then a warm gradient with a light top edge.
    Mask outline(m.width() + 12, m.height() + 12);
    // The outline mask is 12 larger each way with the letters set in by 6, which gives the growth
    // of 3 room on all sides. The fills below move it back by the same 6.
    outline.unite(m, 6, 6);
    outline = outline.dilated(3.0f);
    {
        // A copy is blurred, since the sharp outline is still needed for the next fill.
        Mask s = outline;
        s.blur(5);
        img.fillMask(s, Rgb(0x000000, 0.55f), ox - 6, oy - 6 + 5);
    }
    // Shadow, outline, letters and light edge go down in this order. Each covers part of the one
    // before, and the outline shows just where it reaches past the letters.
    img.fillMask(outline,
                 LinearGradient({0, float(top + t)}, {0, float(top + b)}, {{0, Rgb(0x6B2A00)}, {1, Rgb(0x3C1200)}}),
                 ox - 6, oy - 6);
    // The stops at 0.45 and 0.5 lie close together, which puts a visible change of tone across the
    // middle of the letters.
    img.fillMask(
        m,
        LinearGradient({0, float(top + t)}, {0, float(top + b)},
                       {{0, Rgb(0xFFF6D2)}, {0.45f, Rgb(0xFFD055)}, {0.5f, Rgb(0xFFB938)}, {1, Rgb(0xF07A18)}}),
        ox, oy);
    Mask edge = m;
    // Removing the letters moved down by two pixels leaves their upper edges for the highlight.
    edge.subtract(m, 0, 2);
    img.fillMask(edge, Rgb(0xFFFFFF, 0.5f), ox, oy);
}

Image StartBack()
{
    Image img(kScreenW, kScreenH);
    DrawBackdrop(img, 11, 1.2f);
    // Decorative balls along both sides, in lines as in play.
    struct Deco {
        float x, y, r;
        int colour;
    };
    // Centre, radius and ball colour, drawn in this order. The balls keep to the sides: none
    // reaches into the columns from 236 to 564, where the glass panel stands.
    const Deco deco[] = {
        {92, 430, 30, 1},  {150, 470, 26, 2}, {68, 512, 24, 3},  {130, 545, 20, 4}, {190, 528, 17, 5},
        {40, 360, 16, 6},  {205, 420, 14, 7}, {712, 440, 30, 4}, {652, 488, 25, 7}, {742, 515, 22, 6},
        {680, 552, 19, 2}, {610, 540, 15, 1}, {760, 372, 16, 3}, {600, 438, 13, 5}, {120, 120, 18, 5},
        {70, 185, 13, 2},  {690, 110, 17, 6}, {738, 190, 12, 1},
    };
    for (const Deco& d : deco) {
        BallDraw b;
        b.cx = d.x;
        b.cy = d.y;
        b.r = d.r;
        b.look = BallLookFor(d.colour);
        DrawBall(img, b);
    }
    DrawSparkle(img, 168, 410, 7, Rgb(0xFFF6D0), 0.9f);
    DrawSparkle(img, 640, 420, 6, Rgb(0xFFF6D0), 0.8f);
    DrawSparkle(img, 96, 150, 5, Rgb(0xFFF6D0), 0.7f);
    DrawSparkle(img, 720, 160, 6, Rgb(0xFFF6D0), 0.7f);

    DrawLogo(img, 400, 80);
    DrawTextCentred(img, "五球连线 · 一扫而空", Zh(20, 0.3f), 400, 137, Ink(kSoft, 0.6f));
    DrawTextCentred(img, "LINE UP FIVE  ·  WATCH THEM VANISH", En(11, true, 2), 400, 159, Ink(kMuted, 0.5f));

    // A glass panel behind the buttons.
    CardStyle glass;
    // Partly transparent at both ends of the gradient, so the backdrop shines through the panel.
    glass.top = Rgb(0x2D3F72, 0.78f);
    glass.bottom = Rgb(0x1A2648, 0.82f);
    glass.radius = 22;
    glass.shadowSigma = 12;
    glass.shadowDy = 10;
    glass.shadowAlpha = 0.55f;
    DrawCard(img, 236, 184, 564, 514, glass);
    // With right alignment 788 is where the text ends, not where it starts.
    DrawTextCentred(img, "© Tavorine", En(10), 788, 588, Ink(Rgb(0x7F8FB8), 0.3f), Align::Right);
    return img;
}

// ------------------------------------------------------------ game over

void FailCardBase(Image& page)
{
    // Both game-over cards begin with this, so the title, the rule and the score well sit in the
    // same place whether or not the score made the table. The callers add their message
    // afterwards.
    DrawCard(page, kFailX0, kFailY0, kFailX1, kFailY1, FloatingCard());
    CardTitle(page, "游戏结束", "GAME OVER", (kFailX0 + kFailX1) / 2.0f, 172);
    DrawDivider(page, kFailX0 + 30, kFailX1 - 30, 206);
    // The final score's well: the label on the left, the digits from 350.
    const float wy0 = kFinalScoreY - 17, wy1 = kFinalScoreY + kScoreDigitH + 17;
    DrawWell(page, 100, wy0, 470, wy1, 14, Rgb(0x0A1129), 1.1f);
    float cy = kFinalScoreY + kScoreDigitH / 2.0f;
    DrawLabelPair(page, "最终得分", "FINAL SCORE", 222, cy, 18, 10, Ink(kSoft), Ink(kMuted, 0.3f), 4);
    // A dark column beside a faint light one reads as an engraved line between label and digits.
    // It stops 10 rows short of the well at both ends.
    for (int y = int(wy0) + 10; y < int(wy1) - 10; ++y) {
        page.blend(kFinalScoreX - 12, y, Rgb(0x000000), 0.45f);
        page.blend(kFinalScoreX - 11, y, Rgb(0xFFFFFF), 0.08f);
    }
}

Framed FailWin()
{
    Image page(kScreenW, kScreenH);
    FailCardBase(page);
    // Ribbon: a new entry for the table.
    const float cx = (kFailX0 + kFailX1) / 2.0f;
    // The ribbon is 42 high and its corner radius 21, so its ends are half circles.
    Mask ribbon = RoundRectMask(kScreenW, kScreenH, cx - 150, 220, cx + 150, 262, 21);
    Mask border = ribbon.dilated(1.2f);
    // Leaves just the ring outside the ribbon. The ribbon's fill is slightly transparent, and a
    // border lying beneath it would show through.
    border.subtract(ribbon);
    page.fillMask(border, Rgb(0xFFD36B, 0.45f));
    page.fillMask(ribbon, LinearGradient({0, 220}, {0, 262}, {{0, Rgb(0x5E3E12, 0.92f)}, {1, Rgb(0x3A2408, 0.92f)}}));
    DrawIcon(page, Icon::Trophy, cx - 132, 229, 24,
             LinearGradient({0, 229}, {0, 253}, {{0, Rgb(0xFFF1BF)}, {1, Rgb(0xF0961E)}}));
    // Mirrors the first trophy: that one covers cx - 132 to cx - 108, this one cx + 108 to cx +
    // 132.
    DrawIcon(page, Icon::Trophy, cx + 108, 229, 24,
             LinearGradient({0, 229}, {0, 253}, {{0, Rgb(0xFFF1BF)}, {1, Rgb(0xF0961E)}}));
    DrawLabelPair(page, "新纪录！进入排行榜", "You made the high-score table!", cx, 241, 16, 10, Ink(Rgb(0xFFE39A)),
                  Ink(Rgb(0xF5CF82), 0.3f), 3);
    DrawSparkle(page, cx - 160, 222, 6, Rgb(0xFFF6D0), 0.9f);
    DrawSparkle(page, cx + 158, 258, 5, Rgb(0xFFF6D0), 0.8f);
    return CutCard(page, kFailX0, kFailY0, kFailX1, kFailY1);
}

Framed FailLose()
{
    Image page(kScreenW, kScreenH);
    FailCardBase(page);
    const float cx = (kFailX0 + kFailX1) / 2.0f;
    // Centred on the same row, 241, as the ribbon's text in FailWin.
    DrawLabelPair(page, "再接再厉！", "Good game — have another go!", cx, 241, 17, 11, Ink(kSoft), Ink(kMuted, 0.3f),
                  4);
    // Where the save button would be.
    DrawLabelPair(page, "这次未能进入前十名", "Not in the top ten this time", cx, 385, 15, 10, Ink(kMuted, 0.4f),
                  Ink(Rgb(0x8E9CC6), 0.3f), 4);
    return CutCard(page, kFailX0, kFailY0, kFailX1, kFailY1);
}

// The title by itself, without a card. The crop is 220 by 72 round the point where the title is
// centred, so 110 and 36 must stay half of those sizes.
Image FailTitle()
{
    Image page(kScreenW, kScreenH);
    CardTitle(page, "游戏结束", "GAME OVER", 400, 300);
    return page.crop(400 - 110, 300 - 36, 220, 72);
}

// ------------------------------------------------------------ settings

void SliderRow(Image& page, Icon icon, const char* zh, const char* en, int cy)
{
    // The icon is 22 high, so starting 11 above cy centres it on the row.
    DrawIcon(page, icon, 222, cy - 11, 22, Solid(Rgb(0x9CC0FF)));
    DrawLabelPair(page, zh, en, 252, float(cy), 16, 10, Ink(kSoft), Ink(kMuted, 0.3f), 3, Align::Left);
    const float half = kKnobSize / 2.0f;
    // The slider limits are positions of the knob's left edge, while the track goes by its centre,
    // half a knob further right. A knob 24 wide at a limit of 300 has its centre at 312.
    const float t0 = kSliderMin + half, t1 = kSliderMax + half;
    // The groove runs 6 pixels past both end positions and is 9 high with a radius of 4.5, which
    // rounds its ends.
    DrawWell(page, t0 - 6, cy - 4.5f, t1 + 6, cy + 4.5f, 4.5f, Rgb(0x0A1129), 1);
    // Ticks at quarters, quiet and low.
    for (int i = 0; i <= 4; ++i) {
        // Five marks for four equal parts: between 300 and 400 they fall on 300, 325, 350, 375 and
        // 400. The labels 0 and 100 stand under the outer two.
        float x = t0 + (t1 - t0) * i / 4;
        for (int y = cy + 9; y < cy + 13; ++y) page.blend(int(x), y, Rgb(0x9CB2E8), 0.45f);
    }
    DrawTextCentred(page, "0", En(9), t0, float(cy + 20), Ink(Rgb(0x7F8FB8), 0.2f));
    DrawTextCentred(page, "100", En(9), t1, float(cy + 20), Ink(Rgb(0x7F8FB8), 0.2f));
}

Framed SetBack()
{
    // Paints the rows without their moving parts: the two knobs and the switch are separate
    // pictures, made in DrawAllPictures.
    Image page(kScreenW, kScreenH);
    DrawCard(page, kSetX0, kSetY0, kSetX1, kSetY1, FloatingCard());
    CardTitle(page, "设置", "SETTINGS", 400, kSetY0 + 34, Icon::Gear);
    DrawDivider(page, kSetX0 + 26, kSetX1 - 26, kSetY0 + 66);
    SliderRow(page, Icon::Speaker, "音效", "Effects", kEffectsRowY);
    SliderRow(page, Icon::Note, "音乐", "Music", kMusicRowY);
    // 28 below the middle of the music row, which clears the slider's number labels centred 20
    // below it.
    DrawDivider(page, kSetX0 + 26, kSetX1 - 26, kMusicRowY + 28);
    DrawIcon(page, Icon::Play, 222, kNextRowY - 11, 22, Solid(Rgb(0x9CC0FF)));
    DrawLabelPair(page, "显示下三个球", "Show next balls", 252, float(kNextRowY), 16, 10, Ink(kSoft), Ink(kMuted, 0.3f),
                  3, Align::Left);
    return CutCard(page, kSetX0, kSetY0, kSetX1, kSetY1);
}

// ------------------------------------------------------------ name entry

Framed InputBack()
{
    Image page(kScreenW, kScreenH);
    DrawCard(page, kInputX0, kInputY0, kInputX1, kInputY1, FloatingCard());
    const float cx = (kInputX0 + kInputX1) / 2.0f;
    CardTitle(page, "新纪录！", "NEW HIGH SCORE", cx, 199, Icon::Trophy);
    DrawLabelPair(page, "请输入你的名字", "Enter your name", cx, 246, 15, 10, Ink(kSoft), Ink(kMuted, 0.3f), 3);
    // The text field: the typed name is drawn in black at (kInputX, kInputY).
    const float fx0 = kInputX - 12, fy0 = kInputY - 10, fx1 = kInputX + 160 + 12, fy1 = kInputY + kNameFont + 10;
    // The dark well is 2 pixels larger on each side and stays visible as a rim round the light
    // field.
    DrawWell(page, fx0 - 2, fy0 - 2, fx1 + 2, fy1 + 2, 10, Rgb(0x0A1129), 1);
    Mask field = RoundRectMask(kScreenW, kScreenH, fx0, fy0, fx1, fy1, 8);
    page.fillMask(field, LinearGradient({0, fy0}, {0, fy1}, {{0, Rgb(0xE9EEF9)}, {1, Rgb(0xFFFFFF)}}));
    // An inner shadow: the field less a softened copy of itself moved down by 2. The copy cancels
    // the middle and leaves a strip along the top edge, so the field looks sunk in.
    Mask inner = field;
    Mask lower = field.shifted(0, 2);
    lower.blur(1.5f);
    inner.subtract(lower);
    page.fillMask(inner, Rgb(0x1A2550, 0.35f));
    return CutCard(page, kInputX0, kInputY0, kInputX1, kInputY1);
}

// ------------------------------------------------------------ high scores

Framed TopBack()
{
    Image page(kScreenW, kScreenH);
    DrawCard(page, kTopX0, kTopY0, kTopX1, kTopY1, FloatingCard());
    const float cx = (kTopX0 + kTopX1) / 2.0f;
    CardTitle(page, "排行榜", "HIGH SCORES", cx, kTopY0 + 36.0f, Icon::Trophy);
    // Column heads over the rows.
    const float headY = kTopRowY0 - 16.0f;
    // Shared by the column head and the badges, so the two stay in line.
    const float badgeX = kTopRowX0 + 22.0f;
    DrawTextCentred(page, "名次", Zh(12), badgeX, headY, Ink(kMuted, 0.3f));
    DrawTextCentred(page, "名字  NAME", Zh(12), kTopNameX, headY, Ink(kMuted, 0.3f), Align::Left);
    DrawTextCentred(page, "得分  SCORE", Zh(12), kTopScoreRight, headY, Ink(kMuted, 0.3f), Align::Right);
    // Ten recessed rows with a rank badge: medals for the first three. The
    // game prints name and score in white on them.
    const Color medal[3] = {Rgb(0xF7C948), Rgb(0xC9D3E3), Rgb(0xD68A4C)};
    // Ten rows agree with the top ten that FailLose speaks of; a table of another length needs
    // both changed.
    for (int i = 0; i < 10; ++i) {
        const float y0 = float(kTopRowY0 + i * kTopRowPitch), y1 = y0 + kTopRowH;
        // Every other row gets a slightly different shade, which helps the eye follow a name
        // across to its score.
        DrawWell(page, kTopRowX0, y0, kTopRowX1, y1, 9, i % 2 ? Rgb(0x0D1634) : Rgb(0x0A1129), 0.8f);
        const float by = (y0 + y1) / 2;
        if (i < 3) {
            // A disc of 22 pixels. Its blurred copy goes down first, one pixel lower, so that it
            // shows as a shadow under the medal.
            Mask disc = CircleMask(kScreenW, kScreenH, badgeX, by, 11);
            Mask sh = disc;
            sh.blur(1.2f);
            page.fillMask(sh, Rgb(0x000000, 0.5f), 0, 1);
            page.fillMask(disc, LinearGradient({0, by - 11}, {0, by + 11},
                                               {{0, Lighten(medal[i], 0.35f)}, {1, Darken(medal[i], 0.15f)}}));
            Mask rim = disc;
            rim.subtract(disc, 0, 1);
            page.fillMask(rim, Rgb(0xFFFFFF, 0.5f));
            // The number is a much darker tone of the medal itself and has no shadow, because the
            // ground is light here.
            DrawTextCentred(page, std::to_string(i + 1), En(12, true), badgeX, by, Ink(Darken(medal[i], 0.7f), 0.0f));
        } else {
            DrawTextCentred(page, std::to_string(i + 1), En(12, true), badgeX, by, Ink(kMuted, 0.3f));
        }
    }
    // The middle of the OK button's rows, so the hint on the left lines up with the button.
    const float footY = kTopOkY + kTopOkH / 2.0f;
    DrawDivider(page, kTopRowX0 + 4, kTopRowX1 - 4, kTopOkY - 9.0f);
    DrawLabelPair(page, "点击任意处返回", "Click anywhere to return", float(kTopRowX0 + 4), footY, 13, 10,
                  Ink(kSoft, 0.4f), Ink(kMuted, 0.3f), 3, Align::Left);
    return CutCard(page, kTopX0, kTopY0, kTopX1, kTopY1);
}

// ------------------------------------------------------------ help

void MiniBoard(Image& img, float x0, float y0, int cols, int rows, float cell)
{
    // x0, y0 is the corner of the first cell, and the well reaches 4 pixels beyond the cells. The
    // tiles repeat the checkerboard and the 1.5 pixel inset of DrawBoardTray, with flat colours.
    DrawWell(img, x0 - 4, y0 - 4, x0 + cols * cell + 4, y0 + rows * cell + 4, 10, Rgb(0x0B1229), 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            float cx0 = x0 + c * cell + 1.5f, cy0 = y0 + r * cell + 1.5f;
            Mask tile = RoundRectMask(img.width(), img.height(), cx0, cy0, cx0 + cell - 3, cy0 + cell - 3, 5);
            bool alt = (r + c) % 2 == 1;
            img.fillMask(tile, alt ? Rgb(0x263A6B) : Rgb(0x22345F));
        }
}

// x and y are the ball's centre. The default radius of 14 leaves room round the ball in the 40
// pixel cells of the help boards.
void MiniBall(Image& img, float x, float y, int colour, float r = 14, float lift = 0)
{
    BallDraw d;
    d.cx = x;
    d.cy = y;
    d.r = r;
    d.look = BallLookFor(colour);
    d.lift = lift;
    DrawBall(img, d);
}

// A help page's frame: the backdrop, the card, its title and the rule
// under the title.
Image HelpPage(const char* zh, const char* en)
{
    Image img(kScreenW, kScreenH);
    // Both help pages pass the same seed and amount, so the backdrop stays the same when the
    // player turns the page.
    DrawBackdrop(img, 23, 0.8f);
    CardStyle card = FloatingCard();
    card.radius = 22;
    DrawCard(img, 28, 22, 772, 578, card);
    CardTitle(img, zh, en, 400, 60, Icon::Help);
    DrawDivider(img, 60, 740, 92);
    return img;
}

Image HelpPicture()
{
    Image img = HelpPage("游戏帮助", "HOW TO PLAY");

    // Rules on the left.
    struct Rule {
        const char* zh;
        const char* en;
    };
    const Rule rules[] = {
        {"点击一个球将它选中，再点击一个空格，球会沿最短的通路移动过去。",
         "Click a ball to select it, then click an empty cell: the ball travels there along the shortest free path."},
        {"横、竖或斜着连成五个或更多同色的球，它们就会消除并得分。",
         "Line up five or more balls of one colour across, down or diagonally to clear them and score."},
        {"一次消除 n 个球得 2 × n × n 分：5 个 50 分，6 个 72 分，7 个 98 分。",
         "Clearing n balls scores 2 × n × n: five give 50, six 72, seven 98."},
        {"没有消除时，棋盘上会出现三个新球；棋盘填满时游戏结束。",
         "If nothing clears, three new balls appear. The game ends when the board fills up."},
        {"Ctrl+Z 撤销一步；“继续游戏”接着玩离开的对局。", "Ctrl+Z undoes a move; Continue resumes a game you left."},
    };
    // The text starts 32 pixels in, at 96, and wraps at 372, so a line can reach 468. The small
    // boards on the right begin at 470, their well included.
    const int left = 64, width = 372;
    // y moves down by what each rule needs: 21 for a Chinese line, 15 for an English one and 13
    // for the gaps. A rule of two lines in each language takes 42 + 1 + 30 + 12 = 85, and longer
    // texts push the later rules towards the divider at 498.
    int y = 112;
    int n = 1;
    for (const Rule& r : rules) {
        // Numbered badge.
        Mask disc = CircleMask(kScreenW, kScreenH, left + 11.0f, y + 10.0f, 11);
        img.fillMask(disc, LinearGradient({0, float(y)}, {0, float(y + 22)}, {{0, Rgb(0xFFC15A)}, {1, Rgb(0xEE7F1E)}}));
        DrawTextCentred(img, std::to_string(n++), En(12, true), left + 11.0f, y + 10.0f, Ink(Rgb(0xFFFFFF), 0.4f));
        TextStyle zs = Zh(15);
        TextStyle es = En(11);
        for (const std::string& line : WrapText(r.zh, zs, width)) {
            DrawText(img, line, zs, left + 32, y, Align::Left, Ink(kSoft, 0.4f));
            y += 21;
        }
        y += 1;
        for (const std::string& line : WrapText(r.en, es, width)) {
            DrawText(img, line, es, left + 32, y, Align::Left, Ink(kMuted, 0.3f));
            y += 15;
        }
        y += 12;
    }

    // The picture: a ball finishing a line, then the line vanishing.
    const float cell = 40;
    // Both boards share the left edge bx and differ just in their top row, which is why centre
    // takes the top as an argument.
    const float bx = 474, by1 = 116, by2 = 306;
    DrawTextCentred(img, "① 选中并移动  Select and move", Zh(13), bx, by1 - 10, Ink(kSoft, 0.4f), Align::Left);
    MiniBoard(img, bx, by1, 6, 4, cell);
    auto centre = [&](int c, int r, float oy) {
        // Column 5, row 1 of the upper board comes to 692.5, 174.5.
        return Vec2{bx + c * cell + cell / 2 - 1.5f, oy + r * cell + cell / 2 - 1.5f};
    };
    // Path of the moving ball: dotted, from (5,3) up to (5,1).
    for (int i = 0; i <= 16; ++i) {
        Vec2 a = centre(5, 3, by1), b = centre(5, 1, by1);
        float t = i / 16.0f;
        // Skipping the odd steps leaves nine dots, 10 pixels apart over the 80 between the two
        // cells.
        if (i % 2) continue;
        Mask dot = CircleMask(kScreenW, kScreenH, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 2.2f);
        img.fillMask(dot, Rgb(0xFFE08A, 0.9f));
    }
    // Four balls in columns 1 to 4 of row 1. The cell at column 5 stays free as the target, so the
    // moving ball makes the fifth.
    for (int c = 0; c < 4; ++c) {
        Vec2 p = centre(c + 1, 1, by1);
        MiniBall(img, p.x, p.y, 1);
    }
    MiniBall(img, centre(0, 3, by1).x, centre(0, 3, by1).y, 4);
    MiniBall(img, centre(2, 0, by1).x, centre(2, 0, by1).y, 3);
    MiniBall(img, centre(3, 3, by1).x, centre(3, 3, by1).y, 6);
    {
        Vec2 p = centre(5, 3, by1);
        // The glow and the raise of 2 pixels show this ball as the selected one. It is drawn after
        // the dots and so covers the start of the path.
        DrawGlow(img, p.x, p.y - 2, 14.5f, Rgb(0xFFE08A), 0.9f);
        MiniBall(img, p.x, p.y - 2, 1, 14, 0.05f);
    }
    // Arrow head at the target.
    {
        Vec2 t = centre(5, 1, by1);
        // The tip lies 3 pixels below the target's centre and the base 12 below, so the head
        // points up along the path.
        std::vector<Vec2> head = {{t.x - 7, t.y + 12}, {t.x, t.y + 3}, {t.x + 7, t.y + 12}};
        img.fillMask(PolygonMask(kScreenW, kScreenH, head, 0.5f), Rgb(0xFFE08A));
    }

    DrawTextCentred(img, "② 连成五个，消除！  Five in a row: cleared!", Zh(13), bx, by2 - 10, Ink(kSoft, 0.4f),
                    Align::Left);
    MiniBoard(img, bx, by2, 6, 4, cell);
    // The same three bystanders as on the upper board, so the second picture reads as the next
    // moment of the same game.
    MiniBall(img, centre(0, 3, by2).x, centre(0, 3, by2).y, 4);
    MiniBall(img, centre(2, 0, by2).x, centre(2, 0, by2).y, 3);
    MiniBall(img, centre(3, 3, by2).x, centre(3, 3, by2).y, 6);
    for (int c = 0; c < 5; ++c) {
        Vec2 p = centre(c + 1, 1, by2);
        // The size factor grows from 0.55 to 0.87 along the row, giving radii from 7.7 to about
        // 12.2. The line therefore seems to vanish from left to right.
        float k = 0.55f + 0.08f * c;
        DrawGlow(img, p.x, p.y, 14 * k, Rgb(0xFFD6D6), 0.6f);
        BallDraw d;
        d.cx = p.x;
        d.cy = p.y;
        d.r = 14 * k;
        d.look = BallLookFor(1);
        d.whiten = 0.45f;
        d.markOpacity = 0.5f;
        DrawBall(img, d);
        for (int s = 0; s < 3; ++s) {
            // Three sparkles a third of a turn apart, 15 pixels from the centre. Adding c turns
            // each ball's set by one radian more, so neighbours do not look alike.
            float a = kPi / 6 + s * 2 * kPi / 3 + c;
            DrawSparkle(img, p.x + 15 * std::cos(a), p.y + 15 * std::sin(a), 4, Rgb(0xFFF3DA), 0.9f);
        }
    }
    {
        Vec2 p = centre(3, 2, by2);
        TextStyle st = En(22, true);
        int t, b;
        // The 50 agrees with the scoring rule on the left: 2 × 5 × 5 for five balls. Change them
        // together.
        InkRows("+50", st, t, b);
        int top = int(p.y + 2 - (t + b) / 2);
        DrawText(img, "+50", st, int(p.x + 24), top, Align::Center, GoldInk(float(top + t), float(top + b)));
    }

    // Seven colours, seven marks.
    DrawDivider(img, 60, 740, 498);
    DrawLabelPair(img, "每种颜色都有自己的标记", "Every colour has its own mark", 162, 524, 14, 10, Ink(kSoft),
                  Ink(kMuted, 0.3f), 3);
    // Seven balls end at 672. An eighth would stand at 734 and, with its radius of 17, reach 751,
    // past the end of the divider at 740.
    for (int c = 1; c <= kBallColors; ++c) MiniBall(img, 300 + (c - 1) * 62.0f, 522, c, 17);

    DrawTextCentred(img, "点击任意处返回  ·  Click anywhere to return  ·  → 按键说明 Keys", Zh(13), 400, 558,
                    Ink(Rgb(0xFFE39A), 0.4f));
    return img;
}

// A key cap: a light rounded key with its label; returns its width.
int KeyCap(Image& img, const std::string& label, float x, float cy)
{
    const TextStyle st = En(12, true);
    // Eight pixels on either side of the label, but at least 26 in all, so a key with a single
    // letter stays about as wide as its height of 24.
    const int w = std::max(26, MeasureText(label, st) + 16);
    const float y0 = cy - 12, y1 = cy + 12;
    // A dark copy two pixels lower gives the key its depth; it has to go down before the light
    // face.
    img.fillMask(RoundRectMask(img.width(), img.height(), x, y0 + 2, x + w, y1 + 2, 6), Rgb(0x0A1024, 0.7f));
    img.fillMask(RoundRectMask(img.width(), img.height(), x, y0, x + w, y1, 6),
                 LinearGradient({0, y0}, {0, y1}, {{0, Rgb(0xF4F1E6)}, {1, Rgb(0xCFC8B4)}}));
    DrawTextCentred(img, label, st, x + w / 2.0f, cy, Ink(Rgb(0x1D2433), 0));
    return w;
}

// The second help page: every key the game knows.
Image HelpKeysPicture()
{
    Image img = HelpPage("按键说明", "KEYS");

    struct Row {
        std::vector<const char*> keys;
        const char* zh;
        const char* en;
    };
    const Row rows[] = {
        {{"←", "↑", "→", "↓"},
         "在棋盘上移动光标；在按钮间移动焦点",
         "Move the cursor on the board, or the ring between buttons"},
        {{"Enter", "Space"},
         "选中或移动光标处的球；按下焦点所在的按钮",
         "Select or send the ball at the cursor; press the ringed button"},
        {{"Tab", "Shift+Tab"}, "在棋盘和旁边的按钮之间切换", "Go between the board and the buttons beside it"},
        {{"Esc"}, "暂停和继续；关闭面板；在开始菜单退出", "Pause and resume; close a panel; quit from the start menu"},
        {{"←", "→", "Home", "End"},
         "设置中调节音量（每次 5%）",
         "Settings: turn the focused volume by 5 %, or to either end"},
        {{"Enter", "Esc"}, "输入名字时：确定或取消", "Typing a name: OK or Cancel"},
        {{"H"}, "提示：标出一步好棋（再按一次收起）", "Hint: mark a good move (again to put it away)"},
        {{"Ctrl+Z"}, "撤销上一步", "Undo the last move"},
        {{"F1"}, "帮助", "Help"},
        {{"F11", "Alt+Enter"}, "全屏或窗口", "Fullscreen or a window"},
    };
    // Ten rows at a step of 41 put the last at 497. An eleventh would stand at 538 with its
    // English line from 548, running into the footer centred on 558.
    float y = 128;
    for (const Row& row : rows) {
        float x = 70;
        // The returned width plus 6 gives the place of the next cap. Caps start at 70 and the text
        // at 300, so a row of keys has 230 pixels.
        for (const char* key : row.keys) x += KeyCap(img, key, x, y + 6) + 6;
        DrawText(img, row.zh, Zh(14), 300, int(y - 9), Align::Left, Ink(kSoft, 0.4f));
        DrawText(img, row.en, En(11), 300, int(y + 10), Align::Left, Ink(kMuted, 0.3f));
        y += 41;
    }

    DrawTextCentred(img, "点击或按 Esc 返回  ·  Click or Escape to return  ·  ← 游戏帮助 Rules", Zh(13), 400, 558,
                    Ink(Rgb(0xFFE39A), 0.4f));
    return img;
}

// ------------------------------------------------------------ icon

}  // namespace

// A corner of the dark board with three balls on its diagonal: a line in the
// making. Drawn at each size rather than scaled, so small icons stay crisp.
Image AppIcon(int size)
{
    const float s = float(size);
    Image img(size, size);
    // Rounded so that the left and top edges fall on whole pixels and stay sharp: at size 64 the
    // margin 3.84 becomes 4. The bottom margin is 1.3 times as large and leaves room for the
    // shadow.
    const float m = std::round(s * 0.06f);
    const float r = s * 0.2f;
    Mask tile = RoundRectMask(size, size, m, m, s - m, s - m * 1.3f, r);
    // The lower limit keeps some softness at small sizes: 64 gives 1.6, while 32 would give 0.8
    // and gets 1.
    img.shadow(tile, Rgb(0x000000, 0.45f), std::max(1.0f, s * 0.025f), 0, int(std::round(s * 0.02f)));
    img.fillMask(tile, LinearGradient({0, m}, {0, s - m}, {{0, Rgb(0x2E4588)}, {1, Rgb(0x0F1A3C)}}));
    // A lighter rim along the top, as on the game's panels.
    Mask rim = tile;
    // Removes a slightly smaller tile and keeps the ring. The gradient below fades to nothing at
    // half the height, so just the upper part of the ring is seen.
    rim.subtract(RoundRectMask(size, size, m + s * 0.012f, m + s * 0.016f, s - m - s * 0.012f, s - m * 1.3f - s * 0.01f,
                               r * 0.95f));
    img.fillMask(rim, LinearGradient({0, m}, {0, s * 0.5f}, {{0, Rgb(0x8FA8F0, 0.8f)}, {1, Rgb(0x8FA8F0, 0)}}));

    // Three by three cells, the balls on the rising diagonal.
    const float inner0 = m + s * 0.06f, inner1 = s - m * 1.3f - s * 0.06f;
    // At size 64 the grid runs from 7.84 to 54.96, which makes a cell about 15.7 wide. The same
    // limits serve both directions and keep the cells square.
    const float cell = (inner1 - inner0) / 3;
    // Taken off on each side of a cell, and at least one pixel, so that the grid lines do not
    // disappear in small icons.
    const float gap = std::max(1.0f, s * 0.018f);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            float x0 = inner0 + col * cell + gap, y0 = inner0 + row * cell + gap;
            Mask c = RoundRectMask(size, size, x0, y0, x0 + cell - 2 * gap, y0 + cell - 2 * gap, cell * 0.18f);
            img.fillMask(c, LinearGradient({0, y0}, {0, y0 + cell}, {{0, Rgb(0x22356E)}, {1, Rgb(0x1A2A5A)}}));
        }
    }
    const int colours[3] = {1, 2, 4};  // red, yellow, blue: bottom-left to top-right
    // i counts from the bottom left: 0 lands in the lowest row and first column, 2 in the top
    // right. Running backwards draws the bottom left ball last, over any glow or shadow of the
    // others.
    for (int i = 2; i >= 0; --i) {
        BallDraw d;
        d.cx = inner0 + (i + 0.5f) * cell;
        d.cy = inner0 + (2 - i + 0.5f) * cell;
        d.r = cell * 0.47f;
        d.look = BallLookFor(colours[i]);
        // Below 64 pixels the marks on the balls are drawn a little weaker.
        d.markOpacity = size >= 64 ? 1.0f : 0.8f;
        DrawBall(img, d);
    }
    return img;
}

// Nothing is written to disk here; the pictures come back in the order of the calls below, each
// with its relative file name. A new picture needs just one more add.
std::vector<Picture> DrawAllPictures()
{
    std::vector<Picture> out;
    auto add = [&](const std::string& file, Image img) { out.push_back(Picture{file, std::move(img)}); };

    // The sheets are numbered from 1, like the colours that BallLookFor takes.
    for (int c = 1; c <= kBallColors; ++c) add("image/ball" + std::to_string(c) + ".png", BallSheet(c));

    add("image/game-back.png", GameBack());
    add("image/digits-score.png", DigitStrip(kScoreDigitW, kScoreDigitH, 34, DigitLook::Gold));
    // The points a cleared line scores, rising from it: "+" is frame 10.
    add("image/game-emblem.png", HeaderEmblem());
    add("image/digits-popup.png", DigitStrip(16, 24, 22, DigitLook::Gold, true));
    // The digit size comes from the same constants that place the colon in DrawClockPill, so the
    // strip and the painted pill change together.
    add("image/digits-clock.png", DigitStrip(kClockDigitW, kClockDigitH, 24, DigitLook::Ice));

    ButtonSpec pause;
    pause.round = true;
    pause.h = kPauseSize;
    pause.icon = Icon::Pause;
    pause.style = ButtonStyle::Glass;
    add("image/menu-pause.png", ButtonStrip(pause));
    // The same button while the game is paused: a play sign to resume.
    ButtonSpec resume = pause;
    // Just the icon differs from the pause button, so one picture can take the other's place
    // without a shift.
    resume.icon = Icon::Play;
    add("image/menu-resume.png", ButtonStrip(resume));
    add("image/menu-save.png", ButtonStrip(SideButton("保存", "Save", ButtonStyle::Secondary, Icon::Save)));
    add("image/menu-set.png", ButtonStrip(SideButton("设置", "Settings", ButtonStyle::Secondary, Icon::Gear)));
    add("image/menu-help.png", ButtonStrip(SideButton("帮助", "Help", ButtonStyle::Secondary, Icon::Help)));
    add("image/menu-back.png", ButtonStrip(SideButton("返回", "Back", ButtonStyle::Glass, Icon::Home)));
    add("image/menu-undo.png", ButtonStrip(SideHalfButton("撤销", "Undo", ButtonStyle::Secondary, Icon::Undo)));
    // The same while there is nothing to take back.
    add("image/menu-undo-off.png", ButtonStrip(SideHalfButton("撤销", "Undo", ButtonStyle::Disabled, Icon::Undo)));
    add("image/menu-hint.png", ButtonStrip(SideHalfButton("提示", "Hint", ButtonStyle::Secondary, Icon::Bulb)));
    add("image/menu-paused.png", PausedSign());

    add("image/start-back.png", StartBack());
    {
        ButtonSpec b = MenuButton("开始游戏", "New Game", ButtonStyle::Primary, Icon::Play);
        // Taller than the 48 of the other menu buttons and with text sizes of its own, so that the
        // main choice stands out.
        b.h = 58;
        b.zhSize = 21;
        b.enSize = 12;
        add("image/start-new.png", ButtonStrip(b));
    }
    add("image/start-continue.png",
        ButtonStrip(MenuButton("继续游戏", "Continue", ButtonStyle::Secondary, Icon::Folder)));
    add("image/start-top.png", ButtonStrip(MenuButton("排行榜", "High Scores", ButtonStyle::Secondary, Icon::Trophy)));
    add("image/start-set.png", ButtonStrip(MenuButton("设置", "Settings", ButtonStyle::Secondary, Icon::Gear)));
    add("image/start-help.png", ButtonStrip(SmallButton("帮助", "Help", ButtonStyle::Glass)));
    add("image/start-more.png", ButtonStrip(SmallButton("更多", "More", ButtonStyle::Glass)));
    add("image/start-exit.png", ButtonStrip(SmallButton("退出", "Quit", ButtonStyle::Danger)));

    add("image/fail-title.png", FailTitle());
    // Just the image is kept. Whoever places it must allow for the shadow margin, since the card
    // starts kCardMarginX and kCardMarginTop inside the picture.
    add("image/fail-win.png", FailWin().img);
    add("image/fail-lose.png", FailLose().img);
    add("image/fail-save.png",
        ButtonStrip(DialogButton("保存成绩", "Save Score", ButtonStyle::Primary, Icon::Trophy, 220)));
    add("image/fail-back.png",
        ButtonStrip(DialogButton("返回菜单", "Main Menu", ButtonStyle::Secondary, Icon::Home, 220)));

    add("image/set-back.png", SetBack().img);
    add("image/set-knob-effects.png", KnobStrip(kKnobSize, Rgb(0xFFA53A)));
    add("image/set-knob-music.png", KnobStrip(kKnobSize, Rgb(0x36C5D0)));
    // Both switch pictures get the same size and colour and differ in the state flag alone.
    add("image/set-switch-off.png", SwitchStrip(kSwitchW, kSwitchH, false, Rgb(0x5BD37A)));
    add("image/set-switch-on.png", SwitchStrip(kSwitchW, kSwitchH, true, Rgb(0x5BD37A)));
    add("image/btn-ok.png", ButtonStrip(DialogButton("确定", "OK", ButtonStyle::Primary, Icon::Check)));
    add("image/btn-cancel.png", ButtonStrip(DialogButton("取消", "Cancel", ButtonStyle::Secondary, Icon::Close)));

    add("image/input-back.png", InputBack().img);

    add("image/top-back.png", TopBack().img);
    {
        ButtonSpec ok = DialogButton("确定", "OK", ButtonStyle::Primary, Icon::Check, kTopOkW);
        // TopBack centres its hint on this same height, so the constant must be used in both
        // places.
        ok.h = kTopOkH;
        ok.zhSize = 15;
        ok.enSize = 9;
        add("image/top-ok.png", ButtonStrip(ok));
    }

    add("image/help.png", HelpPicture());
    add("image/help-keys.png", HelpKeysPicture());
    add("image/icon101.png", AppIcon(64));
    return out;
}

}  // namespace art
