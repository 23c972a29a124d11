// Files: the executable's folder, resource packs (password-protected zip
// archives) and the disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <future>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/engine_impl.h"
#include "engine/opened_files.h"
#include "platform/files.h"
#include "platform/library_calls.h"
#include "platform/user_files.h"

namespace engine {

namespace {

// libzip, loaded when a pack first needs it: the common pack is read
// straight from its file (pack_index.h), and libzip with the libraries it
// brings (libcrypto the largest) no longer loads with the game.
namespace zl {
#define TAVORINE_LIBZIP_CALLS(X)       \
    X(zip_open)                        \
    X(zip_discard)                     \
    X(zip_error_init_with_code)        \
    X(zip_error_strerror)              \
    X(zip_error_fini)                  \
    X(zip_set_default_password)        \
    X(zip_get_num_entries)             \
    X(zip_stat_index)                  \
    X(zip_get_name)                    \
    X(zip_fopen_index)                 \
    X(zip_fread)                       \
    X(zip_fclose)                      \
    X(zip_strerror)                    \
    X(zip_error_code_zip)              \
    X(zip_get_error)                   \
    X(zip_file_strerror)               \
    X(zip_file_get_error)              \
    X(zip_name_locate)                 \
    X(zip_encryption_method_supported) \
    X(zip_compression_method_supported)
#define TAVORINE_POINTER(name) decltype(&::name) name = nullptr;
TAVORINE_LIBZIP_CALLS(TAVORINE_POINTER)
#undef TAVORINE_POINTER

// True once the library and every call are there; it stays loaded.
bool Load()
{
    static platform::LibraryCalls libzip("libzip.so.4",
                                         [](void* library, bool& all) { TAVORINE_LIBZIP_CALLS(TAVORINE_LOOK_UP_CALL) });
    return libzip.load();
}
}  // namespace zl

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
    if (zl::zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > 0x7FFFFFFF) {
        error = zl::zip_strerror(archive);
        if (code) *code = zl::zip_error_code_zip(zl::zip_get_error(archive));
        return false;
    }
    // An entry whose cipher or compression libzip cannot read is refused
    // here, in libzip's words: libzip 1.7 leaks what it set up for one when
    // asked to open it (found by fuzzing).
    int unreadable = 0;
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && !zl::zip_encryption_method_supported(st.encryption_method, 0))
        unreadable = ZIP_ER_ENCRNOTSUPP;
    else if ((st.valid & ZIP_STAT_COMP_METHOD) && !zl::zip_compression_method_supported(st.comp_method, 0))
        unreadable = ZIP_ER_COMPNOTSUPP;
    if (unreadable) {
        zip_error_t why;
        zl::zip_error_init_with_code(&why, unreadable);
        error = zl::zip_error_strerror(&why);
        zl::zip_error_fini(&why);
        if (code) *code = unreadable;
        return false;
    }
    zip_file_t* file = zl::zip_fopen_index(archive, index, 0);
    if (!file) {
        error = zl::zip_strerror(archive);
        if (code) *code = zl::zip_error_code_zip(zl::zip_get_error(archive));
        return false;
    }
    size_t length = size_t(st.size);
    char* bytes = static_cast<char*>(std::malloc(length ? length : 1));
    size_t done = 0;
    bool ok = bytes != nullptr;
    while (ok && done < length) {
        zip_int64_t n = zl::zip_fread(file, bytes + done, length - done);
        if (n <= 0)
            ok = false;
        else
            done += size_t(n);
    }
    // Reading to the end checks the CRC, which catches a wrong password
    // that passed the one-byte check of the traditional encryption.
    char probe;
    if (ok && zl::zip_fread(file, &probe, 1) != 0) ok = false;
    if (!ok) {
        error = zl::zip_file_strerror(file);
        if (code) *code = zl::zip_error_code_zip(zl::zip_file_get_error(file));
    }
    zl::zip_fclose(file);
    if (!ok) {
        std::free(bytes);
        return false;
    }
    data = bytes;
    size = DWORD(length);
    return true;
}

// The traditional PKWARE cipher. libzip deciphers it with a zlib call per
// byte, which made reading the pack at start-up several times slower than
// this loop over the CRC-32 table.
struct TraditionalKeys {
    uint32_t k[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

inline void UpdateKeys(const z_crc_t* table, uint32_t& k0, uint32_t& k1, uint32_t& k2, uint8_t plain)
{
    k0 = uint32_t(table[(k0 ^ plain) & 0xFF]) ^ (k0 >> 8);
    k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1u;
    k2 = uint32_t(table[(k2 ^ (k1 >> 24)) & 0xFF]) ^ (k2 >> 8);
}

TraditionalKeys KeysFor(const char* password)
{
    TraditionalKeys keys;
    const z_crc_t* table = get_crc_table();
    for (const char* p = password; p && *p; ++p) UpdateKeys(table, keys.k[0], keys.k[1], keys.k[2], uint8_t(*p));
    return keys;
}

// One entry's deciphering under way: where it is and the cipher's keys.
struct Lane {
    uint8_t* p = nullptr;
    size_t left = 0;
    uint32_t k0 = 0, k1 = 0, k2 = 0;
};

inline void DecipherByte(const z_crc_t* table, Lane& l)
{
    const uint32_t t = (l.k2 | 2u) & 0xFFFFu;
    const uint8_t plain = uint8_t(*l.p ^ uint8_t((t * (t ^ 1u)) >> 8));
    *l.p++ = plain;
    UpdateKeys(table, l.k0, l.k1, l.k2, plain);
}

Lane LaneOver(uint8_t* bytes, size_t n, const uint32_t passwordKeys[3])
{
    return Lane{bytes, n, passwordKeys[0], passwordKeys[1], passwordKeys[2]};
}

// What an entry's deciphering is checked against: its CRC, and the byte
// ending the cipher's header that a right password gives, the CRC's top byte
// or the top byte of the DOS time for packs written as Info-ZIP does, as
// libzip accepts either.
struct EntryCheck {
    uint32_t crc = 0;
    bool timeKnown = false;
    uint8_t timeByte = 0;
};

EntryCheck CheckOf(const zip_stat_t& st)
{
    EntryCheck c;
    c.crc = st.crc;
    struct tm local;
    if ((st.valid & ZIP_STAT_MTIME) && localtime_r(&st.mtime, &local)) {
        c.timeKnown = true;
        c.timeByte = uint8_t((local.tm_hour << 3) | (local.tm_min >> 3));
    }
    return c;
}

EntryCheck CheckOf(const PackIndexEntry& e) { return EntryCheck{e.crc, true, uint8_t(e.dosTime >> 8)}; }

bool HeaderCheckPasses(uint8_t check, const EntryCheck& c)
{
    return check == uint8_t(c.crc >> 24) || (c.timeKnown && check == c.timeByte);
}

uint32_t Crc32(const uint8_t* bytes, size_t length)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    for (size_t done = 0; done < length;) {
        const uInt piece = uInt(std::min<size_t>(length - done, 1u << 30));
        crc = crc32(crc, bytes + done, piece);
        done += piece;
    }
    return uint32_t(crc);
}

// Whether the entry is one this file deciphers itself: stored, under the
// traditional cipher, its sizes agreeing.
bool IsStoredTraditional(zip_t* archive, zip_uint64_t index, zip_stat_t& st)
{
    constexpr zip_uint64_t kNeeded =
        ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_CRC;
    return zl::zip_stat_index(archive, index, 0, &st) == 0 && (st.valid & kNeeded) == kNeeded &&
           st.encryption_method == ZIP_EM_TRAD_PKWARE && st.comp_method == ZIP_CM_STORE && st.size <= 0x7FFFFFFF &&
           st.comp_size == st.size + 12;
}

// A stored entry under the traditional cipher as it lies in the pack: the
// cipher's header, then the entry. False for any other entry or when it does
// not read whole.
bool ReadRaw(zip_t* archive, zip_uint64_t index, zip_stat_t& st, MallocBytes& raw)
{
    if (!IsStoredTraditional(archive, index, st)) return false;
    const size_t length = size_t(st.comp_size);
    raw.bytes.reset(std::malloc(length));
    raw.size = DWORD(length);
    zip_file_t* file = raw.bytes ? zl::zip_fopen_index(archive, index, ZIP_FL_ENCRYPTED) : nullptr;
    if (!file) return false;
    size_t done = 0;
    while (done < length) {
        const zip_int64_t n = zl::zip_fread(file, static_cast<uint8_t*>(raw.bytes.get()) + done, length - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    zl::zip_fclose(file);
    return done == length;
}

// A deciphered raw entry checked as libzip checks it (the header's check
// byte, the CRC) and its header dropped.
bool CheckDeciphered(MallocBytes& raw, const EntryCheck& check)
{
    constexpr size_t kHeader = 12;
    uint8_t* bytes = static_cast<uint8_t*>(raw.bytes.get());
    const size_t length = raw.size - kHeader;
    if (!HeaderCheckPasses(bytes[kHeader - 1], check) || Crc32(bytes + kHeader, length) != check.crc) return false;
    std::memmove(bytes, bytes + kHeader, length);
    raw.size = DWORD(length);
    return true;
}

// A raw entry deciphered on its own and checked; its header dropped.
bool DecipherAndCheck(MallocBytes& raw, const EntryCheck& check, const uint32_t passwordKeys[3])
{
    const z_crc_t* table = get_crc_table();
    for (Lane l = LaneOver(static_cast<uint8_t*>(raw.bytes.get()), raw.size, passwordKeys); l.left; --l.left)
        DecipherByte(table, l);
    return CheckDeciphered(raw, check);
}

// One stored entry under the traditional cipher, deciphered here. False on
// anything else or any fault, where libzip's own reading is left to give the
// verdict and its message: this path only ever serves what libzip would
// have served.
bool ReadStoredTraditional(zip_t* archive, zip_uint64_t index, const uint32_t passwordKeys[3], void*& data, DWORD& size)
{
    zip_stat_t st;
    MallocBytes raw;
    if (!ReadRaw(archive, index, st, raw) || !DecipherAndCheck(raw, CheckOf(st), passwordKeys)) return false;
    size = raw.size;
    data = raw.bytes.release();
    return true;
}

// An entry of a pack read straight from its file, as it lies there: the
// cipher's header, then the entry.
bool ReadRawAt(int file, const PackIndexEntry& e, MallocBytes& raw)
{
    if (e.size > 0x7FFFFFFF) return false;
    raw.bytes.reset(std::malloc(e.compressedSize));
    raw.size = DWORD(e.compressedSize);
    return raw.bytes && ReadPackBytes(file, raw.bytes.get(), e.compressedSize, e.dataOffset);
}

// One entry of a pack read straight from its file, deciphered and checked
// here; false on any fault, for libzip to give the verdict.
bool ReadEntryAt(int file, const PackIndexEntry& e, const uint32_t passwordKeys[3], void*& data, DWORD& size)
{
    MallocBytes raw;
    if (!ReadRawAt(file, e, raw) || !DecipherAndCheck(raw, CheckOf(e), passwordKeys)) return false;
    size = raw.size;
    data = raw.bytes.release();
    return true;
}

// A stored entry under the traditional cipher, read raw, to decipher.
struct RawEntry {
    zip_uint64_t index;
    EntryCheck check;
    MallocBytes raw;       // the cipher's header, then the entry
    bool checked = false;  // deciphered and checked: `raw` is the entry
};

// Every stored entry under the traditional cipher as it lies in the pack.
// Longest first, so that the ones left over at the end, deciphered on
// their own, are short.
void LongestFirst(std::vector<RawEntry>& jobs)
{
    std::sort(jobs.begin(), jobs.end(), [](const RawEntry& a, const RawEntry& b) { return a.raw.size > b.raw.size; });
}

std::vector<RawEntry> ReadRawEntries(zip_t* archive)
{
    std::vector<RawEntry> jobs;
    const zip_int64_t count = zl::zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        RawEntry job{zip_uint64_t(i), {}, {}};
        if (ReadRaw(archive, job.index, st, job.raw)) {
            job.check = CheckOf(st);
            jobs.push_back(std::move(job));
        }
    }
    LongestFirst(jobs);
    return jobs;
}

// The same, for a pack read straight from its file.
std::vector<RawEntry> ReadRawEntries(int file, const std::vector<PackIndexEntry>& index)
{
    std::vector<RawEntry> jobs;
    for (size_t i = 0; i < index.size(); ++i) {
        RawEntry job{zip_uint64_t(i), CheckOf(index[i]), {}};
        if (ReadRawAt(file, index[i], job.raw)) jobs.push_back(std::move(job));
    }
    LongestFirst(jobs);
    return jobs;
}

}  // namespace

// The pack's raw entries, read on the engine's worker thread and deciphered
// by two hands: that thread, and the first reader of the pack, who takes a
// share of what is left rather than wait for it.
struct PackDeciphering {
    explicit PackDeciphering(const TraditionalKeys& k) : keys(k) {}
    const TraditionalKeys keys;
    std::vector<RawEntry> jobs;   // each deciphered by one hand only
    std::atomic<size_t> next{0};  // the job the next free lane takes
    std::promise<void> read;      // kept once `jobs` is read
    std::shared_future<void> jobsRead = read.get_future().share();
    std::promise<void> finished;  // kept once the thread is done with its share
    std::future<void> thread;     // `finished`'s, while the thread has it
};

namespace {

// Lanes stepped together, a byte each in turn, kept in registers.
template <size_t N>
void StepTogether(const z_crc_t* table, Lane* lanes, size_t n)
{
    Lane l[N];
    std::copy(lanes, lanes + N, l);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < N; ++j) DecipherByte(table, l[j]);
    std::copy(l, l + N, lanes);
}

// The jobs not yet taken deciphered eight side by side, each lane taking
// the next job as it finishes one: the cipher is serial within an entry, and
// one entry at a time leaves the processor waiting on each byte's table
// lookups and multiplications (eight measured fastest, twice four's pace).
// What does not check cleanly is left unchecked, for libzip to read and
// report when it is asked for.
void DecipherShare(PackDeciphering& d)
{
    const z_crc_t* table = get_crc_table();
    constexpr size_t kLanes = 8;
    Lane lanes[kLanes];
    size_t job[kLanes];
    size_t active = 0;
    for (;;) {
        for (size_t i = 0; i < active;) {
            if (lanes[i].left > 0) {
                ++i;
                continue;
            }
            RawEntry& done = d.jobs[job[i]];
            done.checked = CheckDeciphered(done.raw, done.check);
            --active;
            lanes[i] = lanes[active];
            job[i] = job[active];
        }
        while (active < kLanes) {
            const size_t j = d.next.fetch_add(1);
            if (j >= d.jobs.size()) break;
            RawEntry& e = d.jobs[j];
            lanes[active] = LaneOver(static_cast<uint8_t*>(e.raw.bytes.get()), e.raw.size, d.keys.k);
            job[active] = j;
            ++active;
        }
        if (active == 0) break;
        size_t n = lanes[0].left;
        for (size_t i = 1; i < active; ++i) n = std::min(n, lanes[i].left);
        if (active == kLanes) {
            StepTogether<kLanes>(table, lanes, n);
        } else {
            // The last few, once no job is left to take.
            for (size_t k = 0; k < n; ++k)
                for (size_t i = 0; i < active; ++i) DecipherByte(table, lanes[i]);
        }
        for (size_t i = 0; i < active; ++i) lanes[i].left -= n;
    }
}

// The thread's part: reads the entries, then deciphers its share.
template <typename Read>
void ReadAndDecipher(Read read, PackDeciphering& d)
{
    try {
        d.jobs = read();
    } catch (const std::bad_alloc&) {
        // Left for libzip, entry by entry.
        d.jobs.clear();
    }
    d.read.set_value();
    DecipherShare(d);
}

// The reader's part: its share of what is left, then the entries once
// the thread is done too.
PackEntries FinishDeciphering(PackDeciphering& d)
{
    d.jobsRead.wait();
    DecipherShare(d);
    if (d.thread.valid()) d.thread.wait();
    PackEntries out;
    for (RawEntry& job : d.jobs)
        if (job.checked) out[job.index] = std::move(job.raw);
    return out;
}

// One whole entry, the quick way when it can be (`keys` null without a
// password).
bool ReadPackedEntry(zip_t* archive, zip_uint64_t index, const uint32_t* keys, void*& data, DWORD& size,
                     std::string& error, int* code = nullptr)
{
    if (keys && ReadStoredTraditional(archive, index, keys, data, size)) return true;
    return ReadEntry(archive, index, data, size, error, code);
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

namespace {

// The common pack attached without libzip: its directory read straight from
// the file and the password proven on its smallest entry. False for any
// other pack, or when that entry does not read cleanly, for libzip to attach
// it (and word any fault) as it always did.
bool AttachStraight(int file, const TraditionalKeys& keys, Pack& pack)
{
    if (!ReadPackIndex(file, pack.index)) return false;
    if (!pack.index.empty()) {
        // As libzip's way below: the smallest, the first of equals.
        size_t smallest = 0;
        for (size_t i = 1; i < pack.index.size(); ++i)
            if (pack.index[i].size < pack.index[smallest].size) smallest = i;
        void* data = nullptr;
        DWORD size = 0;
        if (!ReadEntryAt(file, pack.index[smallest], keys.k, data, size)) return false;
        std::free(data);
    }
    for (size_t i = 0; i < pack.index.size(); ++i) pack.names.emplace(pack.index[i].name, i);
    return true;
}

// Has the worker read and decipher the pack's entries; here and now when
// there is no thread to spare.
template <typename Read>
void DecipherSoon(Worker& worker, Pack& pack, const TraditionalKeys& keys, Read read)
{
    auto d = std::make_shared<PackDeciphering>(keys);
    // By address: the pack keeps `d` until the thread is done with it.
    PackDeciphering* shared = d.get();
    d->thread = d->finished.get_future();
    if (worker.post([read, shared] {
            ReadAndDecipher(read, *shared);
            shared->finished.set_value();
        })) {
        pack.deciphering = std::move(d);
    } else {
        d->thread = {};
        ReadAndDecipher(read, *d);
        pack.deciphered = FinishDeciphering(*d);
    }
}

}  // namespace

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
    if (!regular) {
        close(fd);
        SetError("Resource pack " + path + " not attached: it is not a regular file");
        return false;
    }
    NoteFileOpened(path.c_str());
    const bool keyed = password && *password;
    const TraditionalKeys keys = KeysFor(password);
    Pack pack;
    pack.path = path;
    pack.password = keyed ? password : "";
    pack.keyed = keyed;
    std::copy(keys.k, keys.k + 3, pack.keys);

    // Start-up reads nearly every picture of the pack: they are read and
    // deciphered together, on the engine's worker thread while the window
    // opens, and taken when the first entry is asked for (which deciphers a
    // share of what is left). Until then that thread alone reads the pack.
    if (keyed && AttachStraight(fd, keys, pack)) {
        pack.file = fd;
        Pack& attached = packs_.emplace_back(std::move(pack));
        DecipherSoon(worker_, attached, keys, [fd, index = attached.index] { return ReadRawEntries(fd, index); });
        Log("Resource pack " + path + " attached");
        return true;
    }
    close(fd);
    pack = Pack{};

    if (!zl::Load()) {
        SetError("Resource pack " + path + " not attached: libzip can't be loaded");
        return false;
    }
    int code = 0;
    zip_t* archive = zl::zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive) {
        zip_error_t error;
        zl::zip_error_init_with_code(&error, code);
        const std::string reason = zl::zip_error_strerror(&error);
        zl::zip_error_fini(&error);
        // Missing, unreadable and damaged are told apart.
        if (code == ZIP_ER_NOENT)
            SetError("Resource pack " + path + " not attached: file not found");
        else if (code == ZIP_ER_OPEN || code == ZIP_ER_READ)
            SetError("Resource pack " + path + " not attached: can't be read (" + reason + ")");
        else
            SetError("Resource pack " + path + " not attached: the pack is damaged (" + reason + ")");
        return false;
    }
    if (keyed) zl::zip_set_default_password(archive, password);

    // Prove the password on the smallest encrypted entries. A wrong password
    // fails them all with libzip's password error; a damaged entry fails with
    // another one, and the pack serves the rest.
    constexpr size_t kProbes = 3;
    std::vector<std::pair<zip_uint64_t, zip_int64_t>> encrypted;  // size, index
    const zip_int64_t count = zl::zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t entry;
        if (zl::zip_stat_index(archive, zip_uint64_t(i), 0, &entry) != 0) continue;
        if (!(entry.valid & ZIP_STAT_ENCRYPTION_METHOD) || entry.encryption_method == ZIP_EM_NONE) continue;
        encrypted.emplace_back(entry.size, i);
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
        if (ReadPackedEntry(archive, zip_uint64_t(probe.second), keyed ? keys.k : nullptr, data, size, error,
                            &reason)) {
            std::free(data);
            proven = true;
            break;
        }
        if (reason == ZIP_ER_WRONGPASSWD || reason == ZIP_ER_NOPASSWD) {
            wrongPassword = true;
            break;
        }
        const char* name = zl::zip_get_name(archive, zip_uint64_t(probe.second), 0);
        damaged.push_back(std::string(name ? name : "?") + ": " + error);
    }
    if (!proven) {
        std::string why = wrongPassword ? (password && *password ? "wrong password" : "no password given")
                                        : "the pack is damaged (" + damaged.front() + ")";
        SetError("Resource pack " + path + " not attached: " + why);
        zl::zip_discard(archive);
        return false;
    }
    for (const std::string& entry : damaged) Log("Resource pack " + path + ": damaged entry " + entry);
    pack.path = path;
    pack.archive = archive;
    pack.keyed = keyed;
    std::copy(keys.k, keys.k + 3, pack.keys);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zl::zip_get_name(archive, zip_uint64_t(i), 0)) pack.names.emplace(name, i);
    Pack& attached = packs_.emplace_back(std::move(pack));
    if (keyed) DecipherSoon(worker_, attached, keys, [archive] { return ReadRawEntries(archive); });
    Log("Resource pack " + path + " attached");
    return true;
}

void Engine::Resource_RemoveAllPacks()
{
    for (Pack& p : packs_) {
        if (p.deciphering && p.deciphering->thread.valid()) p.deciphering->thread.wait();
        if (p.archive) zl::zip_discard(p.archive);
        if (p.file >= 0) close(p.file);
    }
    packs_.clear();
}

bool Engine::ReadPackEntry(Pack& pack, const std::string& entry, void*& data, DWORD& size)
{
    const auto named = pack.names.find(entry);
    if (named == pack.names.end()) return false;
    const uint64_t index = named->second;
    // The pack is the deciphering thread's until it is done.
    if (pack.deciphering) {
        pack.deciphered = FinishDeciphering(*pack.deciphering);
        pack.deciphering.reset();
    }
    NoteFileOpened(pack.path.c_str(), entry.c_str());
    const auto ready = pack.deciphered.find(index);
    if (ready != pack.deciphered.end()) {
        data = ready->second.bytes.release();
        size = ready->second.size;
        pack.deciphered.erase(ready);
        return true;
    }
    if (pack.file >= 0) {
        if (ReadEntryAt(pack.file, pack.index[index], pack.keys, data, size)) return true;
        // What does not read cleanly here is libzip's to read, or to say why not.
        int code = 0;
        if (!pack.archive && zl::Load()) {
            pack.archive = zl::zip_open(pack.path.c_str(), ZIP_RDONLY, &code);
            if (pack.archive) zl::zip_set_default_password(pack.archive, pack.password.c_str());
        }
        if (!pack.archive) {
            Log("Resource pack " + pack.path + ": can't read " + entry + ": libzip can't open the pack");
            return false;
        }
    }
    std::string error;
    if (ReadPackedEntry(pack.archive, index, pack.keyed ? pack.keys : nullptr, data, size, error)) return true;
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
