// Draws every picture of the game into <out>/image/ and lists them in
// <out>/pictures.txt.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tools/art/pictures.h"
#include "tools/art/text.h"

namespace {

// Builds the path up one level at a time, so "out/image" makes "out" and then "out/image". The
// results of mkdir are ignored because a level may well exist already; the stat at the end decides
// whether the whole path is a directory.
bool MakeDirs(const std::string& path)
{
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            // Partial is empty when the path starts with a slash, and there is nothing to make
            // then.
            if (!partial.empty()) mkdir(partial.c_str(), 0755);
        }
        if (i < path.size()) partial += path[i];
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    // This also creates OUTPUT_DIR itself, which pictures.txt needs.
    if (!MakeDirs(out + "/image")) {
        std::fprintf(stderr, "artgen: cannot create %s/image\n", out.c_str());
        return 1;
    }
    if (!art::InitFonts()) return 1;
    std::vector<art::Picture> pictures = art::DrawAllPictures();
    // A stream stays failed once it has failed, so the one check after the loops also catches a
    // list that could not be opened.
    std::ofstream list(out + "/pictures.txt", std::ios::trunc);
    for (const art::Picture& p : pictures) {
        std::string path = out + "/" + p.file;
        if (!p.image.savePng(path)) {
            std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
            return 1;
        }
        list << p.file << ' ' << p.image.width() << ' ' << p.image.height() << '\n';
    }
    // The desktop's icons, by the folders of the hicolor theme.
    for (int size : art::kDesktopIconSizes) {
        // A size of 48 would go to icons/48x48.
        const std::string folder = out + "/icons/" + std::to_string(size) + "x" + std::to_string(size);
        if (!MakeDirs(folder) || !art::AppIcon(size).savePng(folder + "/tavorine.png")) {
            std::fprintf(stderr, "artgen: cannot write %s/tavorine.png\n", folder.c_str());
            return 1;
        }
    }
    art::ShutdownFonts();
    if (!list.good()) {
        std::fprintf(stderr, "artgen: cannot write %s/pictures.txt\n", out.c_str());
        return 1;
    }
    return 0;
}
