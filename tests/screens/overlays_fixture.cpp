/*
 * Puts the game's globals into a known state around each overlay test and turns recorded quads
 * back into picture names. WritePak writes the bitmaps with their script and remembers their
 * sizes; PictureOf later matches a quad's texture width against that list, and Drawn and QuadsOf
 * build on it. EmptyBoard and PutBall edit the board's position and then sync the view to it.
 */
#include "overlays_fixture.h"

#include "board/board.h"
#include "board/clock.h"
#include "board/game_phase.h"
#include "scores/score_table.h"
#include "screens/game_over.h"
#include "screens/in_game_menu.h"
#include "screens/navigator.h"
#include "screens/scene.h"
#include "toolkit/app.h"

void OverlayTest::SetUp()
{
    // The base comes first because it creates the engine that textures and strips need.
    ScreensTest::SetUp();
    pictures_.clear();
    currentScene = SceneId::Game;
    gamePhase = GamePhase::Idle;
    menuOpen = false;
    menuReturnPhase = GamePhase::Idle;
    helpReturnScene = settingsReturnScene = SceneId::StartMenu;
    helpReturnPhase = settingsReturnPhase = GamePhase::Idle;
    gameOverActive = false;
    scoreQualifies = false;
    scoreTable.fillDefaults();
    clockSeconds = clockMinutes = clockHours = 0;
    CreateBoard(10, 10);
    SetBoardScore(0);
}

void OverlayTest::TearDown()
{
    // EmptyBoard's ball strip belongs to the base fixture, so the ball animations are cleared
    // before the base TearDown destroys it.
    for (int color = 1; color <= kBallColors; ++color)
        for (BallState s : {BallState::Normal, BallState::Hit, BallState::Remove, BallState::Select})
            SetBallAnimation(color, s, nullptr);
    CreateBoard(10, 10);
    currentScene = SceneId::StartMenu;
    gamePhase = GamePhase::Idle;
    menuOpen = false;
    scoreTable.fillDefaults();
    ScreensTest::TearDown();
}

std::string OverlayTest::WritePak(const std::string& file, const std::vector<Picture>& pictures)
{
    std::string pak;
    for (const Picture& p : pictures) {
        // The bitmap holds all frames side by side while the rect covers just the first: 3 frames
        // of 30 by 20 give a 90 by 20 file and the rect 0,0,30,20.
        const std::string path = WritePicture(p.name + ".bmp", p.frames * p.width, p.height);
        pak += "Animation \"" + p.name + "\"\n{\n texture = \"" + path + "\"\n rect = 0,0," + std::to_string(p.width) +
               "," + std::to_string(p.height) + "\n frames = " + std::to_string(p.frames) + "\n}\n";
        pictures_.push_back(p);
    }
    return WriteFile(file, pak);
}

std::string OverlayTest::PictureOf(const hgeQuad& quad) const
{
    if (!quad.tex) return "shade";
    // True asks for the image's own width, without any padding of the texture.
    const int w = hge->Texture_GetWidth(quad.tex, true);
    for (const Picture& p : pictures_)
        if (w == p.frames * p.width) return p.name;
    return "?";
}

std::vector<std::string> OverlayTest::Drawn() const
{
    std::vector<std::string> names;
    for (const hgeQuad& q : quads) names.push_back(PictureOf(q));
    return names;
}

std::vector<hgeQuad> OverlayTest::QuadsOf(const std::string& picture) const
{
    std::vector<hgeQuad> out;
    for (const hgeQuad& q : quads)
        if (PictureOf(q) == picture) out.push_back(q);
    return out;
}

void OverlayTest::EmptyBoard()
{
    Animation* ball = MakeStrip(1, 40, 40);
    for (int color = 1; color <= kBallColors; ++color)
        for (BallState s : {BallState::Normal, BallState::Hit, BallState::Remove, BallState::Select})
            SetBallAnimation(color, s, ball);
    CreateBoard(10, 10);
    // Whatever CreateBoard placed is overwritten, so the board starts without balls.
    for (PositionCell& cell : board.position.cells) cell = PositionCell();
    board.position.selected = -1;
    SyncBoardView();
    SetBoardScore(0);
}

// Cells are stored row by row: column 3, row 2 on ten columns is cell 23. The indices are not
// checked, so they must lie on the board.
void OverlayTest::PutBall(int column, int row, int color)
{
    // The game is the position; the board's view follows it.
    PositionCell& cell = board.position.cells[row * board.columns + column];
    cell.color = color;
    cell.state = BallState::Normal;
    SyncBoardView();
}
