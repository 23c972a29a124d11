// Shared helpers for the engine tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/hge.h"

// Sets an environment variable for the scope, restoring the old value.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();

private:
    std::string name_;
    std::string old_;
    bool had_;
};

// A fresh directory, removed with its contents at the end of the scope.
class TempDir {
public:
    explicit TempDir(const std::string& parent = "/tmp");
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// n bytes of noise, the same for the same seed.
std::string Noise(size_t n, uint32_t seed);

struct PackEntry {
    std::string name;
    std::string data;
};
// Writes a zip archive whose entries are encrypted with `method`
// (ZIP_EM_AES_256, ZIP_EM_TRAD_PKWARE) under `password`.
// `compression` a libzip method: ZIP_CM_DEFAULT (deflate) or ZIP_CM_STORE as
// the game's own pack is written.
void WritePack(const std::string& path, const std::string& password, int method, const std::vector<PackEntry>& entries,
               int compression = -1);

// An axis-aligned quad from (x1, y1) to (x2, y2), one colour, texture
// coordinates from (u1, v1) to (u2, v2).
hgeQuad MakeQuad(float x1, float y1, float x2, float y2, DWORD color, HTEXTURE tex = 0, int blend = BLEND_DEFAULT,
                 float u1 = 0, float v1 = 0, float u2 = 1, float v2 = 1);

// One pixel of the frame being drawn, 0xAARRGGBB with alpha forced opaque.
uint32_t PixelAt(int x, int y);

// Channel-wise comparison within a tolerance; alpha is ignored.
::testing::AssertionResult ColorNear(uint32_t actual, uint32_t expected, int tolerance = 2);

// The engine, initiated headless with a small window; released at the end.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual int screenWidth() const { return 64; }
    virtual int screenHeight() const { return 64; }

    HGE* hge = nullptr;
};
