#include "toolkit/animation.h"

#include <cmath>

namespace {

// What happens when the next frame would run off one end of the strip.
enum EndRule { Nothing, Stop, Turn };

// Indexed by mode (AnimReverse | AnimPingPong | AnimLoop).
constexpr EndRule kPastLast[8] = {Stop, Nothing, Turn, Stop, Nothing, Nothing, Turn, Turn};
constexpr EndRule kBeforeFirst[8] = {Nothing, Stop, Stop, Turn, Nothing, Nothing, Turn, Turn};

int RoundToInt(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

Animation::Animation(HTEXTURE texture, int frames, float fps, float x, float y, float w, float h)
    : Sprite(texture, x, y, w, h),
      imageWidth(texture && engine ? engine->Texture_GetWidth(texture, true) : 1),
      secondsPerFrame(fps > 0 ? 1.0f / fps : 0.0f),
      // A strip always has at least the one frame it was cut from.
      frameCount(frames > 0 ? frames : 1)
{
    setFrame(0);
}

void Animation::play()
{
    playing = true;
    time = -1;
    setMode(mode);  // direction and first frame
}

void Animation::setMode(int newMode)
{
    mode = newMode;
    if (mode & AnimReverse) {
        step = -1;
        setFrame(frameCount - 1);
    } else {
        step = 1;
        setFrame(0);
    }
}

void Animation::update(float dt)
{
    if (!playing) return;
    if (time == -1) {
        // The frame that play() showed gets its full time on screen.
        time = 0;
    } else {
        time += dt;
    }
    // Without a positive frame time the animation stands still.
    if (!(secondsPerFrame > 0)) return;

    while (time >= secondsPerFrame) {
        const float before = time;
        time -= secondsPerFrame;
        if (time == before) time = 0;  // too large to count down; don't hang

        const int next = currentFrame + step;
        EndRule rule = Nothing;
        if (next == frameCount) {
            rule = kPastLast[mode & 7];
        } else if (next < 0) {
            rule = kBeforeFirst[mode & 7];
        }
        if (rule == Stop) {
            playing = false;
        } else if (rule == Turn) {
            step = -step;
        }
        if (playing) setFrame(currentFrame + step);
    }
}

void Animation::setFrame(int n)
{
    n %= frameCount;
    if (n < 0) n += frameCount;
    currentFrame = n;

    const float w = width;
    const float h = height;
    float x = sourceX + n * w;
    float y = sourceY;

    const int frameW = RoundToInt(w);
    // Frames too narrow to count in pixels never wrap.
    if (frameW >= 1 && x > imageWidth - w) {
        int columns = imageWidth / frameW;
        if (columns < 1) columns = 1;  // image narrower than one frame
        // Frames past the first row fill whole rows from the left edge.
        n -= RoundToInt(imageWidth - sourceX) / frameW;
        if (n < 0) n = 0;
        x = (n % columns) * w;
        y = sourceY + (n / columns + 1) * h;
    }

    setTexCoords(x, y, w, h);
    reapplyFlip();
}
