/*
 * Turns settings text into a Settings value in layers. A line splitter hands trimmed pairs to a
 * callback, the parser keeps the keys it knows, and the loader puts a size-limited file read in
 * front. The first call for this run's settings caches the result, so later edits to the file go
 * unseen until a restart.
 */
#include "platform/settings.h"

#include <sstream>

#include "platform/files.h"
#include "platform/user_files.h"

namespace {

std::string Trim(const std::string& s)
{
    const char* blanks = " \t\r\n";
    size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

}  // namespace

void ForEachSettingLine(const std::string& text,
                        const std::function<void(const std::string& key, const std::string& value)>& take)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Trimming first drops the "\r" of CRLF files and lets an indented # count as a comment.
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        // Only the first "=" splits: "key = a=b" gives "key" and "a=b".
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        take(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
    }
}

Settings ParseSettings(const std::string& text)
{
    Settings settings;
    // A repeated key overrides the earlier one, but an empty codepage leaves the current value.
    ForEachSettingLine(text, [&](const std::string& key, const std::string& value) {
        if (key == "pack_password")
            settings.packPassword = value;
        else if (key == "homepage")
            settings.homepage = value;
        else if (key == "codepage" && !value.empty())
            settings.codepage = value;
    });
    return settings;
}

Settings LoadSettings(const std::string& path)
{
    // A handful of lines; a settings file this large is something else.
    constexpr size_t kLargestSettingsFile = 64 * 1024;
    std::string text, why;
    if (ReadSmallFile(path, kLargestSettingsFile, text, why) != ReadStatus::Read) {
        Settings settings;
        settings.problem = why;
        return settings;
    }
    return ParseSettings(text);
}

std::string GameSettingsPath() { return GameFolder() + "tavorine.conf"; }

const Settings& GameSettings()
{
    static const Settings settings = LoadSettings(GameSettingsPath());
    return settings;
}
