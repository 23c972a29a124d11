// Files: the executable's folder, resource packs (password-protected zip
// archives) and the disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/engine_impl.h"
#include "engine/opened_files.h"
#include "platform/files.h"
#include "platform/user_files.h"

namespace engine {

namespace {

std::string Normalize(const char* name)
{
    std::string s = name;
    for (char& c : s)
        if (c == '\\') c = '/';
    while (s.compare(0, 2, "./") == 0) s.erase(0, 2);
    return s;
}

// Pictures, sounds and scripts of the game folder are a few megabytes at
// most; a file far beyond that is not one of them.
constexpr size_t kLargestResourceFile = 64u << 20;

// False when the file is missing or refused; a refusal other than a missing
// file is logged by the caller with `why`.
bool ReadWholeFile(const std::string& path, void*& data, DWORD& size, std::string& why)
{
    std::string bytes;
    const ReadStatus status = ReadSmallFile(path, kLargestResourceFile, bytes, why);
    if (status != ReadStatus::Read) {
        if (status == ReadStatus::CannotOpen && errno == ENOENT) why.clear();
        return false;
    }
    char* copy = static_cast<char*>(std::malloc(bytes.size() ? bytes.size() : 1));
    if (!copy) return false;
    std::memcpy(copy, bytes.data(), bytes.size());
    data = copy;
    size = DWORD(bytes.size());
    return true;
}

// Reads one whole entry; false on any error (wrong password, bad CRC, ...),
// with libzip's message and error code.
bool ReadEntry(zip_t* archive, zip_uint64_t index, void*& data, DWORD& size, std::string& error, int* code = nullptr)
{
    zip_stat_t st;
    if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > 0x7FFFFFFF) {
        error = zip_strerror(archive);
        if (code) *code = zip_error_code_zip(zip_get_error(archive));
        return false;
    }
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file) {
        error = zip_strerror(archive);
        if (code) *code = zip_error_code_zip(zip_get_error(archive));
        return false;
    }
    size_t length = size_t(st.size);
    char* bytes = static_cast<char*>(std::malloc(length ? length : 1));
    size_t done = 0;
    bool ok = bytes != nullptr;
    while (ok && done < length) {
        zip_int64_t n = zip_fread(file, bytes + done, length - done);
        if (n <= 0)
            ok = false;
        else
            done += size_t(n);
    }
    // Reading to the end checks the CRC, which catches a wrong password
    // that passed the one-byte check of the traditional encryption.
    char probe;
    if (ok && zip_fread(file, &probe, 1) != 0) ok = false;
    if (!ok) {
        error = zip_file_strerror(file);
        if (code) *code = zip_error_code_zip(zip_file_get_error(file));
    }
    zip_fclose(file);
    if (!ok) {
        std::free(bytes);
        return false;
    }
    data = bytes;
    size = DWORD(length);
    return true;
}

}  // namespace

char* Engine::Resource_MakePath(const char* filename)
{
    if (!filename) {
        pathBuffer_ = GameFolder();
    } else {
        std::string name = Normalize(filename);  // copy first: it may be our buffer
        pathBuffer_ = !name.empty() && name[0] == '/' ? name : GameFolder() + name;
    }
    return &pathBuffer_[0];
}

// The name inside a pack: relative names as they are, absolute ones only
// when they lie below the executable's folder.
std::string Engine::PackEntryName(const std::string& name)
{
    if (name.empty() || name[0] != '/') return name;
    const std::string& dir = GameFolder();
    if (name.size() > dir.size() && name.compare(0, dir.size(), dir) == 0) {
        std::string rest = name.substr(dir.size());
        while (rest.compare(0, 2, "./") == 0) rest.erase(0, 2);
        return rest;
    }
    return {};
}

bool Engine::Resource_AttachPack(const char* filename, const char* password)
{
    if (!filename || !*filename) return false;
    std::string path = Resource_MakePath(filename);
    for (const Pack& p : packs_)
        if (p.path == path) return true;

    // libzip's own message for a file it cannot open names no cause: ask
    // the system first.
    // Not waiting on a pipe, nor handing libzip a device.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        SetError("Resource pack " + path + " not attached: " + std::strerror(errno));
        return false;
    }
    struct stat st;
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    if (!regular) {
        SetError("Resource pack " + path + " not attached: it is not a regular file");
        return false;
    }
    NoteFileOpened(path.c_str());
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        // Missing, unreadable and damaged are told apart.
        if (code == ZIP_ER_NOENT)
            SetError("Resource pack " + path + " not attached: file not found");
        else if (code == ZIP_ER_OPEN || code == ZIP_ER_READ)
            SetError("Resource pack " + path + " not attached: can't be read (" + reason + ")");
        else
            SetError("Resource pack " + path + " not attached: the pack is damaged (" + reason + ")");
        return false;
    }
    if (password && *password) zip_set_default_password(archive, password);

    // Prove the password on the smallest encrypted entries. A wrong password
    // fails them all with libzip's password error; a damaged entry fails with
    // another one, and the pack serves the rest.
    constexpr size_t kProbes = 3;
    std::vector<std::pair<zip_uint64_t, zip_int64_t>> encrypted;  // size, index
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0) continue;
        if (!(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE) continue;
        encrypted.emplace_back(st.size, i);
    }
    std::sort(encrypted.begin(), encrypted.end());
    if (encrypted.size() > kProbes) encrypted.resize(kProbes);
    bool proven = encrypted.empty(), wrongPassword = false;
    std::vector<std::string> damaged;
    for (const auto& probe : encrypted) {
        void* data = nullptr;
        DWORD size = 0;
        std::string error;
        int reason = 0;
        if (ReadEntry(archive, zip_uint64_t(probe.second), data, size, error, &reason)) {
            std::free(data);
            proven = true;
            break;
        }
        if (reason == ZIP_ER_WRONGPASSWD || reason == ZIP_ER_NOPASSWD) {
            wrongPassword = true;
            break;
        }
        const char* name = zip_get_name(archive, zip_uint64_t(probe.second), 0);
        damaged.push_back(std::string(name ? name : "?") + ": " + error);
    }
    if (!proven) {
        std::string why = wrongPassword ? (password && *password ? "wrong password" : "no password given")
                                        : "the pack is damaged (" + damaged.front() + ")";
        SetError("Resource pack " + path + " not attached: " + why);
        zip_discard(archive);
        return false;
    }
    for (const std::string& entry : damaged) Log("Resource pack " + path + ": damaged entry " + entry);
    packs_.push_back(Pack{path, archive});
    Log("Resource pack " + path + " attached");
    return true;
}

void Engine::Resource_RemoveAllPacks()
{
    for (Pack& p : packs_) zip_discard(p.archive);
    packs_.clear();
}

bool Engine::ReadPackEntry(Pack& pack, const std::string& entry, void*& data, DWORD& size)
{
    zip_int64_t index = zip_name_locate(pack.archive, entry.c_str(), 0);
    if (index < 0) return false;
    NoteFileOpened(pack.path.c_str(), entry.c_str());
    std::string error;
    if (ReadEntry(pack.archive, zip_uint64_t(index), data, size, error)) return true;
    Log("Resource pack " + pack.path + ": can't read " + entry + ": " + error);
    return false;
}

void* Engine::Resource_Load(const char* filename, DWORD* size)
{
    if (size) *size = 0;
    if (!filename || !*filename) return nullptr;
    std::string name = Normalize(filename);
    void* data = nullptr;
    DWORD length = 0;

    std::string entry = PackEntryName(name);
    if (!entry.empty()) {
        for (Pack& pack : packs_) {
            if (ReadPackEntry(pack, entry, data, length)) {
                if (size) *size = length;
                return data;
            }
        }
    }
    std::string path = name[0] == '/' ? name : GameFolder() + name;
    std::string why;
    if (!ReadWholeFile(path, data, length, why)) {
        if (!why.empty()) Log("File " + path + " not read: " + why);
        return nullptr;
    }
    if (size) *size = length;
    return data;
}

void Engine::Resource_Free(void* res) { std::free(res); }

}  // namespace engine
