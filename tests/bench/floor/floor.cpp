// The floor: a bare SDL2 program that draws the same quads with the same
// software renderer as the game, for the benchmark to compare the game with.
// It loads only the pictures it draws, as SDL_image gives them, opens no
// audio device, and draws and presents every frame.
//
//   floor QUADS PICTURES_DIR FRAMES FPS [tuned] [fullscreen] [ready=FILE]
//
// QUADS is a frame written by the game with TAVORINE_QUADS; FRAMES 0 runs
// until killed; FPS 0 draws frames back to back. `tuned` stands for the best
// a full redraw can do: opaque pictures as textures in the window's pixel
// format, no clear. `fullscreen` fills the desktop with the 800x600 picture
// scaled to fit, as the game does. `ready=FILE` creates FILE once the first
// frame is presented.
#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Command {
    std::string kind;
    SDL_Texture* tex = nullptr;
    int blend = 0;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    Uint32 color = 0;
    float a[4] = {};
    SDL_Vertex v[4];
};

SDL_Color Color(Uint32 argb) { return {Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24)}; }

SDL_Texture* Load(SDL_Renderer* r, SDL_Window* w, const std::string& path, bool tuned)
{
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return nullptr;
    if (tuned) {
        bool opaque = !s->format->Amask;
        if (!opaque) {
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            opaque = argb != nullptr;
            for (int y = 0; argb && y < argb->h; ++y)
                for (int x = 0; x < argb->w; ++x)
                    opaque = opaque && (static_cast<Uint32*>(argb->pixels)[y * argb->pitch / 4 + x] >> 24) == 0xFF;
            SDL_FreeSurface(argb);
        }
        if (opaque) {
            SDL_Surface* same = SDL_ConvertSurfaceFormat(s, SDL_GetWindowPixelFormat(w), 0);
            if (same) {
                SDL_FreeSurface(s);
                s = same;
            }
        }
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_FreeSurface(s);
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: floor QUADS PICTURES_DIR FRAMES FPS [tuned] [fullscreen] [ready=FILE]\n");
        return 2;
    }
    long frames = std::atol(argv[3]);
    int fps = std::atoi(argv[4]);
    bool tuned = false, fullscreen = false;
    std::string ready;
    for (int i = 5; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "tuned")
            tuned = true;
        else if (a == "fullscreen")
            fullscreen = true;
        else if (a.rfind("ready=", 0) == 0)
            ready = a.substr(6);
    }
    // The software renderer straight onto the window's own framebuffer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Scaled pictures filtered, as the game filters them.
    if (fullscreen) SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    IMG_Init(IMG_INIT_PNG);
    SDL_Window* w = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 800, 600,
                                     fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!r) return 1;
    SDL_RenderSetLogicalSize(r, 800, 600);

    std::map<std::string, SDL_Texture*> textures;

    std::vector<Command> list;
    std::ifstream in(argv[1]);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        Command c;
        s >> c.kind;
        if (c.kind == "clear") {
            s >> std::hex >> c.color;
            if (tuned) continue;
        } else if (c.kind == "clip") {
            s >> c.a[0] >> c.a[1] >> c.a[2] >> c.a[3];
        } else if (c.kind == "line") {
            s >> c.a[0] >> c.a[1] >> c.a[2] >> c.a[3] >> std::hex >> c.color;
        } else if (c.kind == "quad") {
            std::string name;
            s >> c.blend >> name;
            if (name != "-") {
                auto found = textures.find(name);
                if (found == textures.end()) {
                    SDL_Texture* t = Load(r, w, name[0] == '/' ? name : std::string(argv[2]) + "/" + name, tuned);
                    found = textures.emplace(name, t).first;
                }
                c.tex = found->second;
            }
            int tw = 1, th = 1;
            if (c.tex) SDL_QueryTexture(c.tex, nullptr, nullptr, &tw, &th);
            for (SDL_Vertex& v : c.v) {
                Uint32 col;
                s >> v.position.x >> v.position.y >> std::hex >> col >> std::dec >> v.tex_coord.x >> v.tex_coord.y;
                v.color = Color(col);
                v.tex_coord.x /= float(tw);
                v.tex_coord.y /= float(th);
            }
            c.mode = (c.blend & 2) ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD;
            // Tuned: an opaque picture at full alpha is copied.
            Uint32 format = 0;
            bool full = true;
            for (const SDL_Vertex& v : c.v) full = full && v.color.a == 255;
            if (tuned && c.tex && full && c.mode == SDL_BLENDMODE_BLEND &&
                SDL_QueryTexture(c.tex, &format, nullptr, nullptr, nullptr) == 0 && !SDL_ISPIXELFORMAT_ALPHA(format))
                c.mode = SDL_BLENDMODE_NONE;
        } else {
            continue;
        }
        list.push_back(c);
    }

    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    auto period = std::chrono::nanoseconds(fps > 0 ? 1000000000 / fps : 0);
    auto next = std::chrono::steady_clock::now();
    for (long frame = 0; frames == 0 || frame < frames; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) frames = frame;
        for (const Command& c : list) {
            if (c.kind == "clear") {
                SDL_Color k = Color(c.color);
                SDL_SetRenderDrawColor(r, k.r, k.g, k.b, k.a);
                SDL_RenderClear(r);
            } else if (c.kind == "clip") {
                SDL_Rect rect{int(c.a[0]), int(c.a[1]), int(c.a[2]), int(c.a[3])};
                SDL_RenderSetClipRect(r, rect.w > 0 && rect.h > 0 ? &rect : nullptr);
            } else if (c.kind == "line") {
                SDL_Color k = Color(c.color);
                SDL_SetRenderDrawColor(r, k.r, k.g, k.b, k.a);
                SDL_RenderDrawLineF(r, c.a[0], c.a[1], c.a[2], c.a[3]);
            } else if (c.tex) {
                SDL_SetTextureBlendMode(c.tex, c.mode);
                SDL_RenderGeometry(r, c.tex, c.v, 4, kIndices, 6);
            } else {
                SDL_Color k = c.v[0].color;
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(r, k.r, k.g, k.b, k.a);
                SDL_FRect rect{c.v[0].position.x, c.v[0].position.y, c.v[2].position.x - c.v[0].position.x,
                               c.v[2].position.y - c.v[0].position.y};
                SDL_RenderFillRectF(r, &rect);
            }
        }
        SDL_RenderPresent(r);
        if (frame == 0 && !ready.empty()) std::fclose(std::fopen(ready.c_str(), "w"));
        if (fps > 0) {
            next += period;
            auto now = std::chrono::steady_clock::now();
            if (next + period < now) next = now;
            std::this_thread::sleep_until(next);
        }
    }
    for (auto& t : textures)
        if (t.second) SDL_DestroyTexture(t.second);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    IMG_Quit();
    SDL_Quit();
    return 0;
}
