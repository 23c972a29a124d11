/*
 * Drives a text box frame by frame: input lines go in through Feed, Frame updates and renders the
 * box, and an observer gathers the quads drawn. MakeBox has to come before Frame, Click or Text,
 * which use the box without checking for it.
 */
#include "text/text_box_fixture.h"

#include <SDL.h>

#include "platform/codepage.h"

void TextBoxTest::SetUp()
{
    texttest::ResetTextBoxes();
    hge = hgeCreate(HGE_VERSION);
    hge->System_SetState(HGE_SCREENWIDTH, 240);
    hge->System_SetState(HGE_SCREENHEIGHT, 80);
    hge->System_SetState(HGE_CODEPAGE, "GBK");
    ASSERT_TRUE(hge->System_Initiate()) << hge->System_GetErrorMessage();
    SDL_SetClipboardText("");
    hgetest::SetQuadObserver([this](const hgeQuad& q) { quads.push_back(q); });
}

void TextBoxTest::TearDown()
{
    hgetest::SetQuadObserver(nullptr);
    // The box goes while the engine is still up; shutdown and release follow it.
    box.reset();
    texttest::ResetTextBoxes();
    hge->System_Shutdown();
    hge->Release();
}

void TextBoxTest::MakeBox(int fontSize)
{
    box = std::make_unique<TextInputBox>(fontSize);
    Frame(0);
}

void TextBoxTest::Feed(const std::string& line) { ASSERT_TRUE(hgetest::FeedInput(line)) << line; }

void TextBoxTest::Press(int vk, bool ctrl)
{
    const std::string code = std::to_string(vk);
    if (ctrl) Feed("key 17 down");
    Feed("key " + code + " down");
    Feed("key " + code + " up");
    if (ctrl) Feed("key 17 up");
}

void TextBoxTest::Frame(float dt)
{
    quads.clear();
    box->update(dt);
    hge->Gfx_BeginScene(0);
    hge->Gfx_Clear(0xFFFFFFFF);
    box->render(kX, kY);
    hge->Gfx_EndScene();
    // Comes last, so the update above still sees this frame's key and button edges.
    hgetest::NewInputFrame();
}

void TextBoxTest::Click(float x, float y)
{
    Feed("mouse " + std::to_string(x) + " " + std::to_string(y));
    Feed("down");
    // Runs between press and release, so the box sees the button down for a frame.
    Frame();
    Feed("up");
    Frame();
}

std::string TextBoxTest::Text() const { return Utf16ToCodePage(box->text(), "UTF-8"); }

std::string TextBoxTest::Clipboard()
{
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

void TextBoxTest::SetClipboard(const std::string& utf8) { SDL_SetClipboardText(utf8.c_str()); }

const hgeQuad* TextBoxTest::CaretQuad() const
{
    // Glyph quads have a texture, so black text is not taken for the caret. The pointer is good
    // only until the next Frame clears the vector.
    for (const hgeQuad& q : quads)
        if (q.tex == 0 && q.v[0].col == 0xFF000000) return &q;
    return nullptr;
}
