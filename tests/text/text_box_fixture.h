// A text box on the real engine, initiated headless, fed input the way the
// drive script feeds it (key states, then the window messages).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/hge.h"
#include "text/text_input_box.h"

class TextBoxTest : public ::testing::Test {
protected:
    // Where the box's text area is drawn.
    static constexpr float kX = 20, kY = 30;

    void SetUp() override;
    void TearDown() override;

    // Makes the box (font size 0 is 12) and draws it once, so that it has a
    // place on the screen.
    void MakeBox(int fontSize = 16);
    // One input line as the drive script takes it: "key 65 down", "text 王".
    void Feed(const std::string& line);
    void Type(const std::string& utf8) { Feed("text " + utf8); }
    // A key pressed and released, with Ctrl held around it when asked.
    void Press(int vk, bool ctrl = false);
    // A frame: the box's update, then its render; then a new frame for the
    // input edges. Quads drawn go to `quads`.
    void Frame(float dt = 1.0f / 60);
    // Left button down at (x, y) in one frame, up in the next.
    void Click(float x, float y);
    // Puts the box's text as UTF-8; the clipboard as UTF-8.
    std::string Text() const;
    static std::string Clipboard();
    static void SetClipboard(const std::string& utf8);
    // The caret's quad in the last frame, if drawn.
    const hgeQuad* CaretQuad() const;

    HGE* hge = nullptr;
    std::unique_ptr<TextInputBox> box;
    std::vector<hgeQuad> quads;
};
