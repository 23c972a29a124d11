// The desktop clipboard as UTF-16 text, on SDL's clipboard (UTF-8). It works
// headless too: without a desktop clipboard SDL keeps the text in-process.
// The video subsystem must be running.
#pragma once

#include <string>

// Replaces the clipboard's content; false when it could not be set.
bool SetClipboardUnicode(const std::u16string& text);
// The clipboard's text; false (and out empty) when there is none or it
// cannot be read. Bytes that are not UTF-8 come as U+FFFD.
bool GetClipboardUnicode(std::u16string& out);
// Leaves the clipboard without text.
void EmptyClipboard();
