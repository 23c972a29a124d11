// Build steps after the pictures are drawn:
//   password FILE                       make the pack password once per build tree
//   conf IN PASSWORD_FILE OUT           the settings file with the password added
//   pack OUT PASSWORD_FILE ROOT PAK... [-- EXTRA...]
//                                       image.dat: every picture the scripts name
//   sheet OUT ROOT PAK... [-- EXTRA...] the contact sheet of every picture and frame
// EXTRA names a picture outside the scripts, "image/x.png" or, for a strip,
// "image/x.png@WxHxFRAMES".
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/art/pak_reader.h"
#include "tools/art/raster.h"
#include "tools/art/text.h"

namespace {

// ReadPassword refuses any other length, so changing this makes CmdPassword replace the passwords
// of existing build trees.
constexpr size_t kPasswordLength = 14;

bool ValidPassword(const std::string& p)
{
    if (p.size() != kPasswordLength) return false;
    // The cast matters: isalnum is undefined for negative values, which a plain char above 127 may
    // have.
    for (char c : p)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Reads in binary so that picture bytes arrive unchanged. An empty file counts as success with an
// empty result; if the file cannot be opened, out keeps its old value.
bool ReadFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Strips only line ends, so a trailing space makes the password invalid. The result is assigned
// only after the check, and a caller's string stays as it was on failure.
bool ReadPassword(const std::string& path, std::string& password)
{
    std::string text;
    if (!ReadFile(path, text)) return false;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!ValidPassword(text)) return false;
    password = text;
    return true;
}

// Keeps an existing password so rebuilding the pack does not invalidate a
// settings file that was copied elsewhere; makes a new one otherwise.
int CmdPassword(const std::string& path)
{
    std::string existing;
    if (ReadPassword(path, existing)) return 0;
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Leaves out the closing zero of the literal, which gives 62 characters.
    const unsigned n = sizeof(alphabet) - 1;
    std::random_device rd;
    std::string p;
    while (p.size() < kPasswordLength) {
        // With 32-bit values the limit is 69273666 * 62 = 4294967292, so only the top four values
        // are drawn again.
        unsigned v = rd();
        // Reject the top of the range so every character is equally likely.
        if (v >= (0xFFFFFFFFu / n) * n) continue;
        p += alphabet[v % n];
    }
    // The password is written beside its final place and renamed, so a failed write never leaves a
    // half-written file under the real name. The inner block closes the stream, and with it
    // flushes the text, before the rename.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << p << '\n';
        if (!out.good()) {
            std::fprintf(stderr, "pack: cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    chmod(tmp.c_str(), 0600);
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "pack: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

// Copies the settings template, leaves out its password lines and appends the password that
// CmdPack also reads from the same kind of file.
int CmdConf(const std::string& in, const std::string& passwordFile, const std::string& out)
{
    std::string text, password;
    if (!ReadFile(in, text)) {
        std::fprintf(stderr, "pack: cannot read %s\n", in.c_str());
        return 1;
    }
    if (!ReadPassword(passwordFile, password)) {
        std::fprintf(stderr, "pack: no valid password in %s\n", passwordFile.c_str());
        return 1;
    }
    // Any password line in the template gives way to the build's own.
    std::istringstream lines(text);
    std::string line, body;
    while (std::getline(lines, line)) {
        std::string t = line;
        // The trimmed copy serves only the test; the line itself is kept with its indentation. On
        // a blank line the search finds nothing and the copy becomes empty.
        t.erase(0, t.find_first_not_of(" \t"));
        // This tests for a prefix, so every key that begins with pack_password is dropped, while a
        // line commented out with # stays.
        if (t.rfind("pack_password", 0) == 0) continue;
        // Every line kept gets a line end, even a last one that had none, so the appended text
        // starts on its own line.
        body += line + "\n";
    }
    body += "\n# Password of image.dat, written by the build that made the pack.\n";
    body += "pack_password = " + password + "\n";
    std::string tmp = out + ".tmp";
    {
        std::ofstream o(tmp, std::ios::trunc);
        o << body;
        if (!o.good()) {
            std::fprintf(stderr, "pack: cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    // Everyone who may play reads it: the password opens the pack for the
    // game, it hides nothing from a player who has the pack.
    chmod(tmp.c_str(), 0644);
    return std::rename(tmp.c_str(), out.c_str()) == 0 ? 0 : 1;
}

struct Extra {
    std::string file;
    int fw = 0, fh = 0, frames = 0;  // 0: the whole picture
};

// "image/x.png@45x44x8" gives a strip of eight frames of 45 x 44. Without an @ the whole argument
// is the file name and the sizes stay 0. A size without a frame count also leaves frames at 0,
// which CmdSheet takes as the whole picture.
Extra ParseExtra(const std::string& arg)
{
    Extra e;
    size_t at = arg.find('@');
    e.file = arg.substr(0, at);
    if (at != std::string::npos) std::sscanf(arg.c_str() + at + 1, "%dx%dx%d", &e.fw, &e.fh, &e.frames);
    return e;
}

// Stops at the first script that cannot be read, and the callers give up with it. The order of the
// paths is kept, and the contact sheet shows its sections in that order.
bool LoadScripts(const std::vector<std::string>& paths, std::vector<art::PakScript>& scripts)
{
    for (const std::string& p : paths) {
        art::PakScript s;
        std::string error;
        if (!art::ReadPak(p, s, error)) {
            std::fprintf(stderr, "pack: %s\n", error.c_str());
            return false;
        }
        scripts.push_back(std::move(s));
    }
    return true;
}

// Arguments before the first "--" are scripts and those after it are extras. A further "--" is
// skipped.
void SplitArgs(int argc, char** argv, int first, std::vector<std::string>& paks, std::vector<Extra>& extras)
{
    bool extra = false;
    for (int i = first; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") {
            extra = true;
            continue;
        }
        if (extra)
            extras.push_back(ParseExtra(a));
        else
            paks.push_back(a);
    }
}

constexpr zip_uint16_t kEncryption = ZIP_EM_TRAD_PKWARE;

// Gathers the names, reads every picture, and only then creates the archive under a temporary
// name. The finished archive is opened again and checked before the rename, so any failure on the
// way leaves an existing pack as it was.
int CmdPack(const std::string& out, const std::string& passwordFile, const std::string& root,
            const std::vector<std::string>& pakPaths, const std::vector<Extra>& extras)
{
    std::string password;
    if (!ReadPassword(passwordFile, password)) {
        std::fprintf(stderr, "pack: no valid password in %s\n", passwordFile.c_str());
        return 1;
    }
    // The zip's traditional encryption: AES would run a key derivation for
    // every entry the game opens (about 1 ms and 16,000 allocations each,
    // most of the start-up), and the password lies beside the pack anyway.
    if (!zip_encryption_method_supported(kEncryption, 1)) {
        std::fprintf(stderr, "pack: this libzip cannot write encrypted entries\n");
        return 1;
    }
    std::vector<art::PakScript> scripts;
    if (!LoadScripts(pakPaths, scripts)) return 1;
    // The set drops pictures named more than once and fixes a sorted order. The contents below are
    // stored in that same order, and the loop that adds entries and the final check both count on
    // it.
    std::set<std::string> names;
    for (const art::PakScript& s : scripts)
        for (const std::string& t : s.textures) names.insert(t);
    for (const Extra& e : extras) names.insert(e.file);

    // The zip sources point into these strings without copying them, and libzip reads them only in
    // zip_close. The vector must stay alive and unchanged until then.
    std::vector<std::string> contents;
    contents.reserve(names.size());
    for (const std::string& n : names) {
        std::string data;
        if (!ReadFile(root + "/" + n, data)) {
            std::fprintf(stderr, "pack: %s is named by a script but was not drawn\n", n.c_str());
            return 1;
        }
        contents.push_back(std::move(data));
    }

    std::string tmp = out + ".tmp";
    // Clears away what an earlier failed run may have left.
    std::remove(tmp.c_str());
    int err = 0;
    zip_t* za = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) {
        std::fprintf(stderr, "pack: cannot create %s (libzip error %d)\n", tmp.c_str(), err);
        return 1;
    }
    size_t i = 0;
    for (const std::string& n : names) {
        const std::string& data = contents[i++];
        // The last argument, 0, leaves the memory with us: libzip must not free what a std::string
        // owns.
        zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
        zip_int64_t idx = src ? zip_file_add(za, n.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0) {
            // A successful add hands the source over to the archive. After a failed one it is
            // still ours and has to be freed here.
            if (src) zip_source_free(src);
            std::fprintf(stderr, "pack: cannot add %s: %s\n", n.c_str(), zip_strerror(za));
            zip_discard(za);
            return 1;
        }
        // PNG data is compressed already.
        zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_STORE, 0);
        if (zip_file_set_encryption(za, zip_uint64_t(idx), kEncryption, password.c_str()) != 0) {
            std::fprintf(stderr, "pack: cannot encrypt %s: %s\n", n.c_str(), zip_strerror(za));
            zip_discard(za);
            return 1;
        }
        // No fixed date: this libzip takes the traditional encryption's check
        // byte from the entry's own date, and a changed date fails it.
    }
    // This is where the entries are really read, encrypted and written. A failed close leaves the
    // archive open, so the error text is fetched first and the archive discarded after.
    if (zip_close(za) != 0) {
        std::fprintf(stderr, "pack: cannot write %s: %s\n", tmp.c_str(), zip_strerror(za));
        zip_discard(za);
        return 1;
    }

    // Read one entry back with the password before the pack replaces the old one.
    za = zip_open(tmp.c_str(), ZIP_RDONLY, &err);
    bool verified = false;
    // With no names there is nothing to check, so verified stays false and an empty pack is
    // reported as an error.
    if (za && !names.empty()) {
        // The first name in the set belongs to contents[0].
        const std::string& first = *names.begin();
        zip_file_t* f = zip_fopen_encrypted(za, first.c_str(), 0, password.c_str());
        if (f) {
            std::string back(contents[0].size(), '\0');
            zip_int64_t got = zip_fread(f, back.data(), back.size());
            // Both the length and the bytes must match; a wrong password could still open an entry
            // and yield garbage.
            verified = got == zip_int64_t(back.size()) && back == contents[0];
            zip_fclose(f);
        }
        zip_close(za);
    }
    if (!verified) {
        std::fprintf(stderr, "pack: %s does not read back with its password\n", tmp.c_str());
        return 1;
    }
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "pack: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("pack: %zu pictures in %s\n", names.size(), out.c_str());
    return 0;
}

// ------------------------------------------------------------ contact sheet

struct Tile {
    std::string label;
    std::vector<art::Image> frames;
    // Set to 0.5 for pictures more than 400 pixels wide, so that they take less of the sheet.
    float scale = 1;
};

// Works in three steps: load every picture into sections of tiles, place the tiles, then paint.
// Placing comes first because the height of the sheet is known only once the last row is laid out.
int CmdSheet(const std::string& out, const std::string& root, const std::vector<std::string>& pakPaths,
             const std::vector<Extra>& extras)
{
    using namespace art;
    if (!InitFonts()) return 1;
    std::vector<PakScript> scripts;
    if (!LoadScripts(pakPaths, scripts)) return 1;

    struct Section {
        std::string title;
        std::vector<Tile> tiles;
    };
    std::vector<Section> sections;
    auto load = [&](const std::string& file, Image& img) {
        img = Image::LoadPng(root + "/" + file);
        // A width of 0 is taken as the sign that the picture could not be loaded.
        if (img.width() == 0) {
            std::fprintf(stderr, "pack: cannot read %s/%s\n", root.c_str(), file.c_str());
            return false;
        }
        return true;
    };
    for (const PakScript& s : scripts) {
        Section sec;
        // If the path has no slash, the search result plus one wraps round to 0 and the whole path
        // is used.
        std::string title = s.path.substr(s.path.find_last_of('/') + 1);
        sec.title = "res/" + title;
        for (const PakAnimation& a : s.animations) {
            Image img;
            if (!load(a.texture, img)) return 1;
            Tile t;
            char info[200];
            if (a.frames > 1)
                std::snprintf(info, sizeof info, "%s  %d frames %gx%g  %g fps%s", a.name.c_str(), a.frames, a.w, a.h,
                              a.fps, (a.mode & 4) ? " loop" : " once");
            else
                std::snprintf(info, sizeof info, "%s  %gx%g", a.name.c_str(), a.w, a.h);
            t.label = info;
            // Each frame is cut out at the place FramePosition gives for the sheet's width, so the
            // tile shows the frames the script describes.
            for (int n = 0; n < a.frames; ++n) {
                int x, y;
                FramePosition(a, img.width(), n, x, y);
                t.frames.push_back(img.crop(x, y, int(a.w), int(a.h)));
            }
            if (a.w > 400) t.scale = 0.5f;
            sec.tiles.push_back(std::move(t));
        }
        sections.push_back(std::move(sec));
    }
    Section other;
    other.title = "pictures outside the scripts";
    for (const Extra& e : extras) {
        Image img;
        if (!load(e.file, img)) return 1;
        Tile t;
        t.label = e.file;
        if (e.frames > 0) {
            // The frames of an extra strip lie side by side in one row from the left edge.
            for (int n = 0; n < e.frames; ++n) t.frames.push_back(img.crop(n * e.fw, 0, e.fw, e.fh));
        } else {
            t.frames.push_back(img);
        }
        if (img.width() > 400) t.scale = 0.5f;
        other.tiles.push_back(std::move(t));
    }
    if (!other.tiles.empty()) sections.push_back(std::move(other));

    // Flow layout: tiles left to right, a new row when a tile does not fit.
    const int width = 1560, margin = 16, gap = 6, labelH = 18, sectionH = 30;
    const TextStyle labelStyle{Face::Sans, 11, 0, 0};
    const TextStyle titleStyle{Face::SansBold, 15, 0, 0};
    struct Placed {
        // Points into the tile vectors of the sections, which must not change from here until the
        // painting is done.
        const Tile* tile;
        int x, y, w, h;
    };
    std::vector<Placed> placed;
    std::vector<std::pair<std::string, int>> titles;
    // The 34 pixels leave room for the heading painted at the top margin.
    int y = margin + 34;
    for (const Section& sec : sections) {
        titles.push_back({sec.title, y});
        y += sectionH;
        int x = margin, rowH = 0;
        for (const Tile& t : sec.tiles) {
            // The first frame sets the cell size for the whole tile, so a tile must hold at least
            // one.
            int fw = int(t.frames[0].width() * t.scale), fh = int(t.frames[0].height() * t.scale);
            // The last cell in a row needs no gap after it, hence the extra gap in the sum. For
            // frames 45 wide, 1534 / 51 gives 30, and these take 1524 of the 1528 pixels. A frame
            // wider than the sheet still gets one cell.
            int perRow = std::max(1, (width - 2 * margin + gap) / (fw + gap));
            int cols = std::min<int>(perRow, int(t.frames.size()));
            // Rounds up: 12 frames in 5 columns need (12 + 4) / 5 = 3 rows.
            int rows = (int(t.frames.size()) + cols - 1) / cols;
            // A label longer than its frames widens the tile, so that it does not run into the
            // next one.
            int w = std::max(cols * (fw + gap) - gap, MeasureText(t.label, labelStyle));
            int h = labelH + rows * (fh + gap) - gap;
            // The test for x > margin keeps a tile that is too wide even for an empty row from
            // leaving that row blank.
            if (x + w > width - margin && x > margin) {
                x = margin;
                y += rowH + 14;
                rowH = 0;
            }
            placed.push_back({&t, x, y, w, h});
            x += w + 22;
            rowH = std::max(rowH, h);
        }
        y += rowH + 24;
    }
    Image sheet(width, y + margin);
    sheet.fill(Solid(Rgb(0x0F1528)));
    TextLook white;
    white.fill = Solid(Rgb(0xFFFFFF));
    TextLook muted;
    muted.fill = Solid(Rgb(0xA8B6DC));
    DrawText(sheet, "Tavorine - every picture and every animation frame", TextStyle{Face::SansBold, 18, 0, 0}, margin,
             margin, Align::Left, white);
    for (auto& t : titles) DrawText(sheet, t.first, titleStyle, margin, t.second + 4, Align::Left, white);
    for (const Placed& p : placed) {
        DrawText(sheet, p.tile->label, labelStyle, p.x, p.y + 2, Align::Left, muted);
        int fw = int(p.tile->frames[0].width() * p.tile->scale), fh = int(p.tile->frames[0].height() * p.tile->scale);
        // Must stay the same sum as in the layout above, or frames would land outside the space
        // reserved for their tile. A tile with fewer frames than this fills just one row.
        int perRow = std::max(1, (width - 2 * margin + gap) / (fw + gap));
        for (size_t n = 0; n < p.tile->frames.size(); ++n) {
            int fx = p.x + int(n % perRow) * (fw + gap), fy = p.y + labelH + int(n / perRow) * (fh + gap);
            // A checkerboard shows what is transparent.
            for (int j = 0; j < fh; ++j)
                for (int i = 0; i < fw; ++i) {
                    bool dark = ((i / 6) + (j / 6)) % 2;
                    sheet.blend(fx + i, fy + j, dark ? Rgb(0x25304E) : Rgb(0x2D3A5C), 1);
                }
            // Frames at full size are drawn pixel for pixel; only reduced ones go through scaling.
            if (p.tile->scale == 1)
                sheet.draw(p.tile->frames[n], fx, fy);
            else
                sheet.drawScaled(p.tile->frames[n], fx, fy, fw, fh);
        }
    }
    ShutdownFonts();
    if (!sheet.savePng(out)) {
        std::fprintf(stderr, "pack: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

void Usage()
{
    std::fprintf(stderr,
                 "usage: tavorine_pack password FILE\n"
                 "       tavorine_pack conf IN PASSWORD_FILE OUT\n"
                 "       tavorine_pack pack OUT PASSWORD_FILE ROOT PAK... [-- EXTRA...]\n"
                 "       tavorine_pack sheet OUT ROOT PAK... [-- EXTRA...]\n");
}

}  // namespace

// Picks the command by its name and its argument count, where argc includes the program and the
// command. The exit code is 2 for wrong usage, 1 for a command that failed and 0 for success.
int main(int argc, char** argv)
{
    if (argc < 3) {
        Usage();
        return 2;
    }
    std::string cmd = argv[1];
    if (cmd == "password" && argc == 3) return CmdPassword(argv[2]);
    if (cmd == "conf" && argc == 5) return CmdConf(argv[2], argv[3], argv[4]);
    if (cmd == "pack" && argc >= 6) {
        std::vector<std::string> paks;
        std::vector<Extra> extras;
        // OUT, PASSWORD_FILE and ROOT take places 2 to 4, so the scripts start at 5. The sheet
        // command has no password file, and its scripts start at 4.
        SplitArgs(argc, argv, 5, paks, extras);
        return CmdPack(argv[2], argv[3], argv[4], paks, extras);
    }
    if (cmd == "sheet" && argc >= 5) {
        std::vector<std::string> paks;
        std::vector<Extra> extras;
        SplitArgs(argc, argv, 4, paks, extras);
        return CmdSheet(argv[2], argv[3], paks, extras);
    }
    Usage();
    return 2;
}
