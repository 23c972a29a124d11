/*
 * Paints glossy balls pixel by pixel and lays the frames of their animations out as one sheet per
 * colour. BallSheet looks up the colour's base and mark, then has a frame builder draw each cell.
 * The builders start from RestingBall, change size, position or light in the BallDraw and hand it
 * to DrawBall, with glows painted before the ball and twinkles after it. DrawBall shades the
 * ellipse as a lit sphere and presses the mark into it by way of MarkDistance. Marks are measured
 * in ball units, where the radius is 1, while frames, glows and sparkles use pixels.
 */
#include "tools/art/ball.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace art {

namespace {

constexpr float kPi = 3.14159265358979f;

// Samples the well-known parametric heart curve at 72 points. The y is negated because image rows
// grow downwards, which puts the tip at the bottom.
std::vector<Vec2> HeartOutline()
{
    std::vector<Vec2> pts;
    const int n = 72;
    for (int i = 0; i < n; ++i) {
        float t = 2 * kPi * i / n;
        float x = 16 * std::pow(std::sin(t), 3);
        float y = -(13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t));
        pts.push_back({x, y});
    }
    // The curve spans x -16..16 and y -12..17: fit it in 0.8 ball units
    // across, centred on the ball.
    float k = 0.4f / 16.0f;
    // The tip at y 17 lands at (17 - 2) * 0.025 = 0.375, and the widest point at x 16 lands at
    // 0.4.
    for (Vec2& p : pts) {
        p.x *= k;
        p.y = (p.y - 2.0f) * k;
    }
    return pts;
}

std::vector<Vec2> StarOutline()
{
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
        float a = -kPi / 2 + i * kPi / 5;
        float r = (i % 2 == 0) ? 0.47f : 0.2f;
        pts.push_back({r * std::cos(a), r * std::sin(a) + 0.03f});
    }
    return pts;
}

// The corner at the top is 0.42 from the centre but the base only 0.21, so the shift of 0.06 down
// keeps the triangle from looking too high on the ball.
std::vector<Vec2> TriangleOutline()
{
    std::vector<Vec2> pts;
    for (int i = 0; i < 3; ++i) {
        float a = -kPi / 2 + i * 2 * kPi / 3;
        pts.push_back({0.42f * std::cos(a), 0.42f * std::sin(a) + 0.06f});
    }
    return pts;
}

std::vector<Vec2> DiamondOutline() { return {{0, -0.44f}, {0.32f, 0}, {0, 0.44f}, {-0.32f, 0}}; }

// The outlines are built on the first call and then reused, because MarkDistance comes here for
// single pixels. Square, Ring and Cross have their own formulas there and do not need an outline;
// here they would fall through to the diamond.
const std::vector<Vec2>& Outline(Mark m)
{
    static const std::vector<Vec2> heart = HeartOutline();
    static const std::vector<Vec2> star = StarOutline();
    static const std::vector<Vec2> triangle = TriangleOutline();
    static const std::vector<Vec2> diamond = DiamondOutline();
    switch (m) {
    case Mark::Heart: return heart;
    case Mark::Star: return star;
    case Mark::Triangle: return triangle;
    default: return diamond;
    }
}

// Eases from 0 to 1 with no slope at either end, so a blend has no visible crease: 0.25 gives
// 0.0625 * 2.5, about 0.156.
float Smooth(float t)
{
    t = Clamp01(t);
    return t * t * (3 - 2 * t);
}

}  // namespace

BallLook BallLookFor(int colour)
{
    static const BallLook looks[kBallColors] = {
        {Rgb(0xE5383B), Mark::Heart, "red"},      {Rgb(0xF6C21C), Mark::Star, "yellow"},
        {Rgb(0x35B555), Mark::Triangle, "green"}, {Rgb(0x3474E6), Mark::Diamond, "blue"},
        {Rgb(0x9049D6), Mark::Square, "purple"},  {Rgb(0x1EC0D2), Mark::Ring, "cyan"},
        {Rgb(0xF46AAE), Mark::Cross, "pink"},
    };
    // Colours count from 1 and the table from 0. Numbers outside 1..7 take the nearest end: 0
    // gives red, 9 gives pink.
    int i = std::clamp(colour, 1, kBallColors) - 1;
    return looks[i];
}

float MarkDistance(Mark m, float u, float v)
{
    switch (m) {
    // The band is 0.1 to either side of radius 0.27, so it covers radii 0.17 to 0.37.
    case Mark::Ring: return std::fabs(std::hypot(u, v) - 0.27f) - 0.1f;
    case Mark::Square: return SdRoundRect(u, v, -0.3f, -0.3f, 0.3f, 0.3f, 0.07f);
    case Mark::Cross:
        // The smaller of two distances is the union of the two bars.
        return std::min(SdRoundRect(u, v, -0.41f, -0.13f, 0.41f, 0.13f, 0.05f),
                        SdRoundRect(u, v, -0.13f, -0.41f, 0.13f, 0.41f, 0.05f));
    case Mark::Star:
    // Taking 0.03 off the distance grows the shape by that much and rounds its outer corners.
    case Mark::Triangle: return SdPolygon(u, v, Outline(m)) - 0.03f;
    default: return SdPolygon(u, v, Outline(m));
    }
}

// The light peaks at the rim and falls off outwards as a Gaussian of 2.2 pixels. At 8 pixels it is
// down to about 0.001, which is why the box scanned ends there. Inside the rim it fades out over 2
// pixels, so the middle of the image stays untouched.
void DrawGlow(Image& img, float cx, float cy, float r, Color c, float strength)
{
    if (strength <= 0) return;
    int x0 = std::max(0, int(cx - r - 8)), x1 = std::min(img.width() - 1, int(cx + r + 8));
    int y0 = std::max(0, int(cy - r - 8)), y1 = std::min(img.height() - 1, int(cy + r + 8));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r;
            if (d < -2) continue;
            float g = std::exp(-(d * d) / (2 * 2.2f * 2.2f));
            if (d < 0) g *= Clamp01((d + 2) / 2);
            img.blend(x, y, c, g * strength);
        }
}

void DrawSparkle(Image& img, float x, float y, float size, Color c, float alpha)
{
    if (alpha <= 0 || size <= 0) return;
    int x0 = std::max(0, int(x - size - 3)), x1 = std::min(img.width() - 1, int(x + size + 3));
    int y0 = std::max(0, int(y - size - 3)), y1 = std::min(img.height() - 1, int(y + size + 3));
    std::vector<Vec2> star;
    // Corners alternate between the full size and 0.22 of it every 45 degrees. Starting at angle 0
    // puts the four long points on the axes.
    for (int i = 0; i < 8; ++i) {
        float a = i * kPi / 4;
        float r = (i % 2 == 0) ? size : size * 0.22f;
        star.push_back({x + r * std::cos(a), y + r * std::sin(a)});
    }
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px) {
            float fx = px + 0.5f, fy = py + 0.5f;
            // Turns a distance in pixels into edge coverage: a pixel centre on the outline gives
            // 0.5, and one half a pixel outside gives 0.
            float cov = Clamp01(0.5f - SdPolygon(fx, fy, star));
            float d = std::hypot(fx - x, fy - y);
            float halo = std::exp(-(d * d) / (2 * (size * 0.35f) * (size * 0.35f))) * 0.6f;
            // The stronger of star and halo wins; adding them would push the centre above 1.
            float core = std::max(cov, halo);
            img.blend(px, py, c, core * alpha);
        }
}

void DrawBall(Image& img, const BallDraw& d)
{
    const float r = d.r;
    // Balls this small are skipped, which also keeps a zero radius out of the divisions by rx and
    // ry below.
    if (r <= 0.2f || d.opacity <= 0) return;
    const float rx = r * d.sx, ry = r * d.sy;
    const Color base = d.look.base;

    if (d.shadow) {
        // SelectFrame passes a fixed floorY so the shadow stays put while the ball rises;
        // otherwise the shadow follows the ball's own lower edge.
        float floor = d.floorY > 0 ? d.floorY : d.cy + ry + 0.5f;
        float k = d.shadowScale;
        Mask m(img.width(), img.height());
        // A smaller shadowScale shrinks the shadow and, below 1, weakens it too. The added 0.6
        // keeps the ellipse from getting too flat to show.
        Mask e = EllipseMask(img.width(), img.height(), d.cx, floor, r * 0.78f * k, r * 0.2f * k + 0.6f);
        m.unite(e);
        m.blur(1.3f);
        img.fillMask(m, Color{0.02f, 0.03f, 0.08f, 0.55f * std::min(1.0f, k) * d.opacity});
    }

    // Light from the upper left, slightly in front.
    const float lx = -0.55f, ly = -0.7f, lz = 0.45f;
    const float ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    const float Lx = lx / ll, Ly = ly / ll, Lz = lz / ll;
    // Halfway between the light and a viewer looking straight at the picture, (0, 0, 1). The
    // highlight is brightest where the surface faces this way.
    float hx = Lx, hy = Ly, hz = Lz + 1;
    const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    hx /= hl;
    hy /= hl;
    hz /= hl;

    const Color deep = Darken(base, 0.55f);
    const Color bounce = Lighten(base, 0.35f);
    const float markShadowDx = 0.5f, markShadowDy = 0.9f;

    int x0 = std::max(0, int(std::floor(d.cx - rx - 2))), x1 = std::min(img.width() - 1, int(d.cx + rx + 2));
    int y0 = std::max(0, int(std::floor(d.cy - ry - 2))), y1 = std::min(img.height() - 1, int(d.cy + ry + 2));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            // Dividing by the squashed radii maps the ellipse onto a unit sphere, so the shading
            // is squashed along with the ball.
            float u = (px - d.cx) / rx, v = (py - d.cy) / ry;
            float dist = std::sqrt(u * u + v * v);
            float cov = Clamp01(0.5f - SdEllipse(px, py, d.cx, d.cy, rx, ry));
            if (cov <= 0) continue;
            // An edge pixel may be partly covered although its centre lies outside. It is pulled
            // back to the rim so the surface normal keeps length 1.
            if (dist > 1) {
                u /= dist;
                v /= dist;
                dist = 1;
            }
            // The normal's third part follows from u, v and nz squared adding up to 1: it is 1 in
            // the middle of the ball and 0 at the rim.
            float nz = std::sqrt(std::max(0.0f, 1 - dist * dist));
            float diff = std::max(0.0f, u * Lx + v * Ly + nz * Lz);
            // Body: deep in the shade, the hue in the light.
            Color c = Mix(deep, base, Clamp01(0.15f + diff * 1.05f));
            // Light thrown back from the floor along the lower rim.
            float b = std::max(0.0f, v * 0.85f + nz * 0.1f - u * 0.1f);
            c = Mix(c, bounce, 0.38f * b * b * (1 - nz));
            // Darker rim, for roundness.
            float rim = std::pow(1 - nz, 2.5f);
            c = Darken(c, 0.25f * rim);
            // Emboss the mark: a light face with a dark lower edge.
            float mu = (px - d.cx) / r / d.sx, mv = (py - d.cy) / r / d.sy;
            if (d.markOpacity > 0 && std::fabs(mu) < 0.7f && std::fabs(mv) < 0.7f) {
                // One pixel in ball units. At radius 17 the shadow's offset of 0.5 and 0.9 pixels
                // becomes about 0.03 and 0.05, and the distances are multiplied by r again so that
                // edges stay one pixel soft at every size.
                float pxr = 1.0f / r;
                float shadow =
                    Clamp01(0.5f - MarkDistance(d.look.mark, mu - markShadowDx * pxr, mv - markShadowDy * pxr) * r);
                float sd = MarkDistance(d.look.mark, mu, mv) * r;
                float face = Clamp01(0.5f - sd);
                float edge = Clamp01(1.5f - sd);
                // The order matters: first a dark outline one pixel wider than the mark, then its
                // shifted shadow, then the light face over both.
                c = Mix(c, Darken(base, 0.55f), 0.35f * edge * d.markOpacity);
                c = Mix(c, Darken(base, 0.6f), 0.45f * shadow * d.markOpacity);
                Color light = Mix(Lighten(base, 0.82f), Color{1, 1, 1, 1}, 0.3f);
                // The face runs from full brightness about 0.42 above the centre to 0.82 of it
                // about 0.42 below.
                float shade = 0.82f + 0.18f * Clamp01(-mv * 1.2f + 0.5f);
                light = Color{light.r * shade, light.g * shade, light.b * shade, 1};
                c = Mix(c, light, 0.9f * face * d.markOpacity);
            }
            // Specular spot and the glossy window at the top.
            float specular = std::pow(std::max(0.0f, u * hx + v * hy + nz * hz), 60.0f);
            c = Mix(c, Color{1, 1, 1, 1}, Clamp01(specular * 0.9f));
            {
                // The window is an ellipse around (-0.08, -0.62), and gd is below 1 inside it. Its
                // edge softens over the outer third of gd, and fall fades it from full at v -0.86
                // to nothing at v -0.36.
                float gu = (u + 0.08f) / 0.6f, gv = (v + 0.62f) / 0.27f;
                float gd = gu * gu + gv * gv;
                if (gd < 1) {
                    float edge = Smooth((1 - gd) * 3.0f);
                    float fall = Clamp01(1.0f - (v + 0.86f) / 0.5f);
                    c = Mix(c, Color{1, 1, 1, 1}, 0.5f * edge * fall);
                }
            }
            if (d.lift > 0) c = Lighten(c, d.lift);
            if (d.whiten > 0) c = Mix(c, Color{1, 1, 1, 1}, d.whiten);
            // Transparency is to come from coverage and opacity alone, whatever alpha the mixing
            // left behind.
            c.a = 1;
            img.blend(x, y, c, cov * d.opacity);
        }
}

namespace {

// The order of the rows is tied to the switch in BallSheet, which picks the frame builder by row
// number. A new or moved row needs a change in both places, and in kBallStrips.
const BallStrip kStrips[kBallStrips] = {
    {"normal", 1, 12.0f, true},
    {"hit", 12, 16.0f, true},
    {"remove", 8, 20.0f, false},
    {"select", 12, 20.0f, true},
};

// The common start of every frame. A radius of 17 in a 45 x 44 cell leaves 5.5 pixels at the sides
// and 5 above and below for glow and shadow.
BallDraw RestingBall(const BallLook& look)
{
    BallDraw d;
    d.cx = kBallCentreX;
    d.cy = kBallCentreY;
    d.r = 17;
    d.look = look;
    return d;
}

Image NormalFrame(const BallLook& look)
{
    Image f(kBallFrameW, kBallFrameH);
    DrawBall(f, RestingBall(look));
    return f;
}

// Hover: a gentle breathing glow and swell.
Image HitFrame(const BallLook& look, int i, int n)
{
    Image f(kBallFrameW, kBallFrameH);
    // Goes from 0 up to 1 and back. With 12 frames it is 1 at frame 6 and about 0.07 at frame 11,
    // so the loop returns to frame 0 without a jump.
    float p = 0.5f - 0.5f * std::cos(2 * kPi * i / n);
    BallDraw d = RestingBall(look);
    d.r = 17 + 1.0f * p;
    d.lift = 0.07f + 0.08f * p;
    DrawGlow(f, d.cx, d.cy, d.r, Lighten(look.base, 0.45f), 0.35f + 0.35f * p);
    DrawBall(f, d);
    return f;
}

// Selected: a bounce with squash on landing; the shadow stays on the floor.
Image SelectFrame(const BallLook& look, int i, int n)
{
    Image f(kBallFrameW, kBallFrameH);
    float t = float(i) / n;
    // The height is 0 at frame 0 and 4.5 pixels halfway; a quarter of the way through it is
    // already 3.4.
    float h = 4.5f * (1 - (2 * t - 1) * (2 * t - 1));  // ballistic arc
    BallDraw d = RestingBall(look);
    float floor = kBallCentreY + 17;
    d.sx = 1;
    d.sy = 1;
    // Frame 0 is the moment of contact, wide and flat. The frames just before and after it are
    // slightly stretched.
    if (i == 0) {
        d.sx = 1.07f;
        d.sy = 0.9f;
    } else if (i == 1 || i == n - 1) {
        d.sx = 0.97f;
        d.sy = 1.04f;
    }
    // Working up from the floor keeps a squashed ball standing on it: in frame 0 the centre is 39
    // - 15.3 = 23.7, so the lower edge stays at 39.
    d.cy = floor - 17 * d.sy - h;
    d.floorY = floor + 0.5f;
    d.shadowScale = 1 - 0.3f * h / 4.5f;
    d.lift = 0.05f;
    // The halo fades as the ball rises so it never meets the frame's top.
    DrawGlow(f, d.cx, d.cy, 17.5f, Rgb(0xFFE08A), 0.85f - 0.45f * h / 4.5f);
    DrawBall(f, d);
    return f;
}

// Vanishing: a flash, a small pop, then the ball shrinks into a burst of
// twinkles that fade out; the last frame is nearly empty.
Image RemoveFrame(const BallLook& look, int i, int n)
{
    Image f(kBallFrameW, kBallFrameH);
    static const float scale[] = {1.0f, 1.1f, 1.0f, 0.82f, 0.6f, 0.38f, 0.16f, 0.0f};
    static const float white[] = {0.15f, 0.35f, 0.45f, 0.55f, 0.65f, 0.75f, 0.85f, 1.0f};
    // The tables hold eight entries, so later frames would repeat the last one.
    int k = std::min(i, 7);
    // Dividing by n - 1 makes t exactly 1 in the last frame; n must be at least 2.
    float t = float(i) / (n - 1);
    BallDraw d = RestingBall(look);
    d.r = 17 * scale[k];
    d.whiten = white[k];
    d.markOpacity = 1 - t;
    d.shadowScale = scale[k];
    const Color light = Lighten(look.base, 0.65f);
    // A thin ring bursting outwards.
    if (i >= 1 && i <= 5) {
        // Over frames 1 to 5 the ring grows from radius 15 to 20.5 while its strength drops from
        // 0.75 to 0. In frame 3 it has radius 17.75 and strength 0.375.
        float u = (i - 1) / 4.0f;
        float rr = 15 + 5.5f * u;
        float alpha = 0.75f * (1 - u);
        for (int y = 0; y < kBallFrameH; ++y)
            for (int x = 0; x < kBallFrameW; ++x) {
                float dd = std::fabs(std::hypot(x + 0.5f - kBallCentreX, y + 0.5f - kBallCentreY) - rr);
                f.blend(x, y, light, alpha * Clamp01(1.6f - dd));
            }
    }
    // The last frame has scale 0 and shows only the twinkles.
    if (d.r > 0.5f) {
        DrawGlow(f, d.cx, d.cy, d.r + 1, light, 0.6f * (1 - t));
        DrawBall(f, d);
    }
    // Twinkles flying out: bright through the middle, still faintly there at
    // the end so the cell does not look empty before it is cleared.
    const Color spark = Lighten(look.base, 0.8f);
    // Rises from 0.4 to 1 in the first quarter, holds until 0.7 and then sinks to 0.35.
    float alpha = t < 0.25f ? 0.4f + 0.6f * t / 0.25f : (t < 0.7f ? 1.0f : 1 - 0.65f * (t - 0.7f) / 0.3f);
    for (int s = 0; s < 6; ++s) {
        float a = kPi / 12 + s * kPi / 3 + t * 0.6f;
        // The square root makes the twinkles start fast and slow down: 7 pixels out at first, 13.5
        // at a quarter of the time, 20 at the end. Odd ones stay nearer and smaller.
        float dist = 7 + 13 * std::sqrt(t);
        float size = 3.0f + 3.5f * std::sin(kPi * std::min(1.0f, t * 1.15f + 0.05f));
        if (s % 2) {
            dist *= 0.78f;
            size *= 0.75f;
        }
        DrawSparkle(f, kBallCentreX + dist * std::cos(a), kBallCentreY + dist * std::sin(a), size, spark,
                    Clamp01(alpha));
    }
    return f;
}

}  // namespace

const BallStrip& BallStripAt(int row) { return kStrips[std::clamp(row, 0, kBallStrips - 1)]; }

Image BallSheet(int colour)
{
    BallLook look = BallLookFor(colour);
    int maxFrames = 0;
    for (const BallStrip& s : kStrips) maxFrames = std::max(maxFrames, s.frames);
    // The longest strip sets the width, so the sheet is 540 x 176 pixels. Shorter rows leave their
    // remaining cells undrawn.
    Image sheet(kBallFrameW * maxFrames, kBallFrameH * kBallStrips);
    for (int row = 0; row < kBallStrips; ++row) {
        const BallStrip& s = kStrips[row];
        for (int i = 0; i < s.frames; ++i) {
            Image f;
            switch (row) {
            case 0: f = NormalFrame(look); break;
            case 1: f = HitFrame(look, i, s.frames); break;
            case 2: f = RemoveFrame(look, i, s.frames); break;
            default: f = SelectFrame(look, i, s.frames); break;
            }
            sheet.draw(f, i * kBallFrameW, row * kBallFrameH);
        }
    }
    return sheet;
}

}  // namespace art
