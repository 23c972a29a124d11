#include "engine/pack_index.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine_fixture.h"

namespace {

using engine::PackIndexEntry;
using engine::ReadPackIndex;

bool Index(const std::string& path, std::vector<PackIndexEntry>& entries)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ReadPackIndex(fd, entries);
    close(fd);
    return ok;
}

// Whether libzip reads the pack exactly as the index says: the same entries
// in the same order, the same sizes and CRCs, the same raw bytes where the
// index says they lie.
::testing::AssertionResult LibzipAgrees(const std::string& path, const std::vector<PackIndexEntry>& entries)
{
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, nullptr);
    if (!archive) return ::testing::AssertionFailure() << "libzip does not open it";
    const std::string bytes = ReadFile(path);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (zip_get_num_entries(archive, 0) != zip_int64_t(entries.size()))
        result = ::testing::AssertionFailure() << "libzip has " << zip_get_num_entries(archive, 0) << " entries";
    for (size_t i = 0; result && i < entries.size(); ++i) {
        const PackIndexEntry& e = entries[i];
        zip_stat_t st;
        if (zip_stat_index(archive, i, 0, &st) != 0 || e.name != st.name || e.size != st.size ||
            e.compressedSize != st.comp_size || e.crc != st.crc || st.comp_method != ZIP_CM_STORE ||
            st.encryption_method != ZIP_EM_TRAD_PKWARE) {
            result = ::testing::AssertionFailure() << "entry " << i << " (" << e.name << ") differs";
            break;
        }
        std::string raw;
        if (zip_file_t* f = zip_fopen_index(archive, i, ZIP_FL_ENCRYPTED)) {
            char buf[4096];
            zip_int64_t n;
            while ((n = zip_fread(f, buf, sizeof buf)) > 0) raw.append(buf, size_t(n));
            zip_fclose(f);
        }
        if (raw != bytes.substr(size_t(e.dataOffset), e.compressedSize))
            result = ::testing::AssertionFailure() << "entry " << i << " (" << e.name << ") lies elsewhere";
    }
    zip_discard(archive);
    return result;
}

// The game's own kind of pack: every entry, of every length, found where
// libzip finds it.
TEST(PackIndex, ReadsTheGamesPacksAsLibzipDoes)
{
    TempDir dir;
    const std::string pack = dir.file("image.dat");
    std::vector<PackEntry> entries;
    const size_t lengths[] = {0, 1, 12, 300, 70000, 5, 65536};
    for (size_t i = 0; i < std::size(lengths); ++i)
        entries.push_back({"image/e" + std::to_string(i) + ".png", Noise(lengths[i], uint32_t(i + 3))});
    WritePack(pack, "secret", ZIP_EM_TRAD_PKWARE, entries, ZIP_CM_STORE);
    std::vector<PackIndexEntry> index;
    ASSERT_TRUE(Index(pack, index));
    ASSERT_EQ(index.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(index[i].name, entries[i].name);
    EXPECT_TRUE(LibzipAgrees(pack, index));

    // No entries at all (libzip writes no file for that): just the end of
    // an empty directory.
    WriteFile(pack, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    EXPECT_TRUE(Index(pack, index));
    EXPECT_TRUE(index.empty());
}

// Every other kind of pack, and packs out of the plain layout, are left to
// libzip.
TEST(PackIndex, LeavesEveryOtherPackToLibzip)
{
    TempDir dir;
    const std::string plain = dir.file("plain.dat");
    WritePack(plain, "secret", ZIP_EM_TRAD_PKWARE, {{"a.png", Noise(500, 1)}, {"b.png", Noise(90, 2)}}, ZIP_CM_STORE);
    const std::string good = ReadFile(plain);
    const size_t end = good.size() - 22;

    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases;
    auto written = [&](int method, int compression, const std::vector<PackEntry>& entries) {
        const std::string path = dir.file("w.dat");
        WritePack(path, "secret", method, entries, compression);
        return ReadFile(path);
    };
    cases.push_back({"deflated", written(ZIP_EM_TRAD_PKWARE, ZIP_CM_DEFAULT, {{"a.png", std::string(500, 'a')}})});
    cases.push_back({"under AES", written(ZIP_EM_AES_256, ZIP_CM_STORE, {{"a.png", Noise(500, 1)}})});
    cases.push_back({"not enciphered", written(ZIP_EM_NONE, ZIP_CM_STORE, {{"a.png", Noise(500, 1)}})});
    cases.push_back({"a name beyond ASCII", written(ZIP_EM_TRAD_PKWARE, ZIP_CM_STORE, {{"b\xC3\xA4r.png", "x"}})});
    std::string comment = good;
    comment[end + 20] = 3;
    cases.push_back({"an archive comment", comment + "hey"});
    cases.push_back({"cut off", good.substr(0, good.size() - 1)});
    cases.push_back({"cut off before the directory", good.substr(0, 100) + good.substr(end)});
    std::string moved = good;
    moved[end + 16] = char(moved[end + 16] + 1);
    cases.push_back({"the directory out of place", moved});
    cases.push_back({"empty", ""});
    cases.push_back({"not a pack", std::string(300, 'z')});
    // Sizes disagreeing with the cipher's header, or the local header with
    // the directory: the first entry's local header starts the file.
    std::string sizes = good;
    sizes[good.find("PK\x01\x02") + 20] ^= 1;
    cases.push_back({"sizes that leave no cipher header", sizes});
    std::string local = good;
    local[6] ^= 0x08;
    cases.push_back({"a local header flagged otherwise", local});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("case.dat");
        WriteFile(path, c.bytes);
        std::vector<PackIndexEntry> index;
        EXPECT_FALSE(Index(path, index));
    }
}

// Whatever damage a pack takes, what the index accepts libzip reads the same
// way: it never serves a pack libzip would read otherwise, or refuse.
TEST(PackIndex, AcceptsOnlyWhatLibzipReadsTheSame)
{
    TempDir dir;
    const std::string path = dir.file("pack.dat");
    WritePack(path, "secret", ZIP_EM_TRAD_PKWARE,
              {{"image/a.png", Noise(700, 1)}, {"image/b.png", Noise(40, 2)}, {"c", Noise(0, 3)}}, ZIP_CM_STORE);
    const std::string good = ReadFile(path);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = good;
        // One to three bytes changed; most rounds in the headers, where
        // the index reads.
        for (int n = 1 + int(next() % 3); n > 0; --n) {
            const size_t headers = good.size() - good.find("PK\x01\x02");
            const size_t at = round % 4 == 0 ? next() % good.size() : good.size() - 1 - next() % headers;
            bytes[at] = char(next());
        }
        WriteFile(path, bytes);
        std::vector<PackIndexEntry> index;
        if (!Index(path, index)) continue;
        ++accepted;
        ASSERT_TRUE(LibzipAgrees(path, index)) << "round " << round;
    }
    // Damage to names and CRCs the directory holds still reads plainly.
    EXPECT_GT(accepted, 0);
}

}  // namespace
