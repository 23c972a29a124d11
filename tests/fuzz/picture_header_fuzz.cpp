// Pictures: the header check, then the whole load from memory as the engine
// does it (a picture that passes the check is decoded). A picture larger
// than the texture limit must never reach the decoder, so nothing here may
// allocate more than such a texture needs.
#include <cstdint>
#include <cstdlib>

#include "engine/hge.h"
#include "engine/picture_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const PictureHeader header = ReadPictureHeader(data, size);
    if (header.problem.empty() && (header.format == PictureFormat::Unknown || header.width < 1 || header.height < 1 ||
                                   header.width > kTextureLimit || header.height > kTextureLimit))
        std::abort();

    static HGE* engine = hgeCreate(HGE_VERSION);
    if (size == 0) return 0;
    const HTEXTURE texture = engine->Texture_Load(reinterpret_cast<const char*>(data), DWORD(size));
    if (texture) {
        if (!header.problem.empty()) std::abort();
        if (engine->Texture_GetWidth(texture, true) > kTextureLimit) std::abort();
        engine->Texture_Free(texture);
    }
    return 0;
}
