/*
 * Wraps dlopen and dlsym for calls resolved at run time.
 */
#include "platform/library_calls.h"

#include <dlfcn.h>

namespace platform {

bool LoadLibraryCalls(const char* soname, void (*each)(void* library, bool& all))
{
    // RTLD_NOW makes unresolved functions fail here, not at their first call.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    bool all = true;
    each(library, all);
    return all;
}

void* LibraryCall(void* library, const char* name) { return dlsym(library, name); }

}  // namespace platform
