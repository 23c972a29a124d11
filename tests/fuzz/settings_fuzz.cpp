// The settings parser: any text gives settings, with a code page always.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Settings settings = ParseSettings(std::string(reinterpret_cast<const char*>(data), size));
    if (settings.codepage.empty()) std::abort();
    return 0;
}
