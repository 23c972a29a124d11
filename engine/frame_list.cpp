// A frame's drawing calls are kept until it ends: one that draws exactly
// what the last presented frame drew is not drawn or presented again, and
// drawing hidden under an opaque full-screen picture is left out.
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/engine_impl.h"

namespace engine {

namespace {

bool SameVertex(const hgeVertex& a, const hgeVertex& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.col == b.col && a.tx == b.tx && a.ty == b.ty;
}

bool SameCommand(const DrawCommand& a, const DrawCommand& b)
{
    if (a.kind != b.kind || a.quad.tex != b.quad.tex || a.quad.blend != b.quad.blend) return false;
    for (int i = 0; i < 4; ++i)
        if (!SameVertex(a.quad.v[i], b.quad.v[i])) return false;
    return true;
}

DrawCommand MakeCommand(DrawCommand::Kind kind, float x1, float y1, float x2, float y2, DWORD color)
{
    DrawCommand c;
    c.kind = kind;
    c.quad.v[0].x = x1;
    c.quad.v[0].y = y1;
    c.quad.v[1].x = x2;
    c.quad.v[1].y = y2;
    c.quad.v[0].col = color;
    return c;
}

}  // namespace

void Engine::Record(const DrawCommand& command)
{
    if (!inScene_) {
        // Outside a scene: drawn at once, as it comes, and the next frame
        // is drawn whole over it.
        frame_.clear();
        frame_.push_back(command);
        drawn_ = 0;
        Replay();
        frame_.clear();
        drawn_ = 0;
        redrawNeeded_ = true;
        return;
    }
    // Keeps its capacity from frame to frame: no allocation in a steady frame.
    frame_.push_back(command);
}

bool Engine::Gfx_BeginScene(HTARGET target)
{
    if (target) {
        LogOnce(1 << 8, "Render targets are not supported; drawing to the screen");
        return false;
    }
    frame_.clear();
    drawn_ = 0;
    inScene_ = renderer_ != nullptr;
    // Texels shown one to one stay crisp with nearest sampling only while
    // the picture is scaled by a whole number; otherwise they are filtered,
    // so that no texel comes out wider than its neighbour.
    if (renderer_) {
        float sx = 1, sy = 1;
        SDL_RenderGetScale(renderer_, &sx, &sy);
        integralScale_ = sx == std::floor(sx) && sy == std::floor(sy) && sx >= 1 && sy >= 1;
    }
    if (renderer_ && !watchingEvents_) {
        SDL_AddEventWatch(&Engine::WatchEvents, this);
        watchingEvents_ = true;
        if (const char* path = std::getenv("TAVORINE_QUADS")) quadLogPath_ = path;
    }
    return renderer_ != nullptr;
}

int SDLCALL Engine::WatchEvents(void* engine, SDL_Event* e)
{
    auto* self = static_cast<Engine*>(engine);
    if (e->type == SDL_RENDER_TARGETS_RESET || e->type == SDL_RENDER_DEVICE_RESET) {
        self->redrawNeeded_ = true;
    } else if (e->type == SDL_WINDOWEVENT) {
        switch (e->window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: self->redrawNeeded_ = true; break;
        default: break;
        }
    }
    return 0;
}

bool Engine::SameAsPresented() const
{
    if (redrawNeeded_ || presentedEpoch_ != textureEpoch_ || frame_.size() != presented_.size()) return false;
    for (size_t i = 0; i < frame_.size(); ++i)
        if (!SameCommand(frame_[i], presented_[i])) return false;
    return true;
}

void Engine::Replay()
{
    if (!renderer_) return;
    // The frame's pictures not handed to the decoding thread are decoded
    // here first, while it goes on with its own.
    if (decodeAhead_.busy()) {
        for (const DrawCommand& c : frame_) {
            Texture* t = c.kind == DrawCommand::Kind::Quad ? Lookup(c.quad.tex) : nullptr;
            if (t && !t->decodingAhead) HasTexels(t);
        }
    }
    // The picture's own size, however large the window shows it.
    int outW = 0, outH = 0;
    SDL_RenderGetLogicalSize(renderer_, &outW, &outH);
    if (outW <= 0 || outH <= 0) SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    // Everything before the last opaque quad covering the whole picture,
    // with no clipping, is hidden by it.
    size_t first = drawn_;
    bool clipped = clipActive_;
    for (size_t i = 0; i < frame_.size() && drawn_ == 0 && !plainDraw_; ++i) {
        const DrawCommand& c = frame_[i];
        if (c.kind == DrawCommand::Kind::Clip) {
            clipped = c.quad.v[1].x > 0 && c.quad.v[1].y > 0;
            continue;
        }
        if (c.kind != DrawCommand::Kind::Quad || clipped) continue;
        const hgeQuad& q = c.quad;
        Texture* t = Lookup(q.tex);
        if (!t || !(q.blend & BLEND_ALPHABLEND)) continue;
        bool covers = q.v[0].x <= 0 && q.v[0].y <= 0 && q.v[1].x >= float(outW) && q.v[1].y <= 0 &&
                      q.v[2].x >= float(outW) && q.v[2].y >= float(outH) && q.v[3].x <= 0 && q.v[3].y >= float(outH);
        // A picture is looked at when first decoded; one covering the
        // screen is about to be drawn anyway.
        if (covers && !t->opacityKnown) HasTexels(t);
        if (!t->opaque) continue;
        bool fullAlpha = true, inside = true;
        float maxU = float(t->imageWidth) / float(t->width);
        float maxV = float(t->imageHeight) / float(t->height);
        for (const hgeVertex& v : q.v) {
            fullAlpha = fullAlpha && (v.col >> 24) == 0xFF;
            inside = inside && v.tx >= 0 && v.ty >= 0 && v.tx <= maxU && v.ty <= maxV;
        }
        if (covers && fullAlpha && inside) first = i;
    }
    // The clipping state before the first command drawn still holds; a
    // clear left out still owes the bars around a scaled picture their
    // black, unless they kept it since the last frame (the software
    // renderer's window keeps its pixels until resized or exposed).
    bool clearedBars = false;
    for (size_t i = drawn_; i < first; ++i) {
        if (frame_[i].kind == DrawCommand::Kind::Clip)
            DrawClipping(int(frame_[i].quad.v[0].x), int(frame_[i].quad.v[0].y), int(frame_[i].quad.v[1].x),
                         int(frame_[i].quad.v[1].y));
        if (frame_[i].kind == DrawCommand::Kind::Clear && !clearedBars && HasBars() &&
            (redrawNeeded_ || !softwareRenderer_)) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            clearedBars = true;
        }
    }
    for (size_t i = first; i < frame_.size(); ++i) {
        const DrawCommand& c = frame_[i];
        const hgeVertex* v = c.quad.v;
        switch (c.kind) {
        case DrawCommand::Kind::Clear: DrawClear(v[0].col); break;
        case DrawCommand::Kind::Quad: DrawQuad(&c.quad); break;
        case DrawCommand::Kind::Line: DrawLine(v[0].x, v[0].y, v[1].x, v[1].y, v[0].col); break;
        case DrawCommand::Kind::Clip: DrawClipping(int(v[0].x), int(v[0].y), int(v[1].x), int(v[1].y)); break;
        }
    }
    drawn_ = frame_.size();
}

void Engine::Gfx_EndScene()
{
    if (!renderer_) return;
    inScene_ = false;
    // A held loop (a dialog over the window), a capture and a frame partly
    // drawn already always draw.
    if (drawn_ == 0 && !captureFrame_ && modalDepth_ == 0 && !plainDraw_ && SameAsPresented()) return;
    Replay();
    Present();
    presented_.swap(frame_);
    presentedEpoch_ = textureEpoch_;
    redrawNeeded_ = false;
    if (!quadLogPath_.empty()) WriteQuadLog();
}

void Engine::Gfx_Clear(DWORD color) { Record(MakeCommand(DrawCommand::Kind::Clear, 0, 0, 0, 0, color)); }

void Engine::Gfx_RenderLine(float x1, float y1, float x2, float y2, DWORD color, float)
{
    Record(MakeCommand(DrawCommand::Kind::Line, x1, y1, x2, y2, color));
}

void Engine::Gfx_RenderQuad(const hgeQuad* quad)
{
    if (!quad) return;
    if (const auto& observer = QuadObserver()) observer(*quad);
    DrawCommand c;
    c.quad = *quad;
    Record(c);
}

void Engine::Gfx_SetClipping(int x, int y, int w, int h)
{
    Record(MakeCommand(DrawCommand::Kind::Clip, float(x), float(y), float(w), float(h), 0));
}

// For the benchmark's bare SDL program: the presented frame's drawing, one
// command a line, textures by file name (or as PNG files written beside),
// texture coordinates in texels of the picture.
void Engine::WriteQuadLog()
{
    std::FILE* f = std::fopen(quadLogPath_.c_str(), "w");
    if (!f) return;
    std::map<const Texture*, std::string> created;
    for (const DrawCommand& c : presented_) {
        const hgeVertex* v = c.quad.v;
        switch (c.kind) {
        case DrawCommand::Kind::Clear: std::fprintf(f, "clear %08x\n", v[0].col); break;
        case DrawCommand::Kind::Line:
            std::fprintf(f, "line %g %g %g %g %08x\n", v[0].x, v[0].y, v[1].x, v[1].y, v[0].col);
            break;
        case DrawCommand::Kind::Clip:
            std::fprintf(f, "clip %d %d %d %d\n", int(v[0].x), int(v[0].y), int(v[1].x), int(v[1].y));
            break;
        case DrawCommand::Kind::Quad: {
            Texture* t = Lookup(c.quad.tex);
            std::string name = "-";
            if (t && !t->name.empty()) {
                name = t->name;
            } else if (t) {
                auto found = created.find(t);
                if (found == created.end()) {
                    std::string png = quadLogPath_ + "." + std::to_string(created.size()) + ".png";
                    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(t->pixels.data(), t->imageWidth, t->imageHeight,
                                                                        32, t->width * 4, SDL_PIXELFORMAT_ARGB8888);
                    if (s) {
                        IMG_SavePNG(s, png.c_str());
                        SDL_FreeSurface(s);
                    }
                    found = created.emplace(t, png).first;
                }
                name = found->second;
            }
            std::fprintf(f, "quad %d %s", c.quad.blend, name.c_str());
            for (int i = 0; i < 4; ++i)
                std::fprintf(f, " %g %g %08x %g %g", v[i].x, v[i].y, v[i].col, t ? v[i].tx * float(t->width) : 0.0f,
                             t ? v[i].ty * float(t->height) : 0.0f);
            std::fprintf(f, "\n");
            break;
        }
        }
    }
    std::fclose(f);
}

}  // namespace engine
