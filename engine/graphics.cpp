// Textures and drawing on SDL_Renderer.
#include <SDL_image.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "engine/engine_impl.h"
#include "engine/picture_header.h"

namespace engine {

namespace {

int RoundUpToPowerOfTwo(int n)
{
    int p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

SDL_Color ToSdlColor(DWORD argb)
{
    return SDL_Color{Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24)};
}

bool Near(float a, float b) { return std::fabs(a - b) < 0.01f; }

// An axis-aligned quad that shows its texels one to one (mirrored or not).
// Filtering it could only blur it, so it is drawn with nearest sampling.
bool IsPixelExact(const hgeQuad& q, const Texture& t)
{
    const hgeVertex* v = q.v;
    bool rectangle = Near(v[0].y, v[1].y) && Near(v[1].x, v[2].x) && Near(v[2].y, v[3].y) &&
                     Near(v[3].x, v[0].x);
    bool texRectangle = v[0].ty == v[1].ty && v[1].tx == v[2].tx && v[2].ty == v[3].ty &&
                        v[3].tx == v[0].tx;
    if (!rectangle || !texRectangle) return false;
    float screenW = std::fabs(v[1].x - v[0].x), screenH = std::fabs(v[3].y - v[0].y);
    float texelW = std::fabs(v[1].tx - v[0].tx) * float(t.width);
    float texelH = std::fabs(v[3].ty - v[0].ty) * float(t.height);
    return Near(screenW, texelW) && Near(screenH, texelH);
}

enum LogOnceFlag { kLoggedColorAdd = 1, kLoggedZWrite = 2, kLoggedTarget = 4, kLoggedUpload = 8 };

}  // namespace

void Engine::LogOnce(int flag, const char* message)
{
    if (logOnceFlags_ & flag) return;
    logOnceFlags_ |= flag;
    Log(message);
}

// ---------------------------------------------------------------- textures

Texture* Engine::Lookup(HTEXTURE tex) const
{
    if (!tex) return nullptr;
    Texture* t = reinterpret_cast<Texture*>(tex);
    return textures_.count(t) ? t : nullptr;
}

HTEXTURE Engine::AddTexture(std::unique_ptr<Texture> t)
{
    Texture* raw = t.release();
    textures_.insert(raw);
    return reinterpret_cast<HTEXTURE>(raw);
}

HTEXTURE Engine::Texture_Create(int width, int height)
{
    if (width <= 0 || height <= 0 || width > kTextureLimit || height > kTextureLimit) return 0;
    auto t = std::make_unique<Texture>();
    t->imageWidth = width;
    t->imageHeight = height;
    t->width = RoundUpToPowerOfTwo(width);
    t->height = RoundUpToPowerOfTwo(height);
    t->pixels.assign(size_t(t->width) * size_t(t->height), 0);
    return AddTexture(std::move(t));
}

SDL_Surface* DecodePicture(const void* bytes, size_t length, std::string& problem)
{
    // The header first: nothing is decoded (or allocated) for a picture that
    // is damaged, of an unknown kind or larger than a texture can be.
    const PictureHeader header = ReadPictureHeader(bytes, length);
    if (!header.problem.empty()) {
        problem = header.problem;
        return nullptr;
    }
    SDL_RWops* rw = length <= size_t(INT_MAX) ? SDL_RWFromConstMem(bytes, int(length)) : nullptr;
    if (!rw) {
        problem = "too large to read";
        return nullptr;
    }
    // Decoded as the kind the header showed, never guessed again.
    SDL_Surface* picture = IMG_LoadTyped_RW(rw, 1, PictureFormatName(header.format));
    if (!picture) {
        const char* kind = header.format == PictureFormat::Jpeg ? "JPEG" : PictureFormatName(header.format);
        problem = std::string("damaged ") + kind + " picture (" + IMG_GetError() + ")";
        return nullptr;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(picture);
    if (!argb) problem = std::string("can't convert it: ") + SDL_GetError();
    return argb;
}

HTEXTURE Engine::Texture_Load(const char* filename, DWORD size, bool)
{
    if (!filename) return 0;
    const void* bytes = filename;
    DWORD length = size;
    void* loaded = nullptr;
    if (size == 0) {
        loaded = Resource_Load(filename, &length);
        if (!loaded) {
            // Callers retry missing pictures on every request: say it once.
            if (reportedTextures_.insert(filename).second)
                Log(std::string("Can't load texture ") + filename + ": file not found");
            return 0;
        }
        bytes = loaded;
    }
    std::string problem;
    SDL_Surface* argb = DecodePicture(bytes, length, problem);
    Resource_Free(loaded);
    if (!argb) {
        if (size || reportedTextures_.insert(filename).second)
            Log(std::string("Can't load texture ") + (size ? "from memory" : filename) + ": " + problem);
        return 0;
    }
    HTEXTURE handle = Texture_Create(argb->w, argb->h);
    if (Texture* t = Lookup(handle)) {
        SDL_LockSurface(argb);
        for (int y = 0; y < argb->h; ++y)
            std::memcpy(&t->pixels[size_t(y) * size_t(t->width)],
                        static_cast<const char*>(argb->pixels) + size_t(y) * size_t(argb->pitch),
                        size_t(argb->w) * 4);
        SDL_UnlockSurface(argb);
    }
    SDL_FreeSurface(argb);
    return handle;
}

void Engine::Texture_Free(HTEXTURE tex)
{
    Texture* t = Lookup(tex);
    if (!t) return;
    if (t->gpu) SDL_DestroyTexture(t->gpu);
    textures_.erase(t);
    delete t;
}

int Engine::Texture_GetWidth(HTEXTURE tex, bool original)
{
    Texture* t = Lookup(tex);
    return t ? (original ? t->imageWidth : t->width) : 0;
}

int Engine::Texture_GetHeight(HTEXTURE tex, bool original)
{
    Texture* t = Lookup(tex);
    return t ? (original ? t->imageHeight : t->height) : 0;
}

DWORD* Engine::Texture_Lock(HTEXTURE tex, bool readOnly, int left, int top, int width, int height)
{
    Texture* t = Lookup(tex);
    if (!t) return nullptr;
    size_t offset = 0;
    if (width > 0 && height > 0) {
        if (left < 0 || top < 0 || left + width > t->width || top + height > t->height)
            return nullptr;
        offset = size_t(top) * size_t(t->width) + size_t(left);
    }
    t->locked = true;
    t->lockedForWriting = t->lockedForWriting || !readOnly;
    return t->pixels.data() + offset;
}

void Engine::Texture_Unlock(HTEXTURE tex)
{
    Texture* t = Lookup(tex);
    if (!t || !t->locked) return;
    if (t->lockedForWriting) t->dirty = true;
    t->locked = false;
    t->lockedForWriting = false;
}

SDL_Texture* Engine::Upload(Texture* t)
{
    if (!renderer_) return nullptr;
    if (!t->gpu) {
        t->gpu = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                   t->width, t->height);
        if (!t->gpu) {
            LogOnce(kLoggedUpload, (std::string("Can't create a renderer texture: ") + SDL_GetError()).c_str());
            return nullptr;
        }
        t->scale = SDL_ScaleModeNearest;
        SDL_SetTextureScaleMode(t->gpu, t->scale);
        t->dirty = true;
    }
    if (t->dirty) {
        SDL_UpdateTexture(t->gpu, nullptr, t->pixels.data(), t->width * 4);
        t->dirty = false;
    }
    return t->gpu;
}

SDL_Texture* Engine::WhiteTexture()
{
    constexpr int kSize = 64;
    if (!white_ && renderer_) {
        white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                   kSize, kSize);
        if (white_) {
            std::vector<Uint32> pixels(kSize * kSize, 0xFFFFFFFF);
            SDL_UpdateTexture(white_, nullptr, pixels.data(), kSize * 4);
        }
    }
    return white_;
}

void Engine::DropGpuTextures()
{
    if (white_) SDL_DestroyTexture(white_);
    white_ = nullptr;
    for (Texture* t : textures_) {
        if (t->gpu) SDL_DestroyTexture(t->gpu);
        t->gpu = nullptr;
        t->dirty = true;
    }
}

// ---------------------------------------------------------------- drawing

bool Engine::Gfx_BeginScene(HTARGET target)
{
    if (target) {
        LogOnce(kLoggedTarget, "Render targets are not supported; drawing to the screen");
        return false;
    }
    return renderer_ != nullptr;
}

void Engine::CaptureFrame()
{
    int w = 0, h = 0;
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return;
    capture_ = ReadPixels(0, 0, w, h);
    captureW_ = w;
    captureH_ = h;
    for (uint32_t& p : capture_) p |= 0xFF000000u;  // the screen is opaque
}

void Engine::Gfx_EndScene()
{
    if (!renderer_) return;
    // The back buffer is undefined after presenting: capture it before.
    if (captureFrame_) CaptureFrame();
    SDL_RenderPresent(renderer_);
}

void Engine::Gfx_Clear(DWORD color)
{
    if (!renderer_) return;
    SDL_Color c = ToSdlColor(color);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
}

void Engine::Gfx_RenderLine(float x1, float y1, float x2, float y2, DWORD color, float)
{
    if (!renderer_) return;
    SDL_Color c = ToSdlColor(color);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderDrawLineF(renderer_, x1, y1, x2, y2);
}

void Engine::Gfx_RenderQuad(const hgeQuad* quad)
{
    if (!quad) return;
    if (const auto& observer = QuadObserver()) observer(*quad);
    if (!renderer_) return;

    if (quad->blend & BLEND_COLORADD)
        LogOnce(kLoggedColorAdd, "BLEND_COLORADD is not supported; drawing with colour multiply");
    if (quad->blend & BLEND_ZWRITE)
        LogOnce(kLoggedZWrite, "BLEND_ZWRITE is not supported; drawing without depth");
    SDL_BlendMode blend =
        (quad->blend & BLEND_ALPHABLEND) ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD;

    Texture* t = Lookup(quad->tex);
    SDL_Texture* tex = t ? Upload(t) : nullptr;
    bool solid = !tex;
    if (solid) {
        // Untextured quads are drawn with a white texture. SDL's software
        // renderer turns a one-colour rectangle into a rectangle copy (exact,
        // where its triangle path stretches texels), but without a texture
        // it loses additive blending; and a clipped copy needs a source of
        // more than one texel.
        tex = WhiteTexture();
        if (tex) SDL_SetTextureBlendMode(tex, blend);
        SDL_SetRenderDrawBlendMode(renderer_, blend);
    } else {
        SDL_ScaleMode scale = textureFilter_ && !IsPixelExact(*quad, *t) ? SDL_ScaleModeLinear
                                                                          : SDL_ScaleModeNearest;
        if (scale != t->scale) {
            // The mode is read when queued draws run: finish those first.
            SDL_RenderFlush(renderer_);
            SDL_SetTextureScaleMode(tex, scale);
            t->scale = scale;
        }
        SDL_SetTextureBlendMode(tex, blend);
    }

    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = SDL_FPoint{quad->v[i].x, quad->v[i].y};
        v[i].color = ToSdlColor(quad->v[i].col);
        // Spread over the whole quad: corners that all sample one point make
        // a plain fill again.
        v[i].tex_coord = solid ? SDL_FPoint{float(i == 1 || i == 2), float(i >= 2)}
                               : SDL_FPoint{quad->v[i].tx, quad->v[i].ty};
    }
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex, v, 4, kIndices, 6);
}

void Engine::Gfx_SetClipping(int x, int y, int w, int h)
{
    if (!renderer_) return;
    if (w <= 0 || h <= 0) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    SDL_Rect r{x, y, w, h};
    SDL_RenderSetClipRect(renderer_, &r);
}

std::vector<uint32_t> Engine::ReadPixels(int x, int y, int w, int h)
{
    if (!renderer_) return {};
    if (w <= 0 || h <= 0) {
        x = y = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return {};
    }
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    SDL_Rect r{x, y, w, h};
    if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0)
        return {};
    return pixels;
}

}  // namespace engine
