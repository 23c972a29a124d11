/*
 * Sets up what an engine test needs and takes it down again: environment values, temporary
 * directories, plain files, encrypted zip packs, quads to draw and pixels to compare. The scoped
 * helpers change something in the constructor and undo it in the destructor, so a test that
 * returns early still cleans up. EngineTest sets the screen size before it initiates the engine,
 * then shuts it down and releases it after the test and checks that no reference is left.
 */
#include "engine/engine_fixture.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name)
{
    // Copied before the variable changes, because setenv may invalidate getenv's pointer. had_
    // tells an unset variable from one set to an empty string.
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (had_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

TempDir::TempDir(const std::string& parent)
{
    std::string base = parent;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string pattern = base + "/tavorine-engine-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer with its own
    // terminator.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed in " + parent);
    path_ = buf.data();
}

TempDir::~TempDir()
{
    // With an error_code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("can't write " + path);
}

std::string ReadFile(const std::string& path)
{
    // A file that can't be opened reads as an empty string, not as an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Noise(size_t n, uint32_t seed)
{
    std::string s(n, '\0');
    for (char& c : s) {
        // The multiplication wraps modulo 2^32. The top byte is used because the low bits of such
        // a generator repeat quickly: seed 0 steps to 0x3C6EF35F and gives 0x3C.
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    return s;
}

void WritePack(const std::string& path, const std::string& password, int method, const std::vector<PackEntry>& entries,
               int compression)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("can't create " + path);
    for (const PackEntry& e : entries) {
        // libzip reads the buffer when the archive is closed: keep copies
        // (none for an empty entry, whose buffer libzip would not free).
        void* copy = e.data.empty() ? nullptr : std::malloc(e.data.size());
        if (copy) std::memcpy(copy, e.data.data(), e.data.size());
        // The final 1 makes libzip free the copy, and a successful zip_file_add takes over the
        // source.
        zip_source_t* src = zip_source_buffer(archive, copy, e.data.size(), 1);
        zip_int64_t index = zip_file_add(archive, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), compression, 0) != 0 ||
            zip_file_set_encryption(archive, zip_uint64_t(index), zip_uint16_t(method), password.c_str()) != 0)
            throw std::runtime_error(std::string("can't add ") + e.name + ": " + zip_strerror(archive));
    }
    // Entries are compressed and encrypted here, so write errors may surface only now.
    if (zip_close(archive) != 0) throw std::runtime_error("can't write " + path);
}

hgeQuad MakeQuad(float x1, float y1, float x2, float y2, DWORD color, HTEXTURE tex, int blend, float u1, float v1,
                 float u2, float v2)
{
    hgeQuad q{};
    // Corners go round the edge: (0, 0) to (10, 5) gives (0, 0), (10, 0), (10, 5), (0, 5).
    const float xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
    const float us[4] = {u1, u2, u2, u1}, vs[4] = {v1, v1, v2, v2};
    for (int i = 0; i < 4; ++i) {
        q.v[i].x = xs[i];
        q.v[i].y = ys[i];
        q.v[i].z = 0.5f;
        q.v[i].col = color;
        q.v[i].tx = us[i];
        q.v[i].ty = vs[i];
    }
    q.tex = tex;
    q.blend = blend;
    return q;
}

uint32_t PixelAt(int x, int y)
{
    std::vector<uint32_t> p = hgetest::ReadPixels(x, y, 1, 1);
    return p.empty() ? 0 : (p[0] | 0xFF000000u);
}

::testing::AssertionResult ColorNear(uint32_t actual, uint32_t expected, int tolerance)
{
    for (int shift : {16, 8, 0}) {
        // With a tolerance of 2, FF matches FD but not FC.
        int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[96];
            std::snprintf(text, sizeof text, "colour %08X, expected %08X (+-%d)", actual, expected, tolerance);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

void EngineTest::SetUp()
{
    hge = hgeCreate(HGE_VERSION);
    ASSERT_NE(hge, nullptr);
    hge->System_SetState(HGE_SCREENWIDTH, screenWidth());
    hge->System_SetState(HGE_SCREENHEIGHT, screenHeight());
    ASSERT_TRUE(hge->System_Initiate()) << hge->System_GetErrorMessage();
}

void EngineTest::TearDown()
{
    // GoogleTest runs TearDown even when an assertion stopped SetUp, so hge may still be null.
    if (!hge) return;
    hge->System_Shutdown();
    hge->Release();
    EXPECT_EQ(hgetest::ReferenceCount(), 0) << "a test kept an engine reference";
}
