// The name the entry hands to the score table: one word, whole characters,
// at most 20 bytes, whatever the code page. The screen's OK and Cancel: OK
// records under the box's name, Cancel records nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "board/board.h"
#include "board/game_phase.h"
#include "engine/hge.h"
#include "scores/name_entry.h"
#include "scores/score_table.h"
#include "screens/scene.h"
#include "support/scratch_files.h"
#include "toolkit/app.h"

namespace {

struct NameCase {
    const char* label;
    const char* codepage;
    std::string typed;     // in the code page
    std::string recorded;  // playerName
};

class PlayerNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(PlayerNameTest, IsOneWordCutAtACharacterBoundary)
{
    const NameCase& c = GetParam();
    std::memset(playerName, 'x', sizeof playerName);
    SetPlayerName(c.typed.c_str(), c.codepage);
    EXPECT_EQ(std::string(playerName), c.recorded);
    EXPECT_EQ(playerName[sizeof playerName - 1], '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlayerNameTest,
    ::testing::Values(NameCase{"Plain", "GBK", "Ming", "Ming"}, NameCase{"TabBlanks", "GBK", "ab    cd", "ab____cd"},
                      NameCase{"LeadingAndTrailing", "GBK", " a ", "_a_"},
                      // 王　明 with the ideographic space an input method types.
                      NameCase{"WideBlank", "GBK", "\xCD\xF5\xA1\xA1\xC3\xF7", "\xCD\xF5_\xC3\xF7"},
                      // Ten Chinese characters are exactly 20 bytes in GBK.
                      NameCase{"TenChineseFitGbk", "GBK",
                               "\xD2\xBB\xB6\xFE\xC8\xFD\xCB\xC4\xCE\xE5\xC1\xF9\xC6\xDF\xB0\xCB\xBE\xC5\xCA\xAE",
                               "\xD2\xBB\xB6\xFE\xC8\xFD\xCB\xC4\xCE\xE5\xC1\xF9\xC6\xDF\xB0\xCB\xBE\xC5\xCA\xAE"},
                      // In UTF-8 the same ten take 30 bytes: six whole ones fit.
                      NameCase{"CutAtACharacterUtf8", "UTF-8", "一二三四五六七八九十", "一二三四五六"},
                      NameCase{"MixedUtf8", "UTF-8", "abc王小明和他的", "abc王小明和他"},
                      NameCase{"Empty", "GBK", "", ""}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

// The screen on the real engine, laid out from scratch scripts: OK at
// (100, 200) and Cancel at (300, 200), 60 by 30 each; the box at (100, 100).
// The score file goes to a scratch data folder.
class NameEntryScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        texttest::ResetTextBoxes();
        dir = ::testing::TempDir() + "entryXXXXXX";
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        const char* data = std::getenv("XDG_DATA_HOME");
        savedData = data ? data : "";
        hadData = data != nullptr;
        setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
        scoreFile = ScoreFilePath();
        if (scoreFile.compare(0, dir.size(), dir) != 0) GTEST_SKIP() << "the score file is beside the test program";

        engine = hgeCreate(HGE_VERSION);
        savedHge = hge;
        hge = engine;  // the game's own reference, which the screen uses
        engine->System_SetState(HGE_SCREENWIDTH, 400);
        engine->System_SetState(HGE_SCREENHEIGHT, 300);
        engine->System_SetState(HGE_CODEPAGE, "GBK");
        ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorMessage();

        savedTable = scoreTable;
        std::memcpy(savedName, playerName, sizeof savedName);
        savedScore = board.score;
        scoreTable.fillDefaults();
        std::strcpy(playerName, "before");
        board.score = 6000;

        WriteScratchPicture(dir, "card.bmp", 300, 200, 20, 30, 60);
        WriteScratchPicture(dir, "button.bmp", 180, 30, 200, 120, 40);
        const std::string pak = WriteScratchFile(dir, "input.pak",
                                                 "Animation card { texture = \"" + dir +
                                                     "/card.bmp\" rect = 0,0,300,200 }\n"
                                                     "Animation button { texture = \"" +
                                                     dir + "/button.bmp\" rect = 0,0,60,30 frames = 3 }\n");
        const std::string layout = WriteScratchFile(dir, "input.lua",
                                                    "back = 'card' back_posx = 50 back_posy = 50\n"
                                                    "input_posx = 100 input_posy = 100 font_size = 16\n"
                                                    "ok_name = 'button' ok_num = 3 ok_posx = 100 ok_posy = 200\n"
                                                    "cancel_name = 'button' cancel_num = 3\n"
                                                    "cancel_posx = 300 cancel_posy = 200\n");
        LoadNameEntry(pak.c_str(), layout.c_str());
        ASSERT_TRUE(nameBox);
        currentScene = SceneId::Game;
        gamePhase = GamePhase::NameEntry;
        EnterNameEntry();
        Frame();
    }
    void TearDown() override
    {
        if (engine) {
            nameBox.reset();
            texttest::ResetTextBoxes();
            engine->System_Shutdown();
            engine->Release();
            hge = savedHge;
            scoreTable = savedTable;
            std::memcpy(playerName, savedName, sizeof savedName);
            board.score = savedScore;
            currentScene = SceneId::StartMenu;
            gamePhase = GamePhase::Idle;
        }
        if (hadData)
            setenv("XDG_DATA_HOME", savedData.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // One frame of the screen: its update, then the box drawn where the
    // layout puts it, then the next frame's input edges.
    void Frame()
    {
        UpdateNameEntry();
        engine->Gfx_BeginScene(0);
        RenderNameEntry();
        engine->Gfx_EndScene();
        hgetest::NewInputFrame();
    }
    void Feed(const std::string& line) { ASSERT_TRUE(hgetest::FeedInput(line)) << line; }
    // The left button pressed at one point and released at another.
    void PressAndRelease(float x1, float y1, float x2, float y2)
    {
        Feed("mouse " + std::to_string(x1) + " " + std::to_string(y1));
        Feed("down");
        Frame();
        Feed("mouse " + std::to_string(x2) + " " + std::to_string(y2));
        Frame();
        Feed("up");
        Frame();
    }

    HGE* engine = nullptr;
    HGE* savedHge = nullptr;
    std::string dir, scoreFile, savedData;
    bool hadData = false;
    ScoreTable savedTable;
    char savedName[ScoreTable::kNameSize];
    int32_t savedScore = 0;
};

struct ButtonCase {
    const char* label;
    float pressX, releaseX;  // the buttons' middles are at x 130 (OK) and 330 (Cancel), y 215
    bool recorded;
    SceneId scene;
};

class NameEntryButtonsTest : public NameEntryScreenTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(NameEntryButtonsTest, OnlyOkRecordsAndOnlyAClickActs)
{
    const ButtonCase& c = GetParam();
    Feed("text 王小明");  // typed over the selected default name or after it: either way a name
    const std::string typed = nameBox->getText();
    ASSERT_FALSE(typed.empty());
    PressAndRelease(c.pressX, 215, c.releaseX, 215);

    EXPECT_EQ(currentScene, c.scene);
    if (c.recorded) {
        EXPECT_STREQ(scoreTable.entries[0].name, typed.c_str());
        EXPECT_EQ(scoreTable.entries[0].score, 6000);
        EXPECT_NE(ReadFileBytes(scoreFile).find("name " + typed + "\nscore 6000\n"), std::string::npos)
            << "the score file has the new entry";
    } else {
        ScoreTable defaults;
        defaults.fillDefaults();
        ASSERT_EQ(scoreTable.count, defaults.count);
        for (int i = 0; i < defaults.count; ++i) {
            EXPECT_STREQ(scoreTable.entries[i].name, defaults.entries[i].name) << i;
            EXPECT_EQ(scoreTable.entries[i].score, defaults.entries[i].score) << i;
        }
        EXPECT_STREQ(playerName, "before") << "no name was taken";
        EXPECT_FALSE(std::filesystem::exists(scoreFile)) << "no score file written";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NameEntryButtonsTest,
                         ::testing::Values(  // A recorded name opens the table over the start menu, its row lit.
                             ButtonCase{"Ok", 130, 130, true, SceneId::HighScores},
                             ButtonCase{"Cancel", 330, 330, false, SceneId::StartMenu},
                             ButtonCase{"OkReleasedOverCancel", 130, 330, false, SceneId::Game},
                             ButtonCase{"CancelReleasedOverOk", 330, 130, false, SceneId::Game}),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) {
                             return std::string(info.param.label);
                         });

}  // namespace
