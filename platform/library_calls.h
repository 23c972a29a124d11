// Libraries the game loads when it first needs them rather than with the
// game (the loader would map and resolve them, and what they bring, before
// the first frame), their calls kept as pointers named as the calls.
#pragma once

#include <mutex>

namespace platform {

// Opens `soname` for the rest of the run and has `each` look its calls up
// (TAVORINE_LOOK_UP_CALL for each); true when the library and every call
// were found.
bool LoadLibraryCalls(const char* soname, void (*each)(void* library, bool& all));

// The same, done the first time it is asked for (by one thread, however
// many ask at once), with the same answer after.
class LibraryCalls {
public:
    LibraryCalls(const char* soname, void (*each)(void* library, bool& all)) : soname_(soname), each_(each) {}
    bool load()
    {
        std::call_once(once_, [this] { loaded_ = LoadLibraryCalls(soname_, each_); });
        return loaded_;
    }

private:
    const char* soname_;
    void (*each_)(void* library, bool& all);
    std::once_flag once_;
    bool loaded_ = false;
};

// The call `name` of an opened library, or null.
void* LibraryCall(void* library, const char* name);

}  // namespace platform

// Inside `each`: points the pointer `name` at the library's call of that name.
#define TAVORINE_LOOK_UP_CALL(name)                                                 \
    name = reinterpret_cast<decltype(name)>(platform::LibraryCall(library, #name)); \
    all = all && name;
