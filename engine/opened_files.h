// Behind hgetest::SetFileObserver: the engine and the platform layer tell
// it each file they open for the game's data.
#pragma once

// `path` as opened; for an entry of a resource pack, the pack's path and
// the entry's name after a '/'. Nothing is built without an observer.
void NoteFileOpened(const char* path, const char* entry = nullptr);
