#include "screens/help_screen.h"

#include <memory>
#include <string>

#include "screens/navigator.h"
#include "toolkit/app.h"
#include "toolkit/input_state.h"
#include "toolkit/sprite.h"

namespace {

std::string picturePath = "image/help.png";
// The second page, the keys; none when empty.
std::string keysPicturePath = "image/help-keys.png";
// Kept for the whole run once loaded.
std::unique_ptr<Sprite> helpPicture;
std::unique_ptr<Sprite> keysPicture;
// A missing picture is looked for once; afterwards the screen stays white.
bool pictureTried = false;
// The keys page is showing.
bool onKeysPage = false;

std::unique_ptr<Sprite> LoadPicture(const std::string& path)
{
    if (path.empty()) return nullptr;
    HTEXTURE texture = hge->Texture_Load(path.c_str(), 0, false);
    if (!texture) return nullptr;
    const float width = static_cast<float>(hge->Texture_GetWidth(texture, true));
    const float height = static_cast<float>(hge->Texture_GetHeight(texture, true));
    return std::make_unique<Sprite>(texture, 0.0f, 0.0f, width, height);
}

void FreePicture(std::unique_ptr<Sprite>& picture)
{
    if (!picture) return;
    HTEXTURE texture = picture->getTexture();
    picture.reset();
    if (texture && hge) hge->Texture_Free(texture);
}

}  // namespace

void UpdateHelpScreen()
{
    // Escape and F1 close it too (the shortcut keys); other keys only turn
    // the page, so that nothing reaches what lies under it.
    const bool shift = inputState.keys[HGEK_SHIFT];
    const bool forward =
        inputState.pressed(HGEK_RIGHT) || inputState.pressed(HGEK_PGDN) || (inputState.pressed(HGEK_TAB) && !shift);
    const bool back =
        inputState.pressed(HGEK_LEFT) || inputState.pressed(HGEK_PGUP) || (inputState.pressed(HGEK_TAB) && shift);
    if (inputState.pressed(HGEK_LBUTTON))
        Navigate(Outcome::HelpClosed);
    else if (forward && keysPicture)
        onKeysPage = true;
    else if (back)
        onKeysPage = false;
}

bool HelpShowsKeys() { return onKeysPage; }

void ShowFirstHelpPage() { onKeysPage = false; }

void RenderHelpScreen()
{
    if (onKeysPage && keysPicture) {
        keysPicture->render(0, 0);
        return;
    }
    if (helpPicture) {
        helpPicture->render(0, 0);
        return;
    }
    if (pictureTried) return;
    pictureTried = true;
    helpPicture = LoadPicture(picturePath);
    // Loaded with the first page, so that turning to it shows it at once.
    keysPicture = LoadPicture(keysPicturePath);
}

void ResetHelpScreen(const char* path, const char* keysPath)
{
    FreePicture(helpPicture);
    FreePicture(keysPicture);
    pictureTried = false;
    onKeysPage = false;
    picturePath = path ? path : "";
    keysPicturePath = keysPath ? keysPath : "";
}
