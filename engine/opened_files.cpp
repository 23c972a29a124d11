/*
 * Hands the name of an opened file to a single replaceable observer, and returns before building
 * any string when none is set.
 */
#include "engine/opened_files.h"

#include <functional>
#include <string>
#include <utility>

#include "engine/hge.h"

namespace {

std::function<void(const std::string&)> g_fileObserver;

}  // namespace

void NoteFileOpened(const char* path, const char* entry)
{
    if (!g_fileObserver) return;
    g_fileObserver(entry ? std::string(path) + "/" + entry : std::string(path));
}

namespace hgetest {

// An empty function turns the reports off again.
void SetFileObserver(std::function<void(const std::string&)> observer) { g_fileObserver = std::move(observer); }

}  // namespace hgetest
