#include "screens/help_screen.h"

#include <memory>
#include <string>

#include "screens/navigator.h"
#include "toolkit/app.h"
#include "toolkit/input_state.h"
#include "toolkit/sprite.h"

namespace {

std::string picturePath = "image/help.png";
// Kept for the whole run once loaded.
std::unique_ptr<Sprite> helpPicture;
// A missing picture is looked for once; afterwards the screen stays white.
bool pictureTried = false;

}  // namespace

void UpdateHelpScreen()
{
    if (inputState.pressed(HGEK_LBUTTON)) Navigate(Outcome::HelpClosed);
}

void RenderHelpScreen()
{
    if (helpPicture) {
        helpPicture->render(0, 0);
        return;
    }
    if (pictureTried) return;
    pictureTried = true;
    HTEXTURE texture = hge->Texture_Load(picturePath.c_str(), 0, false);
    if (!texture) return;
    const float width = static_cast<float>(hge->Texture_GetWidth(texture, true));
    const float height = static_cast<float>(hge->Texture_GetHeight(texture, true));
    helpPicture = std::make_unique<Sprite>(texture, 0.0f, 0.0f, width, height);
}

void ResetHelpScreen(const char* path)
{
    if (helpPicture) {
        HTEXTURE texture = helpPicture->getTexture();
        helpPicture.reset();
        if (texture && hge) hge->Texture_Free(texture);
    }
    pictureTried = false;
    picturePath = path ? path : "";
}
