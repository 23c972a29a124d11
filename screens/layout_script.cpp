#include "screens/layout_script.h"

#include <luabind/open.hpp>

#include "platform/lua_script.h"

void RunLayoutScript(const char* path, const LayoutRegistrations& registrations,
                     const LayoutGlobalsReader& readGlobals)
{
    if (!path) return;
    lua_State* L = OpenScriptState();
    if (!L) return;
    if (registrations) {
        luabind::open(L);
        registrations(L);
    }
    // A missing or broken script, or an error while it runs, is logged;
    // whatever the loaders built before stays.
    RunScriptFile(L, path);
    if (readGlobals) {
        BeginReadingGlobals(L);
        readGlobals(L);
    }
    CloseScriptState(L);
}

float LayoutNumber(lua_State* L, const char* key)
{
    return static_cast<float>(ScriptGlobalNumber(L, key));
}

const char* LayoutString(lua_State* L, const char* key)
{
    return ScriptGlobalText(L, key);
}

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
