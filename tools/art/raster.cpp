/*
 * Software rasteriser working in floats on the CPU: shapes start as signed distance functions,
 * become coverage masks, and are painted into images that end as PNG files. A mask holds one
 * coverage value per pixel and can be combined, blurred or grown before an image uses it with a
 * paint, a function from position to colour. Colours and paints carry straight alpha, while image
 * pixels are stored premultiplied, so get() and savePng() divide by alpha and blend() and
 * LoadPng() multiply by it. Later drawing goes over earlier drawing, so call order decides what
 * ends up on top. SDL is used just for reading and writing files.
 */
#include "tools/art/raster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace art {

// Takes 0xRRGGBB; 0xFF8000 gives r = 1, g = 128/255 (about 0.502), b = 0.
Color Rgb(unsigned hex, float alpha)
{
    return Color{((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, alpha};
}

Color Mix(const Color& a, const Color& b, float t)
{
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Lighten(const Color& c, float amount)
{
    // White takes the alpha of c, so the mix changes brightness but leaves opacity as it was. A
    // channel of 0.2 with amount 0.25 becomes 0.4.
    Color w{1, 1, 1, c.a};
    return Mix(c, w, amount);
}

Color Darken(const Color& c, float amount)
{
    Color k{0, 0, 0, c.a};
    return Mix(c, k, amount);
}

Color WithAlpha(const Color& c, float alpha) { return Color{c.r, c.g, c.b, alpha}; }

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Eases from 0 at e0 to 1 at e1 with a flat slope at both ends; e0 and e1 must differ.
// SmoothStep(0, 2, 0.5) has t = 0.25 and returns 0.0625 * 2.5 = 0.15625.
float SmoothStep(float e0, float e1, float x)
{
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// ---------------------------------------------------------------- masks

Mask::Mask(int w, int h) : w_(w), h_(h), v_(size_t(w) * h, 0.0f) {}

float Mask::at(int x, int y) const
{
    // Reads outside the mask count as uncovered, which lets the shifting and combining methods
    // below sample at offsets without their own bounds checks.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
    return v_[size_t(y) * w_ + x];
}

Mask Mask::FromDistance(int w, int h, const std::function<float(float, float)>& sd)
{
    Mask m(w, h);
    // Samples at the pixel centre and turns distance into a one pixel wide soft edge: -0.5 or
    // deeper is full coverage, 0 (on the outline) is 0.5, 0.2 outside is 0.3, and 0.5 or more is
    // none.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m.ref(x, y) = Clamp01(0.5f - sd(x + 0.5f, y + 0.5f));
    return m;
}

// Keeps the larger coverage rather than the sum, so overlapping soft edges do not add up. The
// other mask is moved right by dx and down by dy; the size of this mask stays.
void Mask::unite(const Mask& o, int dx, int dy)
{
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            float& v = ref(x, y);
            v = std::max(v, o.at(x - dx, y - dy));
        }
}

// Multiplies by the uncovered part of o, so soft edges stay soft: 0.8 here under 0.25 there leaves
// 0.6. Where o does not reach, nothing changes.
void Mask::subtract(const Mask& o, int dx, int dy)
{
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) ref(x, y) *= 1.0f - o.at(x - dx, y - dy);
}

// Where o does not reach, its coverage reads as 0, so this mask is cleared there.
void Mask::intersect(const Mask& o, int dx, int dy)
{
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) ref(x, y) *= o.at(x - dx, y - dy);
}

// A factor above 1 hardens soft areas: with k = 2, 0.3 becomes 0.6 and 0.7 stops at 1.
void Mask::scale(float k)
{
    for (float& v : v_) v = Clamp01(v * k);
}

namespace {

std::vector<float> GaussKernel(float sigma)
{
    // Three sigmas on each side hold nearly the whole bell curve. Sigma 1.5 gives r = 5 and 11
    // weights.
    int r = std::max(1, int(std::ceil(sigma * 3)));
    std::vector<float> k(2 * r + 1);
    float sum = 0;
    for (int i = -r; i <= r; ++i) {
        k[i + r] = std::exp(-(i * i) / (2 * sigma * sigma));
        sum += k[i + r];
    }
    // Weights must sum to 1, or blurring would brighten or darken flat areas.
    for (float& v : k) v /= sum;
    return k;
}

// Blurs n interleaved channels; outside the image counts as zero.
void BlurChannels(std::vector<float>& data, int w, int h, int n, float sigma)
{
    // Leaves the data untouched for zero, negative or tiny sigmas, which also keeps the kernel
    // from dividing by zero.
    if (sigma <= 0.01f) return;
    std::vector<float> k = GaussKernel(sigma);
    int r = int(k.size() / 2);
    std::vector<float> tmp(data.size(), 0.0f);
    // A Gaussian splits into a horizontal and a vertical pass, so a pixel costs 2 * (2r + 1) reads
    // instead of (2r + 1) squared. The first pass writes to tmp because its neighbours still need
    // the unblurred values.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < n; ++c) {
                float s = 0;
                for (int i = -r; i <= r; ++i) {
                    int xx = x + i;
                    // The skipped weight is not shared out among the rest, so coverage touching
                    // the border fades there, to a little over half on a straight border.
                    if (xx < 0 || xx >= w) continue;
                    s += data[(size_t(y) * w + xx) * n + c] * k[i + r];
                }
                tmp[(size_t(y) * w + x) * n + c] = s;
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < n; ++c) {
                float s = 0;
                for (int i = -r; i <= r; ++i) {
                    int yy = y + i;
                    if (yy < 0 || yy >= h) continue;
                    s += tmp[(size_t(yy) * w + x) * n + c] * k[i + r];
                }
                data[(size_t(y) * w + x) * n + c] = s;
            }
}

}  // namespace

void Mask::blur(float sigma) { BlurChannels(v_, w_, h_, 1, sigma); }

Mask Mask::shifted(int dx, int dy) const
{
    Mask m(w_, h_);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) m.ref(x, y) = at(x - dx, y - dy);
    return m;
}

// Grows the shape by taking, for each pixel, the strongest nearby coverage within a round brush.
// The result has the same size, so growth past the border is cut off.
Mask Mask::dilated(float radius) const
{
    Mask m(w_, h_);
    int r = int(std::ceil(radius));
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            float best = 0;
            for (int j = -r; j <= r; ++j)
                for (int i = -r; i <= r; ++i) {
                    float d = std::sqrt(float(i * i + j * j));
                    // Gives the brush a soft rim. With radius 1.5, a neighbour at distance 1
                    // counts fully, a diagonal one (1.414) with 0.586, and one at distance 2 not
                    // at all.
                    float w = Clamp01(radius + 0.5f - d);
                    if (w <= 0) continue;
                    best = std::max(best, at(x + i, y + j) * w);
                }
            m.ref(x, y) = best;
        }
    return m;
}

// ---------------------------------------------------------------- distances

float SdCircle(float px, float py, float cx, float cy, float r) { return std::hypot(px - cx, py - cy) - r; }

float SdEllipse(float px, float py, float cx, float cy, float rx, float ry)
{
    // In these scaled coordinates the outline is the unit circle, so f is 1 on it, below 1 inside
    // and above 1 outside.
    float u = (px - cx) / rx, v = (py - cy) / ry;
    float f = std::sqrt(u * u + v * v);
    // At the centre the gradient is undefined and the division below would fail; the nearest
    // outline point is the smaller radius away.
    if (f < 1e-6f) return -std::min(rx, ry);
    // First-order distance: value over gradient length.
    float gx = u / (f * rx), gy = v / (f * ry);
    float g = std::sqrt(gx * gx + gy * gy);
    // Approximate away from the outline, close enough near it for edge smoothing. For rx = 10 and
    // a point 12 to the right of the centre, f = 1.2 and g = 0.1, giving 2.
    return (f - 1) / g;
}

// Measures to the box shrunk by r on each side, then subtracts r, which puts the round corners
// back. For a box 0..10 with r = 2, the point (10, 5) has qx = 2 and qy = -3, so the result is 2 +
// 0 - 2 = 0, on the edge.
float SdRoundRect(float px, float py, float x0, float y0, float x1, float y1, float r)
{
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    float hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
    float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float SdSegment(float px, float py, Vec2 a, Vec2 b)
{
    float bx = b.x - a.x, by = b.y - a.y;
    float ax = px - a.x, ay = py - a.y;
    float l2 = bx * bx + by * by;
    // Projects the point on the line and clamps to the ends, so past an end the distance is to
    // that end point. A segment of zero length is treated as the point a.
    float t = l2 > 0 ? Clamp01((ax * bx + ay * by) / l2) : 0;
    return std::hypot(ax - bx * t, ay - by * t);
}

// Takes the distance to the nearest edge and gets the sign from an even-odd test, so the winding
// direction does not matter. The polygon closes itself: j starts at the last corner. An empty list
// yields a huge positive distance, thus no coverage.
float SdPolygon(float px, float py, const std::vector<Vec2>& poly)
{
    float d = 1e9f;
    bool inside = false;
    size_t n = poly.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2& a = poly[i];
        const Vec2& b = poly[j];
        d = std::min(d, SdSegment(px, py, a, b));
        // Counts edges crossed by a ray going right from the point; each crossing flips inside.
        // The first test also rules out horizontal edges, so the division by b.y - a.y is never by
        // zero.
        if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside ? -d : d;
}

Mask CircleMask(int w, int h, float cx, float cy, float r)
{
    return Mask::FromDistance(w, h, [=](float x, float y) { return SdCircle(x, y, cx, cy, r); });
}

Mask EllipseMask(int w, int h, float cx, float cy, float rx, float ry)
{
    return Mask::FromDistance(w, h, [=](float x, float y) { return SdEllipse(x, y, cx, cy, rx, ry); });
}

Mask RoundRectMask(int w, int h, float x0, float y0, float x1, float y1, float r)
{
    return Mask::FromDistance(w, h, [=](float x, float y) { return SdRoundRect(x, y, x0, y0, x1, y1, r); });
}

Mask PolygonMask(int w, int h, const std::vector<Vec2>& poly, float inflate)
{
    // Subtracting inflate moves the outline outwards by that many pixels and rounds outer corners.
    // Capturing by reference is fine here because the distances are evaluated before FromDistance
    // returns.
    return Mask::FromDistance(w, h, [&](float x, float y) { return SdPolygon(x, y, poly) - inflate; });
}

// ---------------------------------------------------------------- paints

Color Sample(const std::vector<Stop>& stops, float t)
{
    if (stops.empty()) return Color{};
    if (t <= stops.front().t) return stops.front().c;
    for (size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].t) {
            float span = stops[i].t - stops[i - 1].t;
            float u = span > 0 ? (t - stops[i - 1].t) / span : 1;
            return Mix(stops[i - 1].c, stops[i].c, u);
        }
    return stops.back().c;
}

Paint Solid(Color c)
{
    return [c](float, float) { return c; };
}

Paint LinearGradient(Vec2 p0, Vec2 p1, std::vector<Stop> stops)
{
    float dx = p1.x - p0.x, dy = p1.y - p0.y;
    float l2 = dx * dx + dy * dy;
    // Copies its captures, stops included, so the paint can outlive this call. t is the position
    // projected on the line p0 to p1: 0 at p0, 1 at p1, constant across the line.
    return [=](float x, float y) {
        float t = l2 > 0 ? ((x - p0.x) * dx + (y - p0.y) * dy) / l2 : 0;
        return Sample(stops, t);
    };
}

Paint RadialGradient(Vec2 c, float radius, std::vector<Stop> stops)
{
    // Stop positions are fractions of the radius, which must not be zero.
    return [=](float x, float y) { return Sample(stops, std::hypot(x - c.x, y - c.y) / radius); };
}

// ---------------------------------------------------------------- images

Image::Image(int w, int h) : w_(w), h_(h), p_(size_t(w) * h * 4, 0.0f) {}

Color Image::get(int x, int y) const
{
    const float* p = pixel(x, y);
    // An empty pixel has no colour to recover, and dividing by its alpha would fail.
    if (p[3] <= 0) return Color{0, 0, 0, 0};
    return Color{p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

// Source-over blending on premultiplied values; points outside the image are ignored. Black at
// coverage 0.25 over opaque white leaves 0.75 in the colour channels and alpha 1.
void Image::blend(int x, int y, const Color& c, float coverage)
{
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    float a = Clamp01(c.a * coverage);
    if (a <= 0) return;
    float* p = pixel(x, y);
    p[0] = c.r * a + p[0] * (1 - a);
    p[1] = c.g * a + p[1] * (1 - a);
    p[2] = c.b * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
}

// Blends over what is there instead of replacing it, so a translucent paint lets earlier content
// show through.
void Image::fill(const Paint& paint)
{
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) blend(x, y, paint(x + 0.5f, y + 0.5f), 1);
}

void Image::fillMask(const Mask& m, const Paint& paint, int dx, int dy, float opacity)
{
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x) {
            float cov = m.at(x, y) * opacity;
            if (cov <= 0) continue;
            int tx = x + dx, ty = y + dy;
            if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
            // The paint is evaluated in image coordinates, not mask coordinates: moving the mask
            // by dx, dy does not move a gradient along with it.
            blend(tx, ty, paint(tx + 0.5f, ty + 0.5f), cov);
        }
}

void Image::fillMask(const Mask& m, Color c, int dx, int dy, float opacity) { fillMask(m, Solid(c), dx, dy, opacity); }

// Blurs a copy, so the caller's mask stays sharp for the shape itself. Call this before filling
// that shape, or the shadow lands on top. The blur stops at the mask's border, so leave about
// three sigmas of empty margin.
void Image::shadow(const Mask& m, Color c, float sigma, int dx, int dy)
{
    Mask s = m;
    s.blur(sigma);
    fillMask(s, c, dx, dy);
}

void Image::draw(const Image& src, int dx, int dy, float opacity)
{
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            int tx = x + dx, ty = y + dy;
            if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
            const float* s = src.pixel(x, y);
            float a = s[3] * opacity;
            if (a <= 0) continue;
            float* p = pixel(tx, ty);
            // The source is already premultiplied, so its colour is scaled by opacity alone;
            // multiplying by alpha again would darken soft edges.
            for (int c = 0; c < 3; ++c) p[c] = s[c] * opacity + p[c] * (1 - a);
            p[3] = a + p[3] * (1 - a);
        }
}

// Averages the source pixels under each target pixel and blends the result over the image.
// Averaging premultiplied values keeps transparent pixels from tinting the edges.
void Image::drawScaled(const Image& src, int dx, int dy, int dw, int dh)
{
    if (dw <= 0 || dh <= 0) return;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            // Source box of this target pixel.
            float sx0 = float(x) * src.width() / dw, sx1 = float(x + 1) * src.width() / dw;
            float sy0 = float(y) * src.height() / dh, sy1 = float(y + 1) * src.height() / dh;
            int ix0 = int(sx0), iy0 = int(sy0);
            // Partly touched source pixels count in full, and at least one is taken. Shrinking 100
            // to 40, target x = 1 spans 2.5 to 5 and averages pixels 2, 3 and 4. Enlarging 10 to
            // 40, x = 5 spans 1.25 to 1.5 and copies pixel 1.
            int ix1 = std::max(ix0 + 1, int(std::ceil(sx1))), iy1 = std::max(iy0 + 1, int(std::ceil(sy1)));
            float acc[4] = {0, 0, 0, 0};
            int n = 0;
            for (int j = iy0; j < iy1 && j < src.height(); ++j)
                for (int i = ix0; i < ix1 && i < src.width(); ++i) {
                    const float* s = src.pixel(i, j);
                    for (int c = 0; c < 4; ++c) acc[c] += s[c];
                    ++n;
                }
            if (!n) continue;
            int tx = x + dx, ty = y + dy;
            if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
            float a = acc[3] / n;
            float* p = pixel(tx, ty);
            for (int c = 0; c < 3; ++c) p[c] = acc[c] / n + p[c] * (1 - a);
            p[3] = a + p[3] * (1 - a);
        }
}

// Copies pixels without blending. The rectangle may reach beyond the image; that part stays
// transparent, so a negative x0 or y0 adds margin.
Image Image::crop(int x0, int y0, int w, int h) const
{
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = x + x0, sy = y + y0;
            if (sx < 0 || sy < 0 || sx >= w_ || sy >= h_) continue;
            std::copy_n(pixel(sx, sy), 4, out.pixel(x, y));
        }
    return out;
}

// Scales colour and alpha together, as premultiplied pixels require; k is expected within 0..1.
void Image::fade(float k)
{
    for (float& v : p_) v *= k;
}

Mask Image::alphaMask() const
{
    Mask m(w_, h_);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) m.ref(x, y) = pixel(x, y)[3];
    return m;
}

bool Image::savePng(const std::string& path) const
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    // Fully transparent pixels take the colour of their visible neighbours,
    // so filtering at fractional positions does not pull in dark fringes.
    std::vector<float> rgb(size_t(w_) * h_ * 3, 0.0f);
    std::vector<unsigned char> known(size_t(w_) * h_, 0);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const float* p = pixel(x, y);
            size_t i = size_t(y) * w_ + x;
            // Below this limit alpha rounds to 0 in 8 bits (255 / 512 is just under 0.5), so such
            // pixels are the ones treated as fully transparent.
            if (p[3] > 1.0f / 512) {
                for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = Clamp01(p[c] / p[3]);
                known[i] = 1;
            }
        }
    // Each pass spreads colour one pixel further, so two passes reach two pixels out. Transparent
    // pixels beyond that stay black.
    for (int pass = 0; pass < 2; ++pass) {
        // New pixels are marked in a copy, so a pass reads just colours known before it began.
        // Marking them in known would smear colour along the scan direction.
        std::vector<unsigned char> next = known;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                size_t i = size_t(y) * w_ + x;
                if (known[i]) continue;
                float acc[3] = {0, 0, 0};
                int n = 0;
                for (int j = -1; j <= 1; ++j)
                    for (int k = -1; k <= 1; ++k) {
                        int xx = x + k, yy = y + j;
                        if (xx < 0 || yy < 0 || xx >= w_ || yy >= h_) continue;
                        size_t q = size_t(yy) * w_ + xx;
                        if (!known[q]) continue;
                        for (int c = 0; c < 3; ++c) acc[c] += rgb[q * 3 + c];
                        ++n;
                    }
                if (n) {
                    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = acc[c] / n;
                    next[i] = 1;
                }
            }
        known.swap(next);
    }
    // Rounds to the nearest step instead of truncating: 0.5 becomes 127.5 and is stored as 128.
    auto to8 = [](float v) { return (unsigned char)std::lround(Clamp01(v) * 255.0f); };
    for (int y = 0; y < h_; ++y) {
        // Rows are stepped by pitch because a surface may pad them beyond width * 4 bytes.
        unsigned char* row = static_cast<unsigned char*>(s->pixels) + size_t(y) * s->pitch;
        for (int x = 0; x < w_; ++x) {
            size_t i = size_t(y) * w_ + x;
            row[x * 4 + 0] = to8(rgb[i * 3 + 0]);
            row[x * 4 + 1] = to8(rgb[i * 3 + 1]);
            row[x * 4 + 2] = to8(rgb[i * 3 + 2]);
            row[x * 4 + 3] = to8(pixel(x, y)[3]);
        }
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// Returns a default-constructed Image when the file cannot be read or converted, so callers detect
// failure from the result.
Image Image::LoadPng(const std::string& path)
{
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return Image();
    // Converting gives one byte order, R, G, B, A, whatever format the PNG had, which the indexing
    // below relies on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return Image();
    Image img(s->w, s->h);
    for (int y = 0; y < s->h; ++y) {
        const unsigned char* row = static_cast<const unsigned char*>(s->pixels) + size_t(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            float a = row[x * 4 + 3] / 255.0f;
            float* p = img.pixel(x, y);
            // Premultiplies on the way in; colour stored under fully transparent pixels is lost
            // here.
            for (int c = 0; c < 3; ++c) p[c] = row[x * 4 + c] / 255.0f * a;
            p[3] = a;
        }
    }
    SDL_FreeSurface(s);
    return img;
}

// The sequence depends on the state alone, so equal seeds repeat it, and adding a call shifts
// every later value. The state must not be zero, since zero maps to itself.
unsigned Rng::next()
{
    // xorshift32
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
}

// Picks one of a million even steps starting at lo. If next() returns 2500000, the remainder is
// 500000, so uniform(2, 6) gives 4.
float Rng::uniform(float lo, float hi) { return lo + (hi - lo) * float(next() % 1000000u) / 1000000.0f; }

}  // namespace art
