// The common way a screen is laid out: the screen's resource script names its
// pictures, then its Lua layout script either calls the screen's loader
// functions (each builds one button or the background) or sets globals that
// the screen reads afterwards. The run itself is toolkit/layout_script.h's;
// this part keeps what a screen builds from it.
#pragma once

#include <initializer_list>
#include <memory>

#include "screens/button.h"
#include "toolkit/animation.h"
#include "toolkit/layout_script.h"
#include "toolkit/resource_manager.h"

// A picture placed by a layout script: a private copy of a named animation
// and where it is drawn.
struct LayoutPicture {
    std::unique_ptr<Animation> animation;
    float x = 0, y = 0;

    // A null source leaves the picture empty.
    void load(const Animation* source, float x, float y);
    // Draws nothing while empty.
    void render();
};

// What every laid-out screen keeps for the whole run: its resource manager
// (built from its resource script before the layout script runs) and its
// background. The screen's buttons are globals of its own.
struct ScreenResources {
    ResourceManager* manager = nullptr;
    LayoutPicture background;

    // Builds the manager from the screen's resource script (path already
    // absolute). Loaded again (tests, tools), the old manager is freed, and
    // first everything copied from its pictures: the background and the
    // screen's buttons and pictures given here.
    void loadResources(const char* resourceScriptPath, std::initializer_list<Button*> buttons = {},
                       std::initializer_list<LayoutPicture*> pictures = {});
    // The manager's animation of that name; null when there is none.
    Animation* animation(const char* name) const;
};

// A button loader for a screen's layout script: the screen's animation of
// that name on the given button, at (x, y) with that many state frames.
template <ScreenResources* screen, Button* button>
void LoadScreenButton(const char* name, float x, float y, int frames)
{
    button->load(screen->animation(name), frames, x, y);
}
