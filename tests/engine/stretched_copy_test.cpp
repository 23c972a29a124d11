// On SDL's software renderer, a filtered picture drawn larger or smaller
// than its texels is stretched in scratch room the engine keeps: the same
// pixels as SDL's own way, which allocates two scratch surfaces a copy.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <thread>
#include <vector>

#include "engine/engine_fixture.h"

namespace {

// Counts SDL's allocations on this thread while it lives.
class SdlAllocations {
public:
    SdlAllocations()
    {
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        SDL_SetMemoryFunctions(&Malloc, &Calloc, &Realloc, free_);
        count_ = 0;
        thread_ = std::this_thread::get_id();
    }
    ~SdlAllocations() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
    int count() const { return count_; }

private:
    static void Count()
    {
        if (std::this_thread::get_id() == thread_) ++count_;
    }
    static void* SDLCALL Malloc(size_t n) { return Count(), malloc_(n); }
    static void* SDLCALL Calloc(size_t n, size_t size) { return Count(), calloc_(n, size); }
    static void* SDLCALL Realloc(void* p, size_t n) { return Count(), realloc_(p, n); }

    static inline SDL_malloc_func malloc_;
    static inline SDL_calloc_func calloc_;
    static inline SDL_realloc_func realloc_;
    static inline SDL_free_func free_;
    static inline std::atomic<int> count_;
    static inline std::thread::id thread_;
};

struct StretchCase {
    const char* name;
    int w, h;              // the picture; its texture is padded to powers of two
    float x1, y1, x2, y2;  // where it is drawn
    float u1, v1, u2, v2;  // the part of it drawn, in fractions of the padded texture
    DWORD color;           // the quad's
    int blend;
    SDL_Rect clip;       // w 0: none
    bool stretchedHere;  // false: left to SDL (clipped, or at the edge)
};

void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }

constexpr int kScreen = 64;
constexpr DWORD kBackground = 0xFF305070;

// Texels of every alpha, fully transparent and opaque ones among them.
DWORD Texel(int x, int y)
{
    const DWORD alpha = (x * 53 + y * 29) % 5 == 0 ? 0 : (x + y) % 3 == 0 ? 0xFF : DWORD(x * 37 + y * 71) & 0xFF;
    return alpha << 24 | DWORD(x * 40 + 10) % 256 << 16 | DWORD(y * 60 + 20) % 256 << 8 | DWORD(x * y * 13) % 256;
}

class StretchedCopy : public EngineTest, public ::testing::WithParamInterface<StretchCase> {
protected:
    int screenWidth() const override { return kScreen; }
    int screenHeight() const override { return kScreen; }

    SDL_Window* Window() { return reinterpret_cast<SDL_Window*>(hge->System_GetState(HGE_HWND)); }

    // The frame as SDL's software renderer draws the same quad on its own.
    std::vector<uint32_t> Reference(const StretchCase& c, const std::vector<DWORD>& texels, int texW, int texH)
    {
        SDL_Surface* screen =
            SDL_CreateRGBSurfaceWithFormat(0, kScreen, kScreen, 32, SDL_GetWindowPixelFormat(Window()));
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(screen);
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, texW, texH);
        SDL_UpdateTexture(t, nullptr, texels.data(), texW * 4);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(t, (c.blend & BLEND_ALPHABLEND) ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD);
        SDL_SetRenderDrawColor(r, 0x30, 0x50, 0x70, 0xFF);
        SDL_RenderClear(r);
        if (c.clip.w > 0) SDL_RenderSetClipRect(r, &c.clip);
        const SDL_Color color{Uint8(c.color >> 16), Uint8(c.color >> 8), Uint8(c.color), Uint8(c.color >> 24)};
        const SDL_Vertex v[4] = {{{c.x1, c.y1}, color, {c.u1, c.v1}},
                                 {{c.x2, c.y1}, color, {c.u2, c.v1}},
                                 {{c.x2, c.y2}, color, {c.u2, c.v2}},
                                 {{c.x1, c.y2}, color, {c.u1, c.v2}}};
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(r, t, v, 4, indices, 6);
        SDL_RenderFlush(r);
        std::vector<uint32_t> pixels(kScreen * kScreen);
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kScreen * 4);
        for (uint32_t& p : pixels) p |= 0xFF000000u;
        SDL_DestroyTexture(t);
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(screen);
        return pixels;
    }

    // One frame of the quad, `dx` to the right; SDL's allocations in drawing it.
    int Frame(const StretchCase& c, HTEXTURE tex, float dx)
    {
        hge->Gfx_BeginScene(0);
        hge->Gfx_Clear(kBackground);
        if (c.clip.w > 0) hge->Gfx_SetClipping(c.clip.x, c.clip.y, c.clip.w, c.clip.h);
        hgeQuad q = MakeQuad(c.x1 + dx, c.y1, c.x2 + dx, c.y2, c.color, tex, c.blend, c.u1, c.v1, c.u2, c.v2);
        hge->Gfx_RenderQuad(&q);
        if (c.clip.w > 0) hge->Gfx_SetClipping();
        SdlAllocations allocations;
        hge->Gfx_EndScene();  // drawn here
        return allocations.count();
    }
};

TEST_P(StretchedCopy, SamePixelsAsSdlsOwnStretch)
{
    const StretchCase& c = GetParam();
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(SDL_GetRenderer(Window()), &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE))
        GTEST_SKIP() << "not SDL's software renderer";
    HTEXTURE tex = hge->Texture_Create(c.w, c.h);
    const int texW = hge->Texture_GetWidth(tex), texH = hge->Texture_GetHeight(tex);
    DWORD* p = hge->Texture_Lock(tex, false);
    std::vector<DWORD> texels(size_t(texW) * size_t(texH));
    for (int y = 0; y < texH; ++y)
        for (int x = 0; x < texW; ++x) texels[size_t(y * texW + x)] = p[y * texW + x] = Texel(x, y);
    hge->Texture_Unlock(tex);

    // A first frame makes what a first drawing makes once (the texture, the
    // renderer's ways to blend it); the second, moved back, is counted.
    Frame(c, tex, 1);
    const int allocations = Frame(c, tex, 0);
    const std::vector<uint32_t> shown = hgetest::ReadPixels(0, 0, kScreen, kScreen);
    const std::vector<uint32_t> expected = Reference(c, texels, texW, texH);
    ASSERT_EQ(shown.size(), expected.size());
    int differing = 0;
    for (size_t i = 0; i < shown.size(); ++i) differing += (shown[i] | 0xFF000000u) != expected[i];
    EXPECT_EQ(differing, 0) << "pixels unlike SDL's own";
    if (c.stretchedHere)
        EXPECT_EQ(allocations, 0) << "stretched without scratch surfaces of SDL's";
    else
        EXPECT_GT(allocations, 0) << "left to SDL, which makes its scratch surfaces";
    hge->Texture_Free(tex);
}

constexpr SDL_Rect kNoClip{0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Table, StretchedCopy,
    ::testing::Values(
        StretchCase{"Grows", 8, 8, 10, 10, 30, 30, 0, 0, 1, 1, 0xFFFFFFFF, BLEND_DEFAULT, kNoClip, true},
        StretchCase{"ShrinksBetweenPixels", 16, 16, 5.5f, 7.25f, 13.75f, 15.5f, 0, 0, 1, 1, 0xFFFFFFFF, BLEND_DEFAULT,
                    kNoClip, true},
        StretchCase{"HalfAlpha", 8, 8, 3, 4, 40, 37, 0, 0, 1, 1, 0x80FFFFFF, BLEND_DEFAULT, kNoClip, true},
        StretchCase{"ColourModOfAPaddedPicture", 13, 7, 2, 2, 60, 30, 0, 0, 13.0f / 16, 7.0f / 8, 0xFFFF8040,
                    BLEND_DEFAULT, kNoClip, true},
        StretchCase{"BothModsAdditive", 8, 8, 1.5f, 1.5f, 50, 20, 0, 0, 1, 1, 0x40A0C0E0,
                    BLEND_ALPHAADD | BLEND_COLORMUL, kNoClip, true},
        StretchCase{"PartOfThePicture", 16, 16, 8, 8, 60, 60, 0.25f, 0.25f, 0.75f, 0.625f, 0xC0FFFFFF, BLEND_DEFAULT,
                    kNoClip, true},
        StretchCase{"InsideTheClipping", 8, 8, 12, 12, 40, 40, 0, 0, 1, 1, 0xFFFFFFFF, BLEND_DEFAULT,
                    SDL_Rect{10, 10, 40, 40}, true},
        StretchCase{"CutByTheClipping", 8, 8, 12, 12, 40, 40, 0, 0, 1, 1, 0xFFFFFFFF, BLEND_DEFAULT,
                    SDL_Rect{20, 16, 30, 30}, false},
        StretchCase{"CutByTheScreenEdge", 8, 8, -5, 10, 30, 40, 0, 0, 1, 1, 0xFFFFFFFF, BLEND_DEFAULT, kNoClip, false},
        StretchCase{"AtTheScreenEdge", 8, 8, 0, 0, 20, 20, 0, 0, 1, 1, 0xFFFFFFFF, BLEND_DEFAULT, kNoClip, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
