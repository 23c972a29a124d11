// The desktop's own file chooser (GTK 3's GtkFileChooserNative: the desktop
// portal where one runs, GTK's dialog otherwise), modal over the game window.
#pragma once

#include <string>

struct SDL_Window;

enum class FileDialogMode { Save, Open };

// What a file dialog offers; filled in once and kept for the run.
struct FileDialogSetup {
    SDL_Window* owner = nullptr;   // the game window the dialog stays over
    std::string filterName;        // the one filter's name, e.g. "Tavorine(*.tvr)"
    std::string filterPattern;     // its pattern, e.g. "*.tvr"
    std::string defaultExtension;  // without the dot, e.g. "tvr"
};

// Asks the player for a file to save to (warning before a file is replaced)
// or to open, offering the files that match the filter. fileName holds the
// path the dialog starts at (empty: the player's documents folder, else the
// home folder) and receives the chosen path, with the default extension
// added as WithDefaultExtension says. True when a file was chosen. False
// when the player cancelled, or when no chooser can open (the game window is
// on no display, or GTK cannot reach it), which goes to the log; fileName is
// then left as it was.
//
// An answer queued ahead (a drive script's "choose", a test) stands in for
// the dialog and takes the same extension step. The frame loop is held
// while the dialog is open (engine::ModalStep); music goes on, being streamed
// by its own thread.
bool ChooseFile(const FileDialogSetup& setup, FileDialogMode mode, std::string& fileName);

// The default extension for a chosen path. Saving: a file name without an
// extension (no dot after its first character, or a trailing dot) gets
// ".ext", so the file is listed under the filter when loading. Opening: a
// name without an extension that names no file gets ".ext" when that names
// one. Anything else stays as it is.
std::string WithDefaultExtension(const std::string& path, const std::string& ext, FileDialogMode mode);
