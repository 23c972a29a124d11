// Textures and drawing on SDL_Renderer.
#include <SDL_image.h>
#include <glob.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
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
    bool rectangle = Near(v[0].y, v[1].y) && Near(v[1].x, v[2].x) && Near(v[2].y, v[3].y) && Near(v[3].x, v[0].x);
    bool texRectangle = v[0].ty == v[1].ty && v[1].tx == v[2].tx && v[2].ty == v[3].ty && v[3].tx == v[0].tx;
    if (!rectangle || !texRectangle) return false;
    float screenW = std::fabs(v[1].x - v[0].x), screenH = std::fabs(v[3].y - v[0].y);
    float texelW = std::fabs(v[1].tx - v[0].tx) * float(t.width);
    float texelH = std::fabs(v[3].ty - v[0].ty) * float(t.height);
    return Near(screenW, texelW) && Near(screenH, texelH);
}

bool FullAlpha(const hgeQuad& q)
{
    for (const hgeVertex& v : q.v)
        if ((v.col >> 24) != 0xFF) return false;
    return true;
}

bool InsideImage(const hgeQuad& q, const Texture& t)
{
    float maxU = float(t.imageWidth) / float(t.width), maxV = float(t.imageHeight) / float(t.height);
    for (const hgeVertex& v : q.v)
        if (v.tx < 0 || v.ty < 0 || v.tx > maxU || v.ty > maxV) return false;
    return true;
}

// A quad more than four screens wide or high, or not finite: only a
// script's mistake makes one (a sprite 10^8 pixels wide), and SDL's software
// renderer would make a scratch surface its whole size before clipping it.
bool FarTooLarge(const hgeQuad& q, int width, int height)
{
    float left = q.v[0].x, right = left, top = q.v[0].y, bottom = top;
    for (const hgeVertex& v : q.v) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return true;
        left = std::min(left, v.x), right = std::max(right, v.x);
        top = std::min(top, v.y), bottom = std::max(bottom, v.y);
    }
    return right - left > 4.0f * float(width) || bottom - top > 4.0f * float(height);
}

// A texture coordinate, a fraction of `size`, as a fraction of `actual`
// texels: the one whose product with `actual` is exactly the texel the
// renderer would have found from `size` (or the nearest above), so that pictures sample the same
// texels at their own size as in the padded texture.
float Rescale(float u, int size, int actual)
{
    if (size == actual) return u;
    const float texel = u * float(size);
    float r = texel / float(actual);
    // Never below: the renderer truncates, and no fraction may give the
    // texel exactly (0.3f * 180 is a little above 54, the next one below).
    for (int i = 0; i < 8 && r * float(actual) < texel; ++i) r = std::nextafter(r, 2.0f);
    return r;
}

// The textured quads SDL's software renderer draws as a copy: a rectangle
// of one colour, corners in order from the top left (as hgeSprite makes
// them). SDL takes the first corner for the top left, the third for the
// bottom right.
bool IsPlainRectangle(const SDL_Vertex v[4])
{
    auto same = [](SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    const SDL_FPoint &p0 = v[0].position, &p1 = v[1].position, &p2 = v[2].position, &p3 = v[3].position;
    if (!(p0.x < p2.x && p0.y < p2.y && p1.x == p2.x && p1.y == p0.y && p3.x == p0.x && p3.y == p2.y)) return false;
    for (int i = 0; i < 4; ++i) {
        const SDL_FPoint uv = v[i].tex_coord;
        if (!same(v[i].color, v[0].color) || !(uv.x >= 0 && uv.y >= 0 && uv.x <= 1 && uv.y <= 1)) return false;
    }
    return true;
}

enum LogOnceFlag { kLoggedColorAdd = 1, kLoggedZWrite = 2, kLoggedUpload = 8, kLoggedFarTooLarge = 16 };

}  // namespace

void Engine::LogOnce(int flag, const char* message)
{
    if (logOnceFlags_ & flag) return;
    logOnceFlags_ |= flag;
    Log(message);
}

// A GPU is reachable through a DRM render node or NVIDIA's own device files.
// Without one, OpenGL could only be a software rasteriser, and merely
// opening it maps its driver (tens of megabytes) for the rest of the run.
static bool MayHaveGpu()
{
    glob_t found;
    bool any = glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    return any || access("/dev/nvidia0", F_OK) == 0 || access("/dev/nvidiactl", F_OK) == 0;
}

// SDL's software renderer, drawing each call as it comes: queued, its calls
// would keep a list that grows (allocating) whenever a frame draws more than
// any before it, for nothing, as the drawing itself is the same.
static SDL_Renderer* CreateSoftwareRenderer(SDL_Window* window)
{
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "0");
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_ResetHint(SDL_HINT_RENDER_BATCHING);
    return r;
}

// The renderer for the window: accelerated, but not where OpenGL is itself a
// software rasteriser (Mesa's llvmpipe or softpipe on a bare X server): SDL's
// own software renderer and window framebuffer cost a third of the CPU and
// far less memory there.
SDL_Renderer* CreateRenderer(SDL_Window* window)
{
    const bool chosen = std::getenv("SDL_RENDER_DRIVER") != nullptr;
    if (!chosen && !MayHaveGpu()) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return CreateSoftwareRenderer(window);
    }
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    SDL_RendererInfo info;
    if (r && !chosen && SDL_GetRendererInfo(r, &info) == 0 && std::strncmp(info.name, "opengl", 6) == 0) {
        using GetString = const unsigned char* (*)(unsigned);
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const char* name = getString ? reinterpret_cast<const char*>(getString(0x1F01)) : nullptr;  // GL_RENDERER
        if (name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
                     std::strstr(name, "Software Rasterizer"))) {
            SDL_DestroyRenderer(r);
            r = nullptr;
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
    }
    return r ? r : CreateSoftwareRenderer(window);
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
    ++textureEpoch_;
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
    if (picture->format->format == SDL_PIXELFORMAT_ABGR8888 && !SDL_MUSTLOCK(picture)) {
        // What PNG with alpha loads as: red and blue swapped in place, with
        // no second picture to allocate and clear.
        for (int y = 0; y < picture->h; ++y) {
            Uint32* row =
                reinterpret_cast<Uint32*>(static_cast<char*>(picture->pixels) + size_t(y) * size_t(picture->pitch));
            for (int x = 0; x < picture->w; ++x) {
                Uint32 p = row[x];
                row[x] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
            }
        }
        // Only its texels are ever read, never blitted: relabelling it is enough.
        if (SDL_PixelFormat* argbFormat = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888)) {
            SDL_FreeFormat(picture->format);
            picture->format = argbFormat;
            return picture;
        }
        SDL_FreeSurface(picture);
        problem = std::string("can't convert it: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Surface* argb = picture->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? picture
                            : SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb != picture) SDL_FreeSurface(picture);
    if (!argb) problem = std::string("can't convert it: ") + SDL_GetError();
    return argb;
}

// An ARGB surface of the picture, or null (logged when `what` names it).
SDL_Surface* Engine::Decode(const void* bytes, DWORD length, const char* what)
{
    std::string problem;
    SDL_Surface* argb = DecodePicture(bytes, length, problem);
    if (!argb && what) Log(std::string("Can't load texture ") + what + ": " + problem);
    return argb;
}

bool AllOpaque(SDL_Surface* argb)
{
    SDL_LockSurface(argb);
    DWORD alpha = 0xFF000000u;
    for (int y = 0; y < argb->h; ++y) {
        const DWORD* row =
            reinterpret_cast<const DWORD*>(static_cast<const char*>(argb->pixels) + size_t(y) * size_t(argb->pitch));
        for (int x = 0; x < argb->w; ++x) alpha &= row[x];
    }
    SDL_UnlockSurface(argb);
    return alpha == 0xFF000000u;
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
    bool report = size || reportedTextures_.count(filename) == 0;
    // A PNG file is only checked now and decoded when first drawn or locked:
    // start-up reads every picture of every screen, and most wait a while to
    // be shown. Its chunks are checked whole, so a damaged one is still
    // reported here.
    const PictureHeader header = ReadPictureHeader(bytes, length);
    if (!size && header.problem.empty() && header.format == PictureFormat::Png) {
        const std::string problem = CheckPngChunks(bytes, length);
        if (!problem.empty()) {
            Resource_Free(loaded);
            if (report) Log(std::string("Can't load texture ") + filename + ": " + problem);
            reportedTextures_.insert(filename);
            return 0;
        }
        auto t = std::make_unique<Texture>();
        t->imageWidth = int(header.width);
        t->imageHeight = int(header.height);
        t->width = RoundUpToPowerOfTwo(t->imageWidth);
        t->height = RoundUpToPowerOfTwo(t->imageHeight);
        t->name = filename;
        // The file as read, far smaller than the picture, until it is
        // decoded: a pack entry is not read and deciphered twice.
        t->file.reset(loaded);
        t->fileLength = length;
        return AddTexture(std::move(t));
    }
    SDL_Surface* argb = Decode(bytes, length, report ? (size ? "from memory" : filename) : nullptr);
    Resource_Free(loaded);
    if (!argb) {
        if (!size) reportedTextures_.insert(filename);
        return 0;
    }
    if (argb->w > 16384 || argb->h > 16384) {
        SDL_FreeSurface(argb);
        return 0;
    }
    auto t = std::make_unique<Texture>();
    t->imageWidth = argb->w;
    t->imageHeight = argb->h;
    t->width = RoundUpToPowerOfTwo(argb->w);
    t->height = RoundUpToPowerOfTwo(argb->h);
    // Decided once: a loaded picture changes only through a lock.
    t->opaque = AllOpaque(argb);
    t->opacityKnown = true;
    t->source = argb;
    t->fromMemory = size != 0;
    if (!size) t->name = filename;
    return AddTexture(std::move(t));
}

// Makes sure the picture's texels are at hand, in `pixels` or `source`.
bool Engine::HasTexels(Texture* t)
{
    if (!t->pixels.empty() || t->source) return true;
    if (t->name.empty() || t->undecodable) return false;
    // A picture that passed its checks but still cannot be decoded is
    // reported once and drawn as if it had never loaded.
    bool report = false;
    DecodedPicture ahead;
    if (t->decodingAhead && decodeAhead_.take(t, ahead)) {
        t->decodingAhead = false;
        t->file.reset();
        report = reportedTextures_.insert(t->name).second;
        if (!ahead.surface && report) Log("Can't load texture " + t->name + ": " + ahead.problem);
        t->source = ahead.surface;
        if (t->source) {
            t->opaque = ahead.opaque;
            t->opacityKnown = true;
        }
    } else {
        DWORD length = t->fileLength;
        void* bytes = t->file ? t->file.release() : Resource_Load(t->name.c_str(), &length);
        if (!bytes) return false;
        report = reportedTextures_.insert(t->name).second;
        t->source = Decode(bytes, length, report ? t->name.c_str() : nullptr);
        Resource_Free(bytes);
    }
    if (t->source && (t->source->w != t->imageWidth || t->source->h != t->imageHeight)) {
        SDL_FreeSurface(t->source);
        t->source = nullptr;
    }
    if (!t->source) {
        t->undecodable = true;
        return false;
    }
    if (report) reportedTextures_.erase(t->name);
    if (!t->opacityKnown) {
        t->opaque = AllOpaque(t->source);
        t->opacityKnown = true;
    }
    return true;
}

// A picture the screen being left drew goes from the renderer, texels and
// all; its file, read now and kept meanwhile, is decoded again when it is
// next drawn. A picture whose file cannot be read now stays as it is, and
// so do pictures with texels of their own (locked, made in memory).
void Engine::Texture_LetGo(HTEXTURE tex)
{
    Texture* t = Lookup(tex);
    if (t && t->decodingAhead) {
        // Never drawn: back to its file alone.
        decodeAhead_.forget(t);
        t->decodingAhead = false;
        return;
    }
    if (!t || !t->gpu || t->fromMemory || t->name.empty() || !t->pixels.empty() || t->source || t->file) return;
    DWORD length = 0;
    void* bytes = Resource_Load(t->name.c_str(), &length);
    if (!bytes) return;
    t->file.reset(bytes);
    t->fileLength = length;
    SDL_DestroyTexture(t->gpu);
    t->gpu = nullptr;
    t->dirty = true;
    ++textureEpoch_;
}

void Engine::Texture_Free(HTEXTURE tex)
{
    Texture* t = Lookup(tex);
    if (!t) return;
    if (t->decodingAhead) decodeAhead_.forget(t);
    if (t->gpu) SDL_DestroyTexture(t->gpu);
    textures_.erase(t);
    delete t;
    ++textureEpoch_;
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
    if (t->pixels.empty()) {
        if (!HasTexels(t)) return nullptr;
        // The first lock of a loaded picture: texels of the texture's size.
        t->pixels.assign(size_t(t->width) * size_t(t->height), 0);
        SDL_LockSurface(t->source);
        for (int y = 0; y < t->imageHeight; ++y)
            std::memcpy(&t->pixels[size_t(y) * size_t(t->width)],
                        static_cast<const char*>(t->source->pixels) + size_t(y) * size_t(t->source->pitch),
                        size_t(t->imageWidth) * 4);
        SDL_UnlockSurface(t->source);
        SDL_FreeSurface(t->source);
        t->source = nullptr;
    }
    size_t offset = 0;
    if (width > 0 && height > 0) {
        if (left < 0 || top < 0 || left + width > t->width || top + height > t->height) return nullptr;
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
    if (t->lockedForWriting) {
        t->dirty = true;
        t->opaque = false;
        ++textureEpoch_;
    }
    t->locked = false;
    t->lockedForWriting = false;
}

namespace {

// A texel of the picture with no alpha at all, if it has one.
bool FindClearTexel(const Texture& t, int& x, int& y)
{
    for (y = 0; y < t.imageHeight; ++y) {
        const DWORD* row = !t.pixels.empty() ? &t.pixels[size_t(y) * size_t(t.width)]
                           : t.source ? reinterpret_cast<const DWORD*>(static_cast<const char*>(t.source->pixels) +
                                                                       size_t(y) * size_t(t.source->pitch))
                                      : nullptr;
        if (!row) return false;
        for (x = 0; x < t.imageWidth; ++x)
            if ((row[x] >> 24) == 0) return true;
    }
    return false;
}

}  // namespace

void Engine::Texture_DecodeAhead(const HTEXTURE* textures, int count)
{
    // The decoder uses the image library that the window's start sets up.
    if (!initiated_ || !textures) return;
    // Only pictures still as their files: the rest have their texels.
    std::vector<Texture*> files;
    size_t total = 0;
    for (int i = 0; i < count; ++i) {
        Texture* t = Lookup(textures[i]);
        if (!t || !t->file || t->decodingAhead || t->source || t->gpu || !t->pixels.empty()) continue;
        files.push_back(t);
        total += t->fileLength;
    }
    // The thread takes the largest, up to half of them by size; the frame
    // drawing the rest decodes them meanwhile, and both are done about
    // together. Which are whose is fixed by their sizes alone.
    std::stable_sort(files.begin(), files.end(),
                     [](const Texture* a, const Texture* b) { return a->fileLength > b->fileLength; });
    std::vector<DecodeAhead::Job> jobs;
    size_t taken = 0;
    for (Texture* t : files) {
        if (!jobs.empty() && 2 * (taken + t->fileLength) > total) break;
        jobs.push_back({t, t->file.get(), t->fileLength});
        t->decodingAhead = true;
        taken += t->fileLength;
    }
    decodeAhead_.add(jobs);
}

void Engine::Texture_Prepare(HTEXTURE tex)
{
    Texture* t = Lookup(tex);
    if (!t) return;
    if (!renderer_) {
        HasTexels(t);
        return;
    }
    if (t->gpu && !t->dirty) return;  // on the renderer already
    if (!HasTexels(t)) return;
    int x = 0, y = 0;
    const bool clear = softwareRenderer_ && !t->opaque && FindClearTexel(*t, x, y);
    SDL_Texture* gpu = Upload(t);
    if (gpu && clear) PrepareBlending(gpu, x, y);
}

// SDL's software renderer makes its way of blending a picture onto the
// window (allocating) when the picture is first drawn, and again whenever it
// is drawn with another colour, alpha or blending. Made here for the way a
// picture is mostly drawn (blended, in its own colours) by drawing one of
// its texels that has no alpha at all, which leaves the window as it was.
void Engine::PrepareBlending(SDL_Texture* tex, int x, int y)
{
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    if (!softwareRenderer_ || sx != 1 || sy != 1) return;  // drawn scaled, a picture takes another way
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    const SDL_Rect from{x, y, 1, 1};
    const SDL_FRect to{0, 0, 1, 1};
    SDL_RenderCopyF(renderer_, tex, &from, &to);
}

SDL_Texture* Engine::Upload(Texture* t)
{
    if (!renderer_) return nullptr;
    if (!t->gpu) {
        if (!HasTexels(t)) return nullptr;
        // Locked texels are the texture's whole size; a picture never locked
        // goes up at its own size.
        bool padded = !t->pixels.empty() || plainDraw_;
        t->gpuWidth = padded ? t->width : t->imageWidth;
        t->gpuHeight = padded ? t->height : t->imageHeight;
        // An opaque picture in the window's own format is copied as it is,
        // not converted texel by texel. Its texels are laid out as in ARGB,
        // the alpha byte unused.
        t->gpuFormat = !padded && t->opaque && !t->keepAlpha && windowFormat_ == SDL_PIXELFORMAT_RGB888
                           ? SDL_PIXELFORMAT_RGB888
                           : SDL_PIXELFORMAT_ARGB8888;
        // The software renderer's pictures with alpha are read while drawn
        // stretched (DrawStretched): there they can be locked.
        const int access = softwareRenderer_ && t->gpuFormat == SDL_PIXELFORMAT_ARGB8888 ? SDL_TEXTUREACCESS_STREAMING
                                                                                         : SDL_TEXTUREACCESS_STATIC;
        t->gpu = SDL_CreateTexture(renderer_, t->gpuFormat, access, t->gpuWidth, t->gpuHeight);
        if (!t->gpu) {
            LogOnce(kLoggedUpload, (std::string("Can't create a renderer texture: ") + SDL_GetError()).c_str());
            return nullptr;
        }
        t->scale = SDL_ScaleModeNearest;
        SDL_SetTextureScaleMode(t->gpu, t->scale);
        t->dirty = true;
    }
    if (t->dirty) {
        if (!t->pixels.empty() &&
            (t->gpuWidth != t->width || t->gpuHeight != t->height || t->gpuFormat != SDL_PIXELFORMAT_ARGB8888)) {
            // Locked since it went up at its own size: up again, whole.
            SDL_DestroyTexture(t->gpu);
            t->gpu = nullptr;
            return Upload(t);
        }
        if (!HasTexels(t)) return nullptr;
        if (!t->pixels.empty()) {
            SDL_UpdateTexture(t->gpu, nullptr, t->pixels.data(), t->width * 4);
        } else {
            if (t->gpuWidth != t->imageWidth || t->gpuHeight != t->imageHeight) {
                // Plain drawing: the picture in the corner of a transparent texture.
                std::vector<DWORD> clear(size_t(t->gpuWidth) * size_t(t->gpuHeight), 0);
                SDL_UpdateTexture(t->gpu, nullptr, clear.data(), t->gpuWidth * 4);
            }
            SDL_Rect corner{0, 0, t->imageWidth, t->imageHeight};
            SDL_UpdateTexture(t->gpu, &corner, t->source->pixels, t->source->pitch);
            if (!t->fromMemory) {
                SDL_FreeSurface(t->source);
                t->source = nullptr;
            }
        }
        t->dirty = false;
    }
    return t->gpu;
}

SDL_Texture* Engine::WhiteTexture()
{
    constexpr int kSize = 64;
    if (!white_ && renderer_) {
        white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSize, kSize);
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
    if (stretchedTexture_) SDL_DestroyTexture(stretchedTexture_);
    stretchedTexture_ = nullptr;
    SDL_FreeSurface(stretched_);
    stretched_ = nullptr;
    SDL_FreeSurface(stretchSource_);
    stretchSource_ = nullptr;
    for (Texture* t : textures_) {
        if (t->gpu) SDL_DestroyTexture(t->gpu);
        t->gpu = nullptr;
        t->dirty = true;
    }
    redrawNeeded_ = true;
    if (watchingEvents_) SDL_DelEventWatch(&Engine::WatchEvents, this);
    watchingEvents_ = false;
}

// ---------------------------------------------------------------- drawing

void Engine::CaptureFrame()
{
    int w = 0, h = 0;
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return;
    capture_ = ReadPixels(0, 0, w, h);
    captureW_ = w;
    captureH_ = h;
    for (uint32_t& p : capture_) p |= 0xFF000000u;  // the screen is opaque
}

void Engine::Present()
{
    if (!renderer_) return;
    // The back buffer is undefined after presenting: capture it before.
    if (captureFrame_) CaptureFrame();
    SDL_RenderPresent(renderer_);
}

// Whether the scaled picture leaves bars of the window around it.
bool Engine::HasBars() const
{
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    SDL_Rect viewport;
    SDL_RenderGetViewport(renderer_, &viewport);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    return std::lround(viewport.w * sx) < outW || std::lround(viewport.h * sy) < outH;
}

// The whole window: the bars around a scaled picture in black, the picture
// in the colour asked for.
void Engine::DrawClear(DWORD color)
{
    if (!renderer_) return;
    SDL_Color c = ToSdlColor(color);
    if (!HasBars()) {
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderClear(renderer_);
        return;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect clip;
    bool clipped = SDL_RenderIsClipEnabled(renderer_);
    if (clipped) SDL_RenderGetClipRect(renderer_, &clip);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(renderer_, nullptr);  // the viewport: the picture
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (clipped) SDL_RenderSetClipRect(renderer_, &clip);
}

void Engine::DrawLine(float x1, float y1, float x2, float y2, DWORD color)
{
    if (!renderer_) return;
    SDL_Color c = ToSdlColor(color);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderDrawLineF(renderer_, x1, y1, x2, y2);
}

void Engine::DrawQuad(const hgeQuad* quad)
{
    if (!renderer_) return;

    if (quad->blend & BLEND_COLORADD)
        LogOnce(kLoggedColorAdd, "BLEND_COLORADD is not supported; drawing with colour multiply");
    if (quad->blend & BLEND_ZWRITE) LogOnce(kLoggedZWrite, "BLEND_ZWRITE is not supported; drawing without depth");
    if (FarTooLarge(*quad, width_, height_)) {
        LogOnce(kLoggedFarTooLarge, "a quad more than four screens across is not drawn");
        return;
    }
    SDL_BlendMode blend = (quad->blend & BLEND_ALPHABLEND) ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD;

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
        bool exact = integralScale_ && IsPixelExact(*quad, *t);
        SDL_ScaleMode scale = textureFilter_ && !exact ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
        if (scale != t->scale) {
            // The mode is read when queued draws run: finish those first.
            SDL_RenderFlush(renderer_);
            SDL_SetTextureScaleMode(tex, scale);
            t->scale = scale;
        }
        // An opaque picture shown at full alpha and sampled inside itself
        // blends to exactly its own texels, filtered or not: copying them is
        // the same and much cheaper.
        if (blend == SDL_BLENDMODE_BLEND && t->opaque && !plainDraw_ && FullAlpha(*quad) && InsideImage(*quad, *t))
            blend = SDL_BLENDMODE_NONE;
        if (blend != SDL_BLENDMODE_NONE && t->gpuFormat != SDL_PIXELFORMAT_ARGB8888) {
            // Blended below full alpha, a texture without alpha rounds
            // differently: this picture goes up with its alpha from now on.
            t->keepAlpha = true;
            SDL_DestroyTexture(t->gpu);
            t->gpu = nullptr;
            tex = Upload(t);
            if (!tex) return;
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
                               : SDL_FPoint{Rescale(quad->v[i].tx, t->width, t->gpuWidth),
                                            Rescale(quad->v[i].ty, t->height, t->gpuHeight)};
    }
    if (!solid && softwareRenderer_ && !plainDraw_ && t->scale == SDL_ScaleModeLinear && DrawStretched(tex, v)) return;
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex, v, 4, kIndices, 6);
}

// Scratch room for stretched copies of at least w x h pixels; grown in
// steps, so that it is made again only rarely.
bool Engine::StretchRoom(int w, int h)
{
    if (!stretchSource_) {
        static Uint32 none = 0;
        stretchSource_ = SDL_CreateRGBSurfaceWithFormatFrom(&none, 1, 1, 32, 4, SDL_PIXELFORMAT_ARGB8888);
        if (!stretchSource_) return false;
        stretchSource_->pixels = nullptr;
    }
    if (stretched_ && stretchedTexture_ && stretched_->w >= w && stretched_->h >= h) return true;
    constexpr int kStep = 64;
    if (stretched_) {
        w = std::max(w, stretched_->w);
        h = std::max(h, stretched_->h);
    }
    w = (w + kStep - 1) / kStep * kStep;
    h = (h + kStep - 1) / kStep * kStep;
    if (stretchedTexture_) SDL_DestroyTexture(stretchedTexture_);
    SDL_FreeSurface(stretched_);
    stretched_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    stretchedTexture_ =
        stretched_ ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h) : nullptr;
    if (!stretchedTexture_) return false;
    const Uint32 clear = 0;
    const SDL_Rect corner{0, 0, 1, 1};
    SDL_UpdateTexture(stretchedTexture_, &corner, &clear, 4);
    PrepareBlending(stretchedTexture_, 0, 0);
    return true;
}

// SDL's software renderer draws a filtered, stretched copy through scratch
// surfaces it makes and frees for each one: it stretches the picture into
// one with SDL_SoftStretchLinear, then blends that unscaled, with the
// quad's colour. Where nothing is clipped (SDL clips such a copy on the
// source side, rounding) the same steps in scratch room kept here give the
// same pixels without allocating. Anything else is left to SDL.
bool Engine::DrawStretched(SDL_Texture* tex, const SDL_Vertex v[4])
{
    if (!IsPlainRectangle(v)) return false;
    Uint32 format = 0;
    int texW = 0, texH = 0;
    if (SDL_QueryTexture(tex, &format, nullptr, &texW, &texH) != 0 || format != SDL_PIXELFORMAT_ARGB8888) return false;
    // The source rectangle as SDL finds it, in the same float arithmetic.
    const SDL_FPoint uv0 = v[0].tex_coord, uv2 = v[2].tex_coord;
    SDL_Rect from;
    from.x = int(uv0.x * float(texW));
    from.y = int(uv0.y * float(texH));
    from.w = int(uv2.x * float(texW) - float(from.x));
    from.h = int(uv2.y * float(texH) - float(from.y));
    if (from.w <= 0 || from.h <= 0 || from.x + from.w > texW || from.y + from.h > texH) return false;
    const SDL_FRect to{v[0].position.x, v[0].position.y, v[2].position.x - v[0].position.x,
                       v[2].position.y - v[0].position.y};
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    if (sx < 1 || sy < 1) return false;
    const int w = int(to.w * sx), h = int(to.h * sy);  // the window's pixels it covers, as SDL rounds them
    if (w <= 0 || h <= 0 || (w == from.w && h == from.h)) return false;
    // Inside the viewport and the clipping with a pixel to spare, whatever
    // the rounding of either.
    SDL_Rect viewport;
    SDL_RenderGetViewport(renderer_, &viewport);
    SDL_Rect bounds{0, 0, viewport.w, viewport.h};
    if (SDL_RenderIsClipEnabled(renderer_)) {
        SDL_Rect clip;
        SDL_RenderGetClipRect(renderer_, &clip);
        if (!SDL_IntersectRect(&bounds, &clip, &bounds)) return false;
    }
    if (to.x < float(bounds.x + 1) || to.y < float(bounds.y + 1) || to.x + to.w > float(bounds.x + bounds.w - 1) ||
        to.y + to.h > float(bounds.y + bounds.h - 1))
        return false;
    if (!StretchRoom(w, h)) return false;

    // As SDL leaves the picture's texture: it carries the quad's colour.
    const SDL_Color color = v[0].color;
    SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(tex, color.a);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) return false;
    // The texture's texels seen through a surface SDL can stretch from.
    stretchSource_->pixels = pixels;
    stretchSource_->w = texW;
    stretchSource_->h = texH;
    stretchSource_->pitch = pitch;
    SDL_Rect into{0, 0, w, h};
    const bool stretched = SDL_SoftStretchLinear(stretchSource_, &from, stretched_, &into) == 0;
    stretchSource_->pixels = nullptr;
    SDL_UnlockTexture(tex);
    if (!stretched || SDL_UpdateTexture(stretchedTexture_, &into, stretched_->pixels, stretched_->pitch) != 0)
        return false;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(tex, &blend);
    SDL_SetTextureBlendMode(stretchedTexture_, blend);
    SDL_SetTextureColorMod(stretchedTexture_, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(stretchedTexture_, color.a);
    SDL_RenderCopyF(renderer_, stretchedTexture_, &into, &to);
    return true;
}

void Engine::DrawClipping(int x, int y, int w, int h)
{
    if (!renderer_) return;
    clipActive_ = w > 0 && h > 0;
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
    if (inScene_) Replay();  // read in the middle of a frame: what it drew so far
    // The window's own pixels, bars included: SDL reads only inside the
    // scaled picture's viewport, so the scaling steps aside meanwhile.
    int logicalW = 0, logicalH = 0;
    SDL_RenderGetLogicalSize(renderer_, &logicalW, &logicalH);
    if (logicalW > 0) SDL_RenderSetLogicalSize(renderer_, 0, 0);
    std::vector<uint32_t> pixels;
    if (w <= 0 || h <= 0) {
        x = y = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) w = h = 0;
    }
    if (w > 0 && h > 0) {
        pixels.resize(size_t(w) * size_t(h));
        SDL_Rect r{x, y, w, h};
        if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0) pixels.clear();
    }
    if (logicalW > 0) SDL_RenderSetLogicalSize(renderer_, logicalW, logicalH);
    return pixels;
}

}  // namespace engine
