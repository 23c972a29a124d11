#include <unistd.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/engine_fixture.h"

namespace {

std::string ExecutableFolder()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    buf[n > 0 ? n : 0] = '\0';
    std::string s = buf;
    return s.substr(0, s.rfind('/') + 1);
}

// Loads a resource as a string; "<null>" when it is not found.
std::string Load(HGE* hge, const std::string& name)
{
    DWORD size = 12345;
    void* data = hge->Resource_Load(name.c_str(), &size);
    if (!data) {
        EXPECT_EQ(size, 0u) << "size of a missing resource";
        return "<null>";
    }
    std::string s(static_cast<const char*>(data), size);
    hge->Resource_Free(data);
    return s;
}

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hge = hgeCreate(HGE_VERSION);
        hgetest::SetLogObserver([this](const std::string& l) { log.push_back(l); });
    }
    void TearDown() override
    {
        hgetest::SetLogObserver(nullptr);
        hge->Release();
        EXPECT_EQ(hgetest::ReferenceCount(), 0);
    }
    bool Logged(const std::string& part) const
    {
        for (const std::string& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    HGE* hge = nullptr;
    std::vector<std::string> log;
};

TEST_F(ResourceTest, MakePathIsBelowTheExecutablesFolder)
{
    const std::string dir = ExecutableFolder();
    ASSERT_EQ(dir.back(), '/');
    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"script/hge.luac", dir + "script/hge.luac"},
        {"res\\start.pak", dir + "res/start.pak"},
        {"./script/score", dir + "script/score"},
        {"/etc/hostname", "/etc/hostname"},
        {"", dir},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(hge->Resource_MakePath(c.name)), c.expected) << c.name;
    EXPECT_EQ(std::string(hge->Resource_MakePath(nullptr)), dir);
    EXPECT_EQ(std::string(hge->Resource_MakePath()), dir);

    // Feeding a result back in (it lives in the same buffer) keeps it.
    char* made = hge->Resource_MakePath("a/b.txt");
    EXPECT_EQ(std::string(hge->Resource_MakePath(made)), dir + "a/b.txt");
}

TEST_F(ResourceTest, DiskFilesLoadWholeByRelativeOrAbsoluteName)
{
    TempDir inside(ExecutableFolder());
    std::string folder = inside.path().substr(ExecutableFolder().size());
    std::string bytes("binary\0data\xff", 12);
    WriteFile(inside.file("sub/file.bin"), bytes);
    EXPECT_EQ(Load(hge, folder + "/sub/file.bin"), bytes);
    EXPECT_EQ(Load(hge, folder + "\\sub\\file.bin"), bytes);
    EXPECT_EQ(Load(hge, inside.file("sub/file.bin")), bytes);
    WriteFile(inside.file("empty"), "");
    EXPECT_EQ(Load(hge, folder + "/empty"), "");
    EXPECT_EQ(Load(hge, folder + "/missing"), "<null>");
    EXPECT_EQ(Load(hge, folder + "/sub"), "<null>") << "a folder is not a file";
    EXPECT_EQ(hge->Resource_Load(nullptr), nullptr);
}

struct PackCase {
    const char* name;
    int method;
    int compression;
};

class PackTest : public ResourceTest, public ::testing::WithParamInterface<PackCase> {
protected:
    const std::string password = "Zq7-pack-secret";
};

TEST_P(PackTest, RightPasswordAttachesAndEntriesLoad)
{
    TempDir dir;
    std::string pack = dir.file("image.dat");
    WritePack(pack, password, GetParam().method,
              {{"image/ball.png", "ball bytes"}, {"res/start.pak", std::string(5000, 'x')}}, GetParam().compression);
    ASSERT_TRUE(hge->Resource_AttachPack(pack.c_str(), password.c_str()));
    EXPECT_EQ(Load(hge, "image/ball.png"), "ball bytes");
    EXPECT_EQ(Load(hge, "image\\ball.png"), "ball bytes");
    EXPECT_EQ(Load(hge, "res/start.pak"), std::string(5000, 'x'));
    EXPECT_EQ(Load(hge, "IMAGE/BALL.PNG"), "<null>") << "names match with their case";
    EXPECT_EQ(Load(hge, "image/none.png"), "<null>");
    // Attaching the same pack again changes nothing.
    EXPECT_TRUE(hge->Resource_AttachPack(pack.c_str(), password.c_str()));
    hge->Resource_RemoveAllPacks();
    EXPECT_EQ(Load(hge, "image/ball.png"), "<null>");
}

TEST_P(PackTest, WrongOrMissingPasswordLeavesItUnattached)
{
    TempDir dir;
    std::string pack = dir.file("image.dat");
    // The traditional cipher's random header lets about one wrong password
    // in a hundred past its one-byte check, to fail on the CRC as damage
    // (the test below): written again until this one is turned away there.
    for (int attempt = 0; attempt < 50; ++attempt) {
        WritePack(pack, password, GetParam().method, {{"a.txt", "secret text"}}, GetParam().compression);
        zip_t* archive = zip_open(pack.c_str(), ZIP_RDONLY, nullptr);
        ASSERT_NE(archive, nullptr);
        zip_file_t* f = zip_fopen_index_encrypted(archive, 0, 0, "not-the-password");
        if (f) zip_fclose(f);
        zip_discard(archive);
        if (!f) break;
    }
    EXPECT_FALSE(hge->Resource_AttachPack(pack.c_str(), "not-the-password"));
    EXPECT_TRUE(Logged("wrong password"));
    EXPECT_EQ(std::string(hge->System_GetErrorMessage()), "Resource pack " + pack + " not attached: wrong password")
        << "the reason is left for the caller to show";
    EXPECT_FALSE(hge->Resource_AttachPack(pack.c_str(), nullptr));
    EXPECT_TRUE(Logged("no password"));
    EXPECT_EQ(Load(hge, "a.txt"), "<null>");
    for (const std::string& l : log) EXPECT_EQ(l.find(password), std::string::npos) << "password in the log";
}

TEST_P(PackTest, AMissingOrUnreadablePackSaysWhy)
{
    TempDir dir;
    std::string missing = dir.file("image.dat");
    EXPECT_FALSE(hge->Resource_AttachPack(missing.c_str(), password.c_str()));
    EXPECT_EQ(std::string(hge->System_GetErrorMessage()),
              "Resource pack " + missing + " not attached: No such file or directory");
    std::string notZip = dir.file("other.dat");
    WriteFile(notZip, "not a zip archive at all");
    EXPECT_FALSE(hge->Resource_AttachPack(notZip.c_str(), password.c_str()));
    EXPECT_EQ(std::string(hge->System_GetErrorMessage()),
              "Resource pack " + notZip + " not attached: the pack is damaged (Not a zip archive)");
}

// Bytes that do not compress, so an entry's data is as long as its content.
// Flips a byte well inside the first entry's data (past its local header and
// any encryption header).
void DamageFirstEntry(const std::string& pack)
{
    std::string bytes = ReadFile(pack);
    ASSERT_GT(bytes.size(), 60u);
    const size_t nameLength = uint8_t(bytes[26]) | uint8_t(bytes[27]) << 8;
    const size_t extraLength = uint8_t(bytes[28]) | uint8_t(bytes[29]) << 8;
    const size_t data = 30 + nameLength + extraLength;
    ASSERT_LT(data + 24, bytes.size());
    bytes[data + 22] = char(bytes[data + 22] ^ 0x5A);
    WriteFile(pack, bytes);
}

// A damaged pack is not a wrong password: the log says which it is, and a
// pack with a damaged entry still serves the others.
TEST_P(PackTest, DamageIsToldApartFromAWrongPassword)
{
    TempDir dir;
    const std::string pack = dir.file("image.dat");
    WritePack(pack, password, GetParam().method, {{"a.txt", Noise(300, 1)}, {"b.txt", Noise(900, 2)}},
              GetParam().compression);
    DamageFirstEntry(pack);
    ASSERT_TRUE(hge->Resource_AttachPack(pack.c_str(), password.c_str()));
    EXPECT_TRUE(Logged("Resource pack " + pack + ": damaged entry a.txt: ")) << log.front();
    EXPECT_EQ(Load(hge, "b.txt"), Noise(900, 2));
    EXPECT_EQ(Load(hge, "a.txt"), "<null>");
    EXPECT_TRUE(Logged("can't read a.txt"));
    hge->Resource_RemoveAllPacks();

    // Every entry damaged: the pack is damaged, the password is not wrong.
    log.clear();
    WritePack(pack, password, GetParam().method, {{"a.txt", Noise(300, 1)}}, GetParam().compression);
    DamageFirstEntry(pack);
    EXPECT_FALSE(hge->Resource_AttachPack(pack.c_str(), password.c_str()));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("Resource pack " + pack + " not attached: the pack is damaged (a.txt: ", 0), 0u) << log[0];

    // Not a pack at all, or cut short.
    const std::string good = dir.file("good.dat");
    WritePack(good, password, GetParam().method, {{"a.txt", Noise(300, 1)}}, GetParam().compression);
    WriteFile(pack, ReadFile(good).substr(0, 200));
    const std::string junk = dir.file("junk.dat");
    WriteFile(junk, std::string(4096, '\x33'));
    for (const std::string& broken : {pack, junk}) {
        log.clear();
        EXPECT_FALSE(hge->Resource_AttachPack(broken.c_str(), password.c_str()));
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].rfind("Resource pack " + broken + " not attached: the pack is damaged (", 0), 0u) << log[0];
    }
    log.clear();
    EXPECT_FALSE(hge->Resource_AttachPack(dir.file("none.dat").c_str(), password.c_str()));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "Resource pack " + dir.file("none.dat") + " not attached: No such file or directory");
}

INSTANTIATE_TEST_SUITE_P(Encryption, PackTest,
                         ::testing::Values(PackCase{"Aes256", ZIP_EM_AES_256, ZIP_CM_DEFAULT},
                                           PackCase{"Traditional", ZIP_EM_TRAD_PKWARE, ZIP_CM_DEFAULT},
                                           PackCase{"TraditionalStored", ZIP_EM_TRAD_PKWARE, ZIP_CM_STORE}),
                         [](const auto& info) { return std::string(info.param.name); });

// Traditional encryption checks a password with one byte only, so about one
// wrong password in 256 gets past it; reading the entry through its CRC
// must still turn it away.
TEST_F(ResourceTest, WrongPasswordPassingTheQuickCheckIsStillRefused)
{
    for (const int compression : {ZIP_CM_DEFAULT, ZIP_CM_STORE}) {
        SCOPED_TRACE(compression == ZIP_CM_STORE ? "stored" : "deflated");
        TempDir dir;
        std::string pack = dir.file("image.dat");
        const std::string content(200, 'q');
        WritePack(pack, "right-password", ZIP_EM_TRAD_PKWARE, {{"a.txt", content}}, compression);

        std::string lucky;
        zip_t* archive = zip_open(pack.c_str(), ZIP_RDONLY, nullptr);
        ASSERT_NE(archive, nullptr);
        for (int i = 0; i < 20000 && lucky.empty(); ++i) {
            std::string candidate = "wrong" + std::to_string(i);
            zip_file_t* f = zip_fopen_index_encrypted(archive, 0, 0, candidate.c_str());
            if (f) {
                lucky = candidate;
                zip_fclose(f);
            }
        }
        zip_discard(archive);
        ASSERT_FALSE(lucky.empty()) << "no wrong password passed the one-byte check";

        EXPECT_FALSE(hge->Resource_AttachPack(pack.c_str(), lucky.c_str()));
        EXPECT_EQ(Load(hge, "a.txt"), "<null>");
        EXPECT_TRUE(hge->Resource_AttachPack(pack.c_str(), "right-password"));
        EXPECT_EQ(Load(hge, "a.txt"), content);
        hge->Resource_RemoveAllPacks();
    }
}

// An entry under a cipher libzip cannot read is refused in libzip's own
// words, and nothing libzip set up for it is left behind: libzip 1.7 leaks
// it when asked to open such an entry (LeakSanitizer sees it).
TEST_F(ResourceTest, EntryUnderACipherLibzipCannotReadIsRefusedInItsWords)
{
    TempDir dir;
    const std::string pack = dir.file("image.dat");
    WritePack(pack, "pw", ZIP_EM_TRAD_PKWARE, {{"a.txt", Noise(300, 1)}}, ZIP_CM_STORE);
    std::string bytes = ReadFile(pack);
    // The directory flags the entry as under the strong cipher, which libzip
    // reads the directory for but cannot decipher.
    const size_t entry = bytes.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(entry, std::string::npos);
    bytes[entry + 8] = char(bytes[entry + 8] | 0x40);
    WriteFile(pack, bytes);
    log.clear();
    EXPECT_FALSE(hge->Resource_AttachPack(pack.c_str(), "pw"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0],
              "Resource pack " + pack + " not attached: the pack is damaged (a.txt: Encryption method not supported)");
}

// libzip's own verdict on one entry: its content, or its error message.
std::string ReadWithLibzip(const std::string& pack, const std::string& password, const std::string& name)
{
    zip_t* archive = zip_open(pack.c_str(), ZIP_RDONLY, nullptr);
    if (!archive) return "<no archive>";
    zip_file_t* f = zip_fopen_encrypted(archive, name.c_str(), 0, password.c_str());
    if (!f) {
        std::string error = zip_strerror(archive);
        zip_discard(archive);
        return "<error> " + error;
    }
    std::string content, error;
    char buf[4096];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) content.append(buf, size_t(n));
    if (n < 0) error = zip_file_strerror(f);
    zip_fclose(f);
    zip_discard(archive);
    return error.empty() ? content : "<error> " + error;
}

// The game's own pack: stored entries under the traditional cipher, read
// several at a time when the pack is attached. Entries of every length
// (empty, shorter than the cipher's header, long ones ending at different
// points) come out whole, as libzip reads them, once served and again; a
// damaged one among them is logged with libzip's own message and the rest
// still load.
TEST_F(ResourceTest, StoredEntriesOfAnyLengthReadAsLibzipReadsThem)
{
    TempDir dir;
    const std::string pack = dir.file("image.dat");
    const std::string password = "Zq7-pack-secret";
    std::vector<PackEntry> entries;
    const size_t lengths[] = {0, 1, 11, 12, 13, 300, 4095, 70000, 70001, 5000, 2, 65536, 900};
    for (size_t i = 0; i < std::size(lengths); ++i)
        entries.push_back({"e" + std::to_string(i) + ".bin", Noise(lengths[i], uint32_t(i + 7))});
    WritePack(pack, password, ZIP_EM_TRAD_PKWARE, entries, ZIP_CM_STORE);

    ASSERT_TRUE(hge->Resource_AttachPack(pack.c_str(), password.c_str()));
    for (int round = 0; round < 2; ++round)
        for (const PackEntry& e : entries) {
            EXPECT_EQ(Load(hge, e.name), e.data) << e.name << ", round " << round;
            EXPECT_EQ(ReadWithLibzip(pack, password, e.name), e.data) << e.name;
        }
    hge->Resource_RemoveAllPacks();

    // The first entry damaged, seven others to serve: the short ones have
    // no byte where the damage goes.
    entries.erase(entries.begin(), entries.begin() + 5);
    WritePack(pack, password, ZIP_EM_TRAD_PKWARE, entries, ZIP_CM_STORE);
    DamageFirstEntry(pack);
    const std::string verdict = ReadWithLibzip(pack, password, entries[0].name);
    ASSERT_EQ(verdict.rfind("<error> ", 0), 0u) << "the damage went unnoticed by libzip";
    log.clear();
    ASSERT_TRUE(hge->Resource_AttachPack(pack.c_str(), password.c_str()));
    EXPECT_EQ(Load(hge, entries[0].name), "<null>");
    EXPECT_TRUE(Logged("can't read " + entries[0].name + ": " + verdict.substr(8))) << verdict;
    for (size_t i = 1; i < entries.size(); ++i) EXPECT_EQ(Load(hge, entries[i].name), entries[i].data);
}

// The entries are deciphered on a thread of their own after the attach:
// two packs at once, each asked for an entry the other holds, or let go
// before anything was read, serve what they hold and nothing else.
TEST_F(ResourceTest, PacksStillDecipheringServeOnlyTheirOwnEntries)
{
    TempDir dir;
    const std::string password = "Zq7-pack-secret";
    const std::string first = dir.file("first.dat"), second = dir.file("second.dat");
    const std::string big = Noise(3 << 20, 5);
    WritePack(first, password, ZIP_EM_TRAD_PKWARE, {{"big.bin", big}, {"one.txt", "first"}}, ZIP_CM_STORE);
    WritePack(second, password, ZIP_EM_TRAD_PKWARE, {{"large.bin", big}, {"two.txt", "second"}}, ZIP_CM_STORE);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(hge->Resource_AttachPack(first.c_str(), password.c_str()));
        ASSERT_TRUE(hge->Resource_AttachPack(second.c_str(), password.c_str()));
        if (round == 0) {
            // Let go while still at work.
            hge->Resource_RemoveAllPacks();
            EXPECT_EQ(Load(hge, "two.txt"), "<null>");
            continue;
        }
        EXPECT_EQ(Load(hge, "two.txt"), "second");
        EXPECT_EQ(Load(hge, "one.txt"), "first");
        EXPECT_EQ(Load(hge, "large.bin"), big);
        EXPECT_EQ(Load(hge, "big.bin"), big);
    }
    // The second pack attached again, left attached for the engine's end.
    hge->Resource_RemoveAllPacks();
    ASSERT_TRUE(hge->Resource_AttachPack(second.c_str(), password.c_str()));
}

TEST_F(ResourceTest, MissingPackIsLoggedAndDiskStillServes)
{
    TempDir inside(ExecutableFolder());
    std::string folder = inside.path().substr(ExecutableFolder().size());
    WriteFile(inside.file("x.txt"), "on disk");
    EXPECT_FALSE(hge->Resource_AttachPack("no-such-pack.dat", "whatever"));
    EXPECT_TRUE(Logged("no-such-pack.dat"));
    EXPECT_EQ(Load(hge, folder + "/x.txt"), "on disk");
    EXPECT_FALSE(hge->Resource_AttachPack(nullptr, "whatever"));
}

TEST_F(ResourceTest, PackIsSearchedBeforeTheDisk)
{
    TempDir inside(ExecutableFolder());
    std::string folder = inside.path().substr(ExecutableFolder().size());
    WriteFile(inside.file("same.txt"), "from disk");
    WriteFile(inside.file("disk-only.txt"), "only on disk");
    TempDir packDir;
    std::string pack = packDir.file("image.dat");
    WritePack(pack, "pw", ZIP_EM_AES_256, {{folder + "/same.txt", "from pack"}});
    ASSERT_TRUE(hge->Resource_AttachPack(pack.c_str(), "pw"));

    EXPECT_EQ(Load(hge, folder + "/same.txt"), "from pack");
    // Callers make names absolute first: still the pack's entry.
    EXPECT_EQ(Load(hge, hge->Resource_MakePath((folder + "/same.txt").c_str())), "from pack");
    EXPECT_EQ(Load(hge, folder + "/disk-only.txt"), "only on disk");

    hge->Resource_RemoveAllPacks();
    EXPECT_EQ(Load(hge, folder + "/same.txt"), "from disk");
}

TEST_F(ResourceTest, PackWithoutEncryptionNeedsNoPassword)
{
    TempDir dir;
    std::string pack = dir.file("plain.zip");
    WritePack(pack, "", ZIP_EM_NONE, {{"a.txt", "plain"}});
    EXPECT_TRUE(hge->Resource_AttachPack(pack.c_str(), nullptr));
    EXPECT_EQ(Load(hge, "a.txt"), "plain");
}

}  // namespace
