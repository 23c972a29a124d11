/*
 * Turns the settings panel's values into short "key = value" text and back, and keeps that text in
 * the player's configuration folder. Loading goes from path to bounded read to parse, and hands
 * values over only when at least one was understood; saving formats everything and replaces the
 * file.
 */
#include "screens/remembered_volumes.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/files.h"
#include "platform/settings.h"
#include "platform/user_files.h"
#include "toolkit/app.h"

namespace {

bool ParseVolume(const std::string& text, float& volume)
{
    if (text.empty()) return false;
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    // The whole text must be a number: "0.5x" leaves end at the x and is refused, as are
    // infinities and NaN. Finite values out of range are held instead, so 1.7 becomes 1.
    if (!end || *end || !std::isfinite(v)) return false;
    volume = v < 0 ? 0 : v > 1 ? 1 : v;
    return true;
}

bool ParseSwitch(const std::string& text, bool& on)
{
    if (text != "0" && text != "1") return false;
    on = text == "1";
    return true;
}

}  // namespace

bool ParseVolumes(const std::string& text, Volumes& volumes)
{
    // The parser stands left of || in each branch below; the other way round, one value read would
    // stop later ones from being parsed.
    bool any = false;
    ForEachSettingLine(text, [&](const std::string& key, const std::string& value) {
        if (key == "effects")
            any = ParseVolume(value, volumes.effects) || any;
        else if (key == "music")
            any = ParseVolume(value, volumes.music) || any;
        else if (key == "show_next")
            any = ParseSwitch(value, volumes.showNextBalls) || any;
    });
    return any;
}

std::string FormatVolumes(const Volumes& volumes)
{
    std::ostringstream out;
    out << "# Tavorine's settings panel as the player left it: the sound volumes,\n"
           "# 0 (silent) to 1 (full), and show_next, 1 to show the next balls.\n";
    out << "effects = " << volumes.effects << "\n";
    out << "music = " << volumes.music << "\n";
    out << "show_next = " << (volumes.showNextBalls ? 1 : 0) << "\n";
    return out.str();
}

std::string VolumesPath() { return UserFilePath(UserFileKind::Config, "volumes.conf"); }

bool LoadRememberedVolumes(Volumes& volumes)
{
    std::string path = VolumesPath();
    if (path.empty()) return false;
    // A few lines; anything larger is not this file.
    constexpr size_t kLargestVolumesFile = 64 * 1024;
    std::string text, why;
    const ReadStatus status = ReadSmallFile(path, kLargestVolumesFile, text, why);
    // Only a missing file stays silent; other failures are logged. This relies on errno still
    // being the one ReadSmallFile left, so no call may come between.
    if (status != ReadStatus::Read) {
        // No file yet is the usual first run.
        if (status != ReadStatus::CannotOpen || errno != ENOENT)
            if (hge) hge->System_Log("Remembered settings %s not read: %s", path.c_str(), why.c_str());
        return false;
    }
    // Parsing starts from a copy of the caller's values, so keys the file lacks keep them.
    Volumes read = volumes;
    if (!ParseVolumes(text, read)) return false;
    volumes = read;
    return true;
}

bool SaveRememberedVolumes(const Volumes& volumes, std::string& why)
{
    std::string path = VolumesPath();
    if (path.empty()) {
        why = "no folder for the player's settings";
        return false;
    }
    return ReplaceFile(path, FormatVolumes(volumes), why);
}
