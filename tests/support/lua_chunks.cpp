/*
 * Compiles Lua source in a throwaway state and gathers the dumped bytes, piece by piece, in a
 * string.
 */
#include "support/lua_chunks.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

int Append(lua_State*, const void* data, size_t size, void* ud)
{
    static_cast<std::string*>(ud)->append(static_cast<const char*>(data), size);
    // Zero tells lua_dump to go on; any other value stops it.
    return 0;
}

}  // namespace

std::string PrecompiledChunk(const std::string& source)
{
    std::string chunk;
    lua_State* L = luaL_newstate();
    if (!L) return chunk;
    if (luaL_loadstring(L, source.c_str()) == 0) lua_dump(L, Append, &chunk);
    lua_close(L);
    return chunk;
}
