// The floor: a bare SDL2 program that loads the same pictures and draws the
// same quads with the same renderer as the game, for the benchmark to
// compare the game with. Every picture is loaded as SDL_image gives it,
// OpenAL is opened, and every frame is drawn and presented.
//
//   floor QUADS PICTURES_DIR FRAMES FPS
//
// QUADS is a frame written by the game with TAVORINE_QUADS; FRAMES 0 runs
// until killed; FPS 0 draws frames back to back.
#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>
#include <SDL_image.h>
#include <dirent.h>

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
    Uint32 color = 0;
    float a[4] = {};
    SDL_Vertex v[4];
};

SDL_Color Color(Uint32 argb) { return {Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24)}; }

void LoadDir(SDL_Renderer* r, const std::string& root, const std::string& sub, std::map<std::string, SDL_Texture*>& out)
{
    DIR* d = opendir((root + "/" + sub).c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
            std::string rel = sub.empty() ? name : sub + "/" + name;
            if (SDL_Texture* t = IMG_LoadTexture(r, (root + "/" + rel).c_str())) out[rel] = t;
        } else if (name != "." && name != ".." && e->d_type == DT_DIR) {
            LoadDir(r, root, sub.empty() ? name : sub + "/" + name, out);
        }
    }
    closedir(d);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: floor QUADS PICTURES_DIR FRAMES FPS\n");
        return 2;
    }
    long frames = std::atol(argv[3]);
    int fps = std::atoi(argv[4]);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    IMG_Init(IMG_INIT_PNG);
    SDL_Window* w = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 800, 600, 0);
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
    if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!r) return 1;
    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
    if (context) alcMakeContextCurrent(context);

    std::map<std::string, SDL_Texture*> textures;
    LoadDir(r, argv[2], "", textures);

    std::vector<Command> list;
    std::ifstream in(argv[1]);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        Command c;
        s >> c.kind;
        if (c.kind == "clear") {
            s >> std::hex >> c.color;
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
                    SDL_Texture* t =
                        IMG_LoadTexture(r, name[0] == '/' ? name.c_str() : (std::string(argv[2]) + "/" + name).c_str());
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
            if (c.tex) SDL_SetTextureBlendMode(c.tex, (c.blend & 2) ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD);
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
        if (frame == 0) {
            std::printf("first frame\n");
            std::fflush(stdout);
        }
        if (fps > 0) {
            next += period;
            auto now = std::chrono::steady_clock::now();
            if (next + period < now) next = now;
            std::this_thread::sleep_until(next);
        }
    }
    for (auto& t : textures)
        if (t.second) SDL_DestroyTexture(t.second);
    if (context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    IMG_Quit();
    SDL_Quit();
    return 0;
}
