#include "screens/layout_script.h"

void LayoutPicture::load(const Animation* source, float left, float top)
{
    if (!source) {
        animation.reset();
        return;
    }
    animation = std::make_unique<Animation>(*source);
    x = left;
    y = top;
}

void LayoutPicture::render()
{
    if (animation) animation->render(x, y);
}

void ScreenResources::loadResources(const char* resourceScriptPath, std::initializer_list<Button*> buttons,
                                    std::initializer_list<LayoutPicture*> pictures)
{
    // At start-up there is nothing to replace; the manager then lives for
    // the whole run, since copies of its pictures are drawn until the end.
    if (manager) {
        background.load(nullptr, 0, 0);
        for (Button* button : buttons) button->load(nullptr, 0, 0, 0);
        for (LayoutPicture* picture : pictures) picture->load(nullptr, 0, 0);
        delete manager;
    }
    manager = new ResourceManager(resourceScriptPath);
}

Animation* ScreenResources::animation(const char* name) const
{
    if (!manager || !name) return nullptr;
    return manager->getAnimation(name);
}
