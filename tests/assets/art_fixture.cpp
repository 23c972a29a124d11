/*
 * Gives each test its own engine and turns an animation's frames back into pixels. SetUp hooks the
 * log before creating the engine, then attaches the pack with the password from the settings file.
 * framePixels relies on frameRect for the area to copy, so both need that engine alive.
 */
#include "art_fixture.h"

#include <cmath>
#include <ostream>

#include "platform/settings.h"
#include "support/test_paths.h"

std::string GamePath(const std::string& relative) { return std::string(test_paths::kGameDir) + "/" + relative; }

std::ostream& operator<<(std::ostream& os, const Box& b)
{
    return os << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
}

void GameFolderTest::SetUp()
{
    hgetest::SetLogObserver([this](const std::string& line) { logLines.push_back(line); });
    engine = hgeCreate(HGE_VERSION);
    ASSERT_NE(engine, nullptr);
    Settings settings = LoadSettings(GamePath("tavorine.conf"));
    ASSERT_FALSE(settings.packPassword.empty()) << "tavorine.conf has no pack_password";
    ASSERT_TRUE(engine->Resource_AttachPack(GamePath("image.dat").c_str(), settings.packPassword.c_str()))
        << "image.dat does not open with the password of tavorine.conf";
    // Only what the data itself causes counts from here on.
    logLines.clear();
}

void GameFolderTest::TearDown()
{
    // Runs even when an assertion ended SetUp early, so the engine may be null here.
    if (engine) {
        engine->Resource_RemoveAllPacks();
        engine->Release();
    }
    // The observer captured this fixture, so it must go before the fixture does.
    hgetest::SetLogObserver(nullptr);
}

PixelRect GameFolderTest::frameRect(Animation& a, int n)
{
    // The animation stays on frame n afterwards.
    a.setFrame(n);
    const hgeQuad& q = a.getQuad();
    float tw = float(engine->Texture_GetWidth(q.tex, false));
    float th = float(engine->Texture_GetHeight(q.tex, false));
    PixelRect r;
    // Texture coordinates are fractions of the whole texture, padding included: 0.25 of 256 gives
    // 64.
    r.x = int(std::lround(q.v[0].tx * tw));
    r.y = int(std::lround(q.v[0].ty * th));
    r.w = int(std::lround(q.v[2].tx * tw)) - r.x;
    r.h = int(std::lround(q.v[2].ty * th)) - r.y;
    return r;
}

std::vector<DWORD> GameFolderTest::framePixels(Animation& a, int n)
{
    PixelRect r = frameRect(a, n);
    HTEXTURE tex = a.getTexture();
    std::vector<DWORD> out;
    const int stride = engine->Texture_GetWidth(tex, false);
    const int iw = engine->Texture_GetWidth(tex, true), ih = engine->Texture_GetHeight(tex, true);
    DWORD* px = engine->Texture_Lock(tex, true);
    if (!px) return out;
    // Positions off the picture give 0, keeping w * h entries.
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            out.push_back(x >= 0 && y >= 0 && x < iw && y < ih ? px[size_t(y) * stride + x] : 0);
    engine->Texture_Unlock(tex);
    return out;
}
