#include "screens/layout_script.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <luabind/open.hpp>

void RunLayoutScript(const char* path, const LayoutRegistrations& registrations,
                     const LayoutGlobalsReader& readGlobals)
{
    if (!path) return;
    lua_State* L = luaL_newstate();
    if (!L) return;
    lua_pushcfunction(L, luaopen_base);
    lua_call(L, 0, 0);
    if (registrations) {
        luabind::open(L);
        registrations(L);
    }
    // A missing or broken script, or an error while it runs, is not
    // reported: whatever the loaders built before stays.
    if (luaL_loadfile(L, path) == 0) lua_pcall(L, 0, LUA_MULTRET, 0);
    lua_settop(L, 0);
    if (readGlobals) readGlobals(L);
    lua_close(L);
}

float LayoutNumber(lua_State* L, const char* key)
{
    lua_getfield(L, LUA_GLOBALSINDEX, key);
    float value = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return value;
}

const char* LayoutString(lua_State* L, const char* key)
{
    // The value stays on the stack until the state is closed, so the text
    // (also a number converted to text) lives as long as the state.
    if (!lua_checkstack(L, 1)) return nullptr;
    lua_getfield(L, LUA_GLOBALSINDEX, key);
    return lua_tolstring(L, -1, nullptr);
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

void ScreenResources::loadResources(const char* resourceScriptPath)
{
    // Never freed: copies of its pictures are drawn for the whole run.
    manager = new ResourceManager(resourceScriptPath);
}

Animation* ScreenResources::animation(const char* name) const
{
    if (!manager || !name) return nullptr;
    return manager->getAnimation(name);
}
