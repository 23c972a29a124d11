/*
 * Formats log calls into a list that tests can read, and builds paths under /fake/ in a buffer the
 * object owns.
 */
#include "support/fake_engine.h"

#include <cstdarg>
#include <cstdio>

void FakeEngine::System_Log(const char* format, ...)
{
    // A longer message is cut to 1023 characters.
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    log.emplace_back(line);
}

char* FakeEngine::Resource_MakePath(const char* filename)
{
    path_ = std::string("/fake/") + (filename ? filename : "");
    return path_.data();
}
