// Small software rasteriser for the build-time pictures: float RGBA images
// (premultiplied alpha), coverage masks with analytic anti-aliasing from
// signed distances, gradients, blur and source-over compositing.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace art {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;  // straight (not premultiplied), 0..1
};

Color Rgb(unsigned hex, float alpha = 1.0f);  // 0xRRGGBB
Color Mix(const Color& a, const Color& b, float t);
Color Lighten(const Color& c, float amount);  // towards white
Color Darken(const Color& c, float amount);   // towards black
Color WithAlpha(const Color& c, float alpha);

float Clamp01(float v);
float SmoothStep(float e0, float e1, float x);

struct Vec2 {
    float x = 0, y = 0;
};

// Coverage values 0..1 per pixel.
class Mask {
public:
    Mask() = default;
    Mask(int w, int h);

    int width() const { return w_; }
    int height() const { return h_; }
    float at(int x, int y) const;  // 0 outside
    float& ref(int x, int y) { return v_[size_t(y) * w_ + x]; }

    // Coverage from a signed distance (negative inside), sampled at pixel
    // centres; a one-pixel ramp gives the anti-aliased edge.
    static Mask FromDistance(int w, int h, const std::function<float(float, float)>& sd);

    void unite(const Mask& other, int dx = 0, int dy = 0);      // max
    void subtract(const Mask& other, int dx = 0, int dy = 0);   // a * (1 - b)
    void intersect(const Mask& other, int dx = 0, int dy = 0);  // a * b
    void scale(float k);
    void blur(float sigma);
    Mask shifted(int dx, int dy) const;
    Mask dilated(float radius) const;

private:
    int w_ = 0, h_ = 0;
    std::vector<float> v_;
};

// Signed distances (pixels, negative inside).
float SdCircle(float px, float py, float cx, float cy, float r);
float SdEllipse(float px, float py, float cx, float cy, float rx, float ry);
float SdRoundRect(float px, float py, float x0, float y0, float x1, float y1, float r);
float SdPolygon(float px, float py, const std::vector<Vec2>& poly);
float SdSegment(float px, float py, Vec2 a, Vec2 b);

Mask CircleMask(int w, int h, float cx, float cy, float r);
Mask EllipseMask(int w, int h, float cx, float cy, float rx, float ry);
Mask RoundRectMask(int w, int h, float x0, float y0, float x1, float y1, float r);
Mask PolygonMask(int w, int h, const std::vector<Vec2>& poly, float inflate = 0);

// Paint: the colour of a pixel centre.
using Paint = std::function<Color(float x, float y)>;

struct Stop {
    float t;
    Color c;
};
Paint Solid(Color c);
Paint LinearGradient(Vec2 p0, Vec2 p1, std::vector<Stop> stops);
Paint RadialGradient(Vec2 centre, float radius, std::vector<Stop> stops);
Color Sample(const std::vector<Stop>& stops, float t);

class Image {
public:
    Image() = default;
    Image(int w, int h);

    int width() const { return w_; }
    int height() const { return h_; }
    // Premultiplied RGBA.
    const float* pixel(int x, int y) const { return &p_[(size_t(y) * w_ + x) * 4]; }
    float* pixel(int x, int y) { return &p_[(size_t(y) * w_ + x) * 4]; }
    Color get(int x, int y) const;  // straight colour

    // Source-over one colour with extra coverage.
    void blend(int x, int y, const Color& c, float coverage);
    void fill(const Paint& paint);
    void fillMask(const Mask& m, const Paint& paint, int dx = 0, int dy = 0, float opacity = 1);
    void fillMask(const Mask& m, Color c, int dx = 0, int dy = 0, float opacity = 1);
    // A soft shadow of a mask: blurred, offset, in one colour.
    void shadow(const Mask& m, Color c, float sigma, int dx, int dy);
    void draw(const Image& src, int dx, int dy, float opacity = 1);
    // Draws src scaled by an integer factor (nearest) or down-sampled by
    // averaging (box filter) to fit dw x dh.
    void drawScaled(const Image& src, int dx, int dy, int dw, int dh);
    Image crop(int x, int y, int w, int h) const;
    // Multiplies the alpha of every pixel (and premultiplied colour).
    void fade(float k);
    Mask alphaMask() const;

    bool savePng(const std::string& path) const;
    static Image LoadPng(const std::string& path);  // empty on failure

private:
    int w_ = 0, h_ = 0;
    std::vector<float> p_;
};

// Deterministic pseudo-random numbers for decoration.
class Rng {
public:
    explicit Rng(unsigned seed) : s_(seed ? seed : 1) {}
    unsigned next();
    float uniform(float lo, float hi);

private:
    unsigned s_;
};

}  // namespace art
