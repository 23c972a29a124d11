// Renders the game's sounds into the game folder.
//   sound_synth <name> <output file>   one sound (see catalogue())
//   sound_synth --all <game folder>    every sound at its place below it
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/sounds/sounds.h"

namespace {

// The checksum Ogg pages use: high bit first, starting at zero, with no final inversion. The
// common zip CRC-32 differs in these points and can't stand in for it.
std::uint32_t oggCrc(const unsigned char* data, std::size_t n)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            // Each entry is the effect of one byte at the top of the register. For i = 1, seven
            // shifts bring the bit to the top and the eighth leaves 0x04C11DB7.
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

// libsndfile picks a random Ogg stream serial number; give every page a fixed
// one (and a fresh checksum) so a rebuild writes the very same bytes.
bool fixOggSerial(const std::string& path, std::uint32_t serial)
{
    std::vector<unsigned char> data;
    {
        // The inner scope closes the input before the same path is reopened for writing.
        std::ifstream in(path, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::size_t at = 0;
    // Walks page by page and patches only the copy in memory, so a malformed page returns false
    // with the file on disk untouched.
    while (at < data.size()) {
        // A page header has 27 fixed bytes. The length test comes first so that memcmp can't read
        // past the end.
        if (data.size() - at < 27 || std::memcmp(&data[at], "OggS", 4) != 0) return false;
        const std::size_t segments = data[at + 26];
        if (data.size() - at < 27 + segments) return false;
        std::size_t size = 27 + segments;
        // The table after the header lists segment sizes. Two segments of 255 and 10 bytes make a
        // page of 27 + 2 + 265 = 294 bytes.
        for (std::size_t k = 0; k < segments; ++k) size += data[at + 27 + k];
        if (data.size() - at < size) return false;
        unsigned char* page = &data[at];
        for (int b = 0; b < 4; ++b) {
            page[14 + b] = static_cast<unsigned char>(serial >> (8 * b));
            // The checksum is defined over the page with its own field zeroed, so this must
            // precede oggCrc. Both fields are little-endian.
            page[22 + b] = 0;
        }
        const std::uint32_t crc = oggCrc(page, size);
        for (int b = 0; b < 4; ++b) page[22 + b] = static_cast<unsigned char>(crc >> (8 * b));
        at += size;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

// FNV-1a: a stable serial number per track.
std::uint32_t nameHash(const std::string& name)
{
    std::uint32_t h = 2166136261u;
    // Multiplication wraps at 32 bits by design. Reading unsigned chars gives the same hash
    // whether plain char is signed or not.
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

// Renders one entry and stores it as Vorbis or 16-bit WAV. Returns false after reporting a
// failure; once the file has been opened, a failure also deletes it.
bool write(const synth::SoundEntry& entry, const std::string& path)
{
    const synth::Buffer audio = entry.render();
    SF_INFO info{};
    info.samplerate = synth::kRate;
    info.channels = 2;
    info.format =
        entry.kind == synth::Kind::Music ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "sound_synth: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    if (entry.kind == synth::Kind::Music) {
        double quality = 0.45;
        // Has to come before the first samples are written, as the encoder is set up then.
        sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    }
    std::vector<float> interleaved(audio.size() * 2);
    for (std::size_t i = 0; i < audio.size(); ++i) {
        interleaved[2 * i] = audio.l[i];
        interleaved[2 * i + 1] = audio.r[i];
    }
    // In modest blocks: the Vorbis encoder does not cope with one huge write.
    bool ok = true;
    const std::size_t block = 4096;
    for (std::size_t at = 0; ok && at < audio.size(); at += block) {
        // Counts frames, not floats, hence the factor 2 in the offset below. 10000 frames go out
        // as 4096, 4096 and 1808.
        const auto n = static_cast<sf_count_t>(std::min(block, audio.size() - at));
        ok = sf_writef_float(f, interleaved.data() + 2 * at, n) == n;
    }
    // Needs the open handle, so it comes before sf_close.
    if (!ok) std::fprintf(stderr, "sound_synth: writing %s failed: %s\n", path.c_str(), sf_strerror(f));
    sf_close(f);
    // Only after closing, because that is when the last Ogg pages reach the file. A failed write
    // skips the step.
    if (ok && entry.kind == synth::Kind::Music && !fixOggSerial(path, nameHash(entry.name))) {
        std::fprintf(stderr, "sound_synth: %s is not a well-formed Ogg stream\n", path.c_str());
        ok = false;
    }
    if (!ok) std::remove(path.c_str());
    return ok;
}

// Exit code 2 marks a wrong call, while 1 means a sound failed.
int usage()
{
    std::fprintf(stderr, "usage: sound_synth <name> <output file>\n       sound_synth --all <game folder>\nnames:");
    for (const auto& s : synth::catalogue()) std::fprintf(stderr, " %s", s.name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return usage();
    try {
        if (std::strcmp(argv[1], "--all") == 0) {
            std::filesystem::create_directories(std::filesystem::path(argv[2]) / "sound");
            bool ok = true;
            // write stands before "&& ok" so that one failed sound doesn't stop the others from
            // being written.
            for (const auto& s : synth::catalogue()) ok = write(s, std::string(argv[2]) + "/" + s.file) && ok;
            return ok ? 0 : 1;
        }
        for (const auto& s : synth::catalogue())
            if (s.name == argv[1]) return write(s, argv[2]) ? 0 : 1;
    } catch (const std::exception& e) {
        // Also catches the error renderLoop throws when a tail is too long. With --all, an
        // exception ends the run at that sound.
        std::fprintf(stderr, "sound_synth: %s\n", e.what());
        return 1;
    }
    // Reached when no entry has the given name.
    return usage();
}
