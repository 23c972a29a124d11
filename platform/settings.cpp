#include "platform/settings.h"

#include <fstream>
#include <sstream>

#include "engine/hge.h"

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

Settings ParseSettings(const std::string& text)
{
    Settings settings;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        if (key == "pack_password") settings.packPassword = value;
        else if (key == "homepage") settings.homepage = value;
        else if (key == "codepage" && !value.empty()) settings.codepage = value;
    }
    return settings;
}

Settings LoadSettings(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return Settings{};
    std::ostringstream text;
    text << in.rdbuf();
    return ParseSettings(text.str());
}

const Settings& GameSettings()
{
    static const Settings settings = [] {
        HGE* engine = hgeCreate(HGE_VERSION);
        std::string path = engine->Resource_MakePath("tavorine.conf");
        engine->Release();
        return LoadSettings(path);
    }();
    return settings;
}
