// Resource packs: attached and every entry read, as the engine does at
// start-up, whether the pack's directory is read straight from the file or
// left to libzip. Whatever the file holds, nothing may crash, leak or read
// outside it, and an entry served from a pack read straight from its file
// is whole: as long as the directory says.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/hge.h"
#include "engine/pack_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static HGE* engine = hgeCreate(HGE_VERSION);
    static const int fd = memfd_create("pack", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0) std::abort();
    for (size_t done = 0; done < size;) {
        const ssize_t n = pwrite(fd, data + done, size - done, off_t(done));
        if (n <= 0) std::abort();
        done += size_t(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::vector<engine::PackIndexEntry> index;
    const bool straight = engine::ReadPackIndex(fd, index);
    if (engine->Resource_AttachPack(path.c_str(), "fuzz-password")) {
        for (const engine::PackIndexEntry& e : index) {
            // Only what a pack serves: a name it does not hold is looked
            // for on the disk.
            if (e.name[0] == '/' || e.name.find("..") != std::string::npos) continue;
            DWORD length = 0;
            void* bytes = engine->Resource_Load(e.name.c_str(), &length);
            if (bytes && straight && length != e.size) std::abort();
            engine->Resource_Free(bytes);
        }
        engine->Resource_RemoveAllPacks();
    }
    return 0;
}
