// Shared helpers for the toolkit tests: an engine reference held for the
// test's length, captured log lines and drawn quads, and scratch files.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/hge.h"
#include "support/scratch_files.h"

// Keeps the engine alive for a test, so textures made in it stay valid.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A texture of the given size filled with one ARGB colour.
    HTEXTURE makeTexture(int width, int height, DWORD color = 0xFFFFFFFF);

    HGE* engine = nullptr;
    std::vector<HTEXTURE> textures;
};

// Collects every engine log line while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines;
};

// Collects every quad handed to the engine while alive.
class QuadCapture {
public:
    QuadCapture();
    ~QuadCapture();
    std::vector<hgeQuad> quads;
};

// A fresh, empty folder below the test temp folder, removed with its contents.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    std::string path;
};
// Path of a fixture in tests/toolkit/data.
std::string DataPath(const std::string& name);
