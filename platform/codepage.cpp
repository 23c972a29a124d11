#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>

std::string CodePageToUtf8(const std::string& text, const std::string& codepage)
{
    iconv_t cd = iconv_open("UTF-8", codepage.c_str());
    if (cd == iconv_t(-1)) return text;
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (r == size_t(-1) && errno != E2BIG) {
            // An invalid or cut-off character: mark it and go on after it.
            out += "\xEF\xBF\xBD";
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}
