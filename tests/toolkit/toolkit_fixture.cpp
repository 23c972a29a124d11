/*
 * Gives tests an engine with textures that are freed on teardown, recorders for log lines and
 * quads, and temporary folders. Recorders and folders do their work in constructor and destructor,
 * so their scope sets how long they act.
 */
#include "toolkit/toolkit_fixture.h"
#include "support/test_paths.h"

#include <cstdlib>
#include <filesystem>

void EngineTest::SetUp() { engine = hgeCreate(HGE_VERSION); }

void EngineTest::TearDown()
{
    for (HTEXTURE t : textures) engine->Texture_Free(t);
    engine->Release();
}

HTEXTURE EngineTest::makeTexture(int width, int height, DWORD color)
{
    HTEXTURE t = engine->Texture_Create(width, height);
    EXPECT_NE(t, 0u) << "texture " << width << "x" << height;
    if (!t) return 0;
    textures.push_back(t);
    DWORD* pixels = engine->Texture_Lock(t, false);
    EXPECT_NE(pixels, nullptr);
    if (pixels) {
        // Rows step by the texture's own width, which may exceed the one asked for: in a texture 8
        // wide, row 1 starts at index 8 even when width is 5.
        const int pitch = engine->Texture_GetWidth(t);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels[y * pitch + x] = color;
        engine->Texture_Unlock(t);
    }
    return t;
}

LogCapture::LogCapture()
{
    hgetest::SetLogObserver([this](const std::string& line) { lines.push_back(line); });
}

// The observer holds this object's address, so it is withdrawn before lines is destroyed.
LogCapture::~LogCapture() { hgetest::SetLogObserver(nullptr); }

QuadCapture::QuadCapture()
{
    hgetest::SetQuadObserver([this](const hgeQuad& q) { quads.push_back(q); });
}

QuadCapture::~QuadCapture() { hgetest::SetQuadObserver(nullptr); }

ScratchDir::ScratchDir() : path(::testing::TempDir() + "toolkitXXXXXX")
{
    // mkdtemp overwrites the six X's inside path, which from then on names the folder made.
    if (!mkdtemp(path.data())) ADD_FAILURE() << "cannot make a scratch folder";
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string DataPath(const std::string& name) { return std::string(test_paths::kTestData) + "/" + name; }
