// The high-score screen: laid out from its scripts, reading the score file as
// its last step, and drawing the card, the names and the right-aligned
// scores where the layout puts them; the scene switch opens it over the
// start menu and any press closes it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/hge.h"
#include "scores/high_score_screen.h"
#include "scores/score_table.h"
#include "screens/scene.h"
#include "shell/shell.h"
#include "support/scratch_files.h"
#include "toolkit/input_state.h"

namespace {

// Loads the screen from small scratch pictures, an animation file, a layout script and a score
// file, then checks the loaded globals and the quads that rendering sends to the engine. An
// observer collects those quads in order, and the expected text is drawn with the screen's own
// font, so positions are compared without knowing the glyph sizes. Load has to come before
// rendering or Reference, since it sets up scoreFont and the layout. The score table, scene and
// input are globals, which TearDown resets for the next test.
class HighScoreScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = hgeCreate(HGE_VERSION);
        savedTable = scoreTable;
        dir = ::testing::TempDir() + "topXXXXXX";
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        WriteScratchPicture(dir, "card.bmp", 300, 400, 20, 30, 60);
        WriteScratchPicture(dir, "ok.bmp", 90, 30, 200, 120, 40);
        pak = WriteScratchFile(dir, "top.pak",
                               "Animation card { texture = \"" + dir +
                                   "/card.bmp\" rect = 0,0,300,400 }\n"
                                   "Animation okay { texture = \"" +
                                   dir + "/ok.bmp\" rect = 0,0,30,30 frames = 3 }\n");
        // Everything drawn from here on is appended to quads, so tests clear it just before the
        // rendering they want to examine.
        hgetest::SetQuadObserver([this](const hgeQuad& q) { quads.push_back(q); });
    }
    void TearDown() override
    {
        // The observer holds this fixture's address, so it is removed before the fixture goes
        // away.
        hgetest::SetQuadObserver(nullptr);
        scoreTable = savedTable;
        currentScene = SceneId::StartMenu;
        // Lets go of the mouse button and pointer position a test set, which would otherwise still
        // be there for the next test.
        std::memset(&inputState, 0, sizeof inputState);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        engine->Release();
    }

    void Load(const std::string& script, const std::string& scores = "")
    {
        const std::string layout = WriteScratchFile(dir, "top.lua", script);
        // Empty scores name a file that does not exist, which brings up the default table. A file
        // that exists but has no entries needs some text, such as a lone newline.
        const std::string scoreFile = scores.empty() ? dir + "/no-score-file" : WriteScratchFile(dir, "score", scores);
        LoadHighScoreScreen(pak.c_str(), layout.c_str(), scoreFile.c_str());
    }

    // The quads the font draws for text at (x, y), as a reference.
    std::vector<hgeQuad> Reference(float x, float y, const std::u16string& text)
    {
        // The font's quads go through the same observer, so they land at the end of quads. They
        // are copied from start onwards and cut off again, which leaves the recorded rendering as
        // it was.
        const size_t start = quads.size();
        scoreFont->drawText(x, y, text.c_str());
        std::vector<hgeQuad> drawn(quads.begin() + long(start), quads.end());
        quads.resize(start);
        return drawn;
    }

    static ::testing::AssertionResult SameQuads(const std::vector<hgeQuad>& a, size_t from,
                                                const std::vector<hgeQuad>& expected)
    {
        // Checked before any indexing, so a rendering that stopped short is a test failure and not
        // a read past the end. Quads beyond the expected ones are left to the caller to count.
        if (from + expected.size() > a.size())
            return ::testing::AssertionFailure() << "only " << a.size() << " quads drawn";
        for (size_t i = 0; i < expected.size(); ++i) {
            const hgeQuad& q = a[from + i];
            const hgeQuad& e = expected[i];
            // The texture, the first corner and the x of the opposite corner are compared exactly,
            // which works because both sides come from the same font calls with whole-number
            // positions.
            if (q.tex != e.tex || q.v[0].x != e.v[0].x || q.v[0].y != e.v[0].y || q.v[2].x != e.v[2].x)
                return ::testing::AssertionFailure() << "quad " << from + i << " at " << q.v[0].x << "," << q.v[0].y
                                                     << ", expected " << e.v[0].x << "," << e.v[0].y;
        }
        return ::testing::AssertionSuccess();
    }

    HGE* engine = nullptr;
    ScoreTable savedTable;
    std::string dir, pak;
    std::vector<hgeQuad> quads;
};

// The fractions show which values are cut to whole numbers: back_posx 50.7 becomes 50, while
// ok_posx 240.5 stays 240.5.
const char* const kLayout =
    "font_size = 12.9\n"
    "back = 'card'\n back_posx = 50.7\n back_posy = 20.2\n"
    "font_posx1 = 30.9\n font_posx2 = 180.5\n font_posy = 60.99\n font_dify = 25.5\n"
    "ok = 'okay'\n ok_num = 3\n ok_posx = 240.5\n ok_posy = 380\n";

TEST_F(HighScoreScreenTest, LoadsItsLayoutThenTheScoreFile)
{
    // Emptied first, so the count of 2 checked at the end can only come from the score file.
    scoreTable.count = 0;
    Load(kLayout, "numplayer 2\nname A\nscore 900\nname B\nscore 40\n");
    ASSERT_NE(scoreFont, nullptr);
    EXPECT_EQ(scoreFont->getSize(), 12.0f) << "the size is truncated";
    EXPECT_EQ(scoreFont->getColor(0), 0xFFFFFFFFu);
    EXPECT_EQ(highScoreBackX, 50);
    EXPECT_EQ(highScoreBackY, 20);
    EXPECT_EQ(highScoreNameX, 30);
    EXPECT_EQ(highScoreScoreX, 180);
    EXPECT_EQ(highScoreFirstRowY, 60);
    // The pitch is cut before it is multiplied: the third row is 2 * 25 = 50 below the first, not
    // 51.
    EXPECT_EQ(highScoreRowPitch, 25);
    ASSERT_NE(highScoreResources.background.animation, nullptr);
    EXPECT_EQ(highScoreResources.background.x, 50.0f);
    EXPECT_EQ(highScoreResources.background.y, 20.0f);
    ASSERT_FALSE(highScoreOkButton.empty());
    EXPECT_EQ(highScoreOkButton.x, 240.5f);
    // The width is that of one frame, 30, and not of the 90 wide picture: 240.5 + 30 = 270.5. The
    // bottom is 380 + 30 = 410.
    EXPECT_EQ(highScoreOkButton.right, 270.5f);
    EXPECT_EQ(highScoreOkButton.bottom, 410.0f);
    EXPECT_EQ(highScoreOkButton.frames, 3);
    ASSERT_EQ(scoreTable.count, 2);
    EXPECT_STREQ(scoreTable.entries[1].name, "B");
}

TEST_F(HighScoreScreenTest, DrawsEachEntryAtItsRow)
{
    // The first name is four bytes in GBK, two for each Chinese character, and has to come out as
    // the two characters of the first row below.
    Load(kLayout, "numplayer 3\nname \xD5\xC5\xC8\xFD\nscore 5000\nname Zoe\nscore 40\nname x\nscore -7\n");
    quads.clear();
    RenderHighScoreScreen();
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads[0].v[0].x, 50.0f) << "the card first";
    EXPECT_EQ(quads[0].v[0].y, 20.0f);
    // Rows at 20 + 60 + 25 i; names from x 80, scores in ten cells from 230.
    struct Row {
        std::u16string name, score;
    };
    const Row rows[] = {{u"张三", u"      5000"}, {u"Zoe", u"        40"}, {u"x", u"        -7"}};
    // Index 0 is the card; from here at moves past each name and score in the order they are
    // drawn.
    size_t at = 1;
    for (int i = 0; i < 3; ++i) {
        // The card's own position is added to the layout's: 20 + 60 = 80 for the first row, then
        // 105 and 130. Likewise 50 + 30 = 80 for names and 50 + 180 = 230 for scores.
        const float y = 80.0f + 25 * i;
        const std::vector<hgeQuad> name = Reference(80, y, rows[i].name);
        const std::vector<hgeQuad> score = Reference(230, y, rows[i].score);
        EXPECT_TRUE(SameQuads(quads, at, name)) << "name of row " << i;
        at += name.size();
        EXPECT_TRUE(SameQuads(quads, at, score)) << "score of row " << i;
        at += score.size();
    }
    // Reference left quads at its rendered length, so this count also shows that nothing extra was
    // drawn between the rows and the button.
    ASSERT_EQ(quads.size(), at + 1) << "then the OK button";
    EXPECT_EQ(quads.back().v[0].x, 240.5f);
}

TEST_F(HighScoreScreenTest, WithoutAScoreFileTheDefaultsShow)
{
    Load(kLayout);
    quads.clear();
    RenderHighScoreScreen();
    const std::vector<hgeQuad> first = Reference(80, 80, u"Zelk小游戏9");
    const std::vector<hgeQuad> score = Reference(230, 80, u"      5000");
    EXPECT_TRUE(SameQuads(quads, 1, first));
    EXPECT_TRUE(SameQuads(quads, 1 + first.size(), score));
    // Ten rows of eight and ten characters, the card and the button.
    EXPECT_EQ(quads.size(), 1 + 10 * (8 + 10) + 1u);
}

TEST_F(HighScoreScreenTest, AnEmptyTableShowsOnlyTheCard)
{
    // The newline makes Load write a real file without entries; an empty string would mean no file
    // and bring up the ten default rows.
    Load(kLayout, "\n");
    quads.clear();
    RenderHighScoreScreen();
    ASSERT_EQ(quads.size(), 2u) << "card and button";
    EXPECT_EQ(quads[0].v[0].x, 50.0f);
}

TEST_F(HighScoreScreenTest, MissingNamesLeaveNoCardOrButtonButStillShowTheTable)
{
    // The script sets neither back nor ok, so there is no animation to look up for either, while
    // the font and column values are enough for the rows.
    Load("font_size = 12\n font_posx1 = 10\n font_posx2 = 100\n font_posy = 5\n font_dify = 20\n",
         "numplayer 1\nname A\nscore 3\n");
    EXPECT_EQ(highScoreResources.background.animation, nullptr);
    EXPECT_TRUE(highScoreOkButton.empty());
    quads.clear();
    RenderHighScoreScreen();
    EXPECT_EQ(quads.size(), 11u) << "one name and ten score cells";
    EXPECT_EQ(scoreTable.count, 1);
}

TEST_F(HighScoreScreenTest, TheSceneOpensOverTheStartMenuAndAnyPressCloses)
{
    Load(kLayout, "numplayer 1\nname A\nscore 3\n");
    currentScene = SceneId::HighScores;
    quads.clear();
    RenderScene();
    // The start menu's own pictures come first; the card is in the middle.
    bool card = false;
    for (const hgeQuad& q : quads) card = card || (q.v[0].x == 50.0f && q.v[0].y == 20.0f);
    EXPECT_TRUE(card);
    EXPECT_EQ(quads.back().v[0].x, 240.5f) << "the OK button last";

    // The pointer over OK lights it; a press anywhere closes the table.
    std::memset(&inputState, 0, sizeof inputState);
    // Inside the button, which spans 240.5 to 270.5 across and 380 to 410 down. No key is down, so
    // this update may light it but must not close the table.
    inputState.mouseX = 250;
    inputState.mouseY = 390;
    UpdateScene(1.0f / 60);
    EXPECT_EQ(highScoreOkButton.state, ButtonState::Hover);
    EXPECT_EQ(currentScene, SceneId::HighScores);
    // Outside both the button and the card, whose corner is at 50,20, so the press that closes the
    // table is not a click on either.
    inputState.mouseX = 5;
    inputState.mouseY = 5;
    inputState.keys[HGEK_LBUTTON] = true;
    UpdateScene(1.0f / 60);
    EXPECT_EQ(currentScene, SceneId::StartMenu);
    EXPECT_EQ(highScoreOkButton.state, ButtonState::Normal) << "unlit when the table opens again";
}

}  // namespace
