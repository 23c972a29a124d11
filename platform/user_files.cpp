/*
 * Finds the game's folder from the running executable and decides where each file the game writes
 * belongs. The layout is worked out once, on first use, and kept for the run. Write paths then go
 * through one test, beside the game or not, and fall back to a per-user folder that is created on
 * demand. Folder strings end in '/' so that callers can append a name directly, and an empty
 * result means that no folder could be had.
 */
#include "platform/user_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ParentOf(const std::string& path)
{
    // The search starts before the last character, so a closing slash is not the one found:
    // "/opt/game/bin/" gives "/opt/game/", and "/" stays "/".
    size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

struct Layout {
    std::string folder;      // ends in '/'
    bool installed = false;  // bin/ + share/tavorine/
};

const Layout& GameLayout()
{
    static const Layout layout = [] {
        Layout l;
        l.folder = ExecutableFolder();
        if (l.folder.empty()) {
            char buf[PATH_MAX];
            char* cwd = getcwd(buf, sizeof buf);
            l.folder = cwd ? std::string(cwd) + "/" : "./";
        }
        const std::string exeFolder = l.folder;
        // A bin folder alone does not make an install: share/tavorine must exist next to it, or
        // the executable's own folder stays the game folder. For "/usr/bin/" the folder tried is
        // "/usr/share/tavorine".
        if (exeFolder.size() > 5 && exeFolder.compare(exeFolder.size() - 5, 5, "/bin/") == 0) {
            std::string share = ParentOf(exeFolder) + "share/tavorine";
            char real[PATH_MAX];
            if (IsDirectory(share) && realpath(share.c_str(), real)) {
                l.folder = std::string(real) + "/";
                l.installed = true;
            }
        }
        return l;
    }();
    return layout;
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return pw->pw_dir;
    return {};
}

// An XDG base directory: the variable when it holds an absolute path (the
// base-directory convention ignores relative ones), else the default
// below the home folder.
std::string XdgFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value && *value == '/') return value;
    std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/" + fallback;
}

// mkdir -p; new folders are the player's own (0700, as XDG asks).
bool MakeFolders(const std::string& path)
{
    if (path.empty()) return false;
    std::string partial;
    for (size_t i = 0; i < path.size(); ++i) {
        partial += path[i];
        // Each slash ends one level, so "/a/b/" tries "/a", "/a/" and "/a/b" in some form; the
        // root alone is skipped. EEXIST is accepted even for a plain file, which is why the whole
        // path is checked as a directory at the end.
        if ((path[i] == '/' || i + 1 == path.size()) && partial.size() > 1) {
            if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    return IsDirectory(path);
}

std::string PerUserFolder(UserFileKind kind)
{
    std::string base;
    switch (kind) {
    case UserFileKind::Data: base = XdgFolder("XDG_DATA_HOME", ".local/share"); break;
    case UserFileKind::State: base = XdgFolder("XDG_STATE_HOME", ".local/state"); break;
    case UserFileKind::Config: base = XdgFolder("XDG_CONFIG_HOME", ".config"); break;
    }
    if (base.empty()) return {};
    std::string folder = base + "/tavorine/";
    return MakeFolders(folder) ? folder : std::string();
}

// Creating a file in a folder takes search permission as well as write permission.
bool WritableFolder(const std::string& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

bool BesideTheGame(UserFileKind kind, const std::string& folder)
{
    return kind != UserFileKind::Config && !GameLayout().installed && WritableFolder(folder);
}

}  // namespace

const std::string& ExecutableFolder()
{
    static const std::string folder = [] {
        char buf[PATH_MAX];
        // readlink adds no terminating zero, so the string is built from the returned length.
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) return std::string();
        std::string path(buf, size_t(n));
        return path.erase(path.rfind('/') + 1);
    }();
    return folder;
}

const std::string& GameFolder() { return GameLayout().folder; }

std::string UserFileFolder(UserFileKind kind)
{
    if (BesideTheGame(kind, GameFolder())) return GameFolder();
    return PerUserFolder(kind);
}

std::string PerUserFileFolder(UserFileKind kind) { return PerUserFolder(kind); }

std::string UserFilePath(UserFileKind kind, const std::string& besideGame)
{
    std::string beside = GameFolder() + besideGame;
    // The test is on the file's own folder, not the game folder: "script/score" needs a writable
    // script/. Otherwise only "score" is kept, below the per-user folder.
    if (BesideTheGame(kind, ParentOf(beside))) return beside;
    std::string folder = PerUserFolder(kind);
    if (folder.empty()) return {};
    size_t slash = besideGame.find_last_of('/');
    return folder + (slash == std::string::npos ? besideGame : besideGame.substr(slash + 1));
}
