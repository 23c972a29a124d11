// The drive-script parser: any text gives either commands in frame order or
// one error naming its line, never both.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/drive_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DriveScript script = ParseDriveScript(std::string(reinterpret_cast<const char*>(data), size));
    if (!script.error.empty()) {
        if (!script.commands.empty() || script.errorLine < 1) std::abort();
        return 0;
    }
    long frame = 0;
    for (const DriveCommand& c : script.commands) {
        if (c.frame < frame || c.line < 1) std::abort();
        if (c.kind == DriveCommand::Kind::Key && (c.key < 1 || c.key > 255)) std::abort();
        frame = c.frame;
    }
    return 0;
}
