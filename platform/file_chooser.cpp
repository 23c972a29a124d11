/*
 * Settles a file request from one of two sources. An answer queued ahead is taken first and ends
 * the call without opening the dialogs module; otherwise the module is opened and its chooser
 * runs. Reasons for having no file to give are written to the engine's log here.
 */
#include "platform/file_chooser.h"

#include "engine/hge.h"
#include "engine/modal.h"
#include "platform/desktop_dialogs.h"
#include "platform/path_names.h"

namespace {

void Log(const std::string& line)
{
    HGE* engine = hgeCreate(HGE_VERSION);
    engine->System_Log("%s", line.c_str());
    engine->Release();
}

}  // namespace

std::string WithDefaultExtension(const std::string& path, const std::string& ext, FileDialogMode mode)
{
    const std::string name = BaseName(path);
    if (name.empty() || ext.empty()) return path;
    // A dot in first place is no extension, so saving ".save" gives ".save.tvr", and "game."
    // becomes "game.tvr" without a second dot.
    const size_t dot = name.rfind('.');
    const bool trailingDot = dot == name.size() - 1;
    const bool hasExtension = dot != std::string::npos && dot > 0 && !trailingDot;
    if (hasExtension) return path;
    const std::string extended = (trailingDot ? path : path + ".") + ext;
    if (mode == FileDialogMode::Save) return extended;
    return !PathExists(path) && PathExists(extended) ? extended : path;
}

bool ChooseFile(const FileDialogSetup& setup, FileDialogMode mode, std::string& fileName)
{
    const engine::FileAnswer answer = engine::TakeFileAnswer();
    if (answer.kind == engine::FileAnswer::Kind::Cancel) {
        Log("File dialog: cancelled by the drive script");
        return false;
    }
    if (answer.kind == engine::FileAnswer::Kind::Path) {
        fileName = WithDefaultExtension(answer.path, setup.defaultExtension, mode);
        Log("File dialog: " + fileName + " chosen by the drive script");
        return true;
    }

    // Made before the module is opened and kept until the return, so it spans the whole dialog.
    engine::ModalStep hold;
    std::string why;
    const DesktopDialogs* dialogs = OpenDesktopDialogs(setup.owner, why);
    if (!dialogs) {
        Log("No file chooser: " + why);
        return false;
    }
    return dialogs->chooseFile(setup, mode, fileName);
}
