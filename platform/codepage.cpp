/*
 * Converts text between a code page and UTF-8 or UTF-16 with iconv. The whole-text functions open
 * a CodeConverter for their pair of encodings; when it is not valid they ask Instead for another
 * code page and call themselves with that, giving an empty result once none is left.
 * CodePagePrefix drives iconv itself, because it needs the input position where a character is cut
 * and not the converted text.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

const char* const kFallbackCodePage = "GBK";

namespace {

// The code page to convert with instead of one iconv does not know; empty
// when there is none left to try.
std::string Instead(const std::string& codepage)
{
    // Getting the same name back means there is nothing else to try, and the empty result ends the
    // callers' recursion. An unknown name leads to GBK, and GBK, where iconv lacks it, to ASCII.
    std::string usable = UsableCodePage(codepage);
    return usable == codepage ? std::string() : usable;
}

// Tries the code page as source, then as target; one that opens in a single direction is refused.
bool Converts(const std::string& codepage)
{
    for (int way = 0; way < 2; ++way) {
        iconv_t cd =
            way == 0 ? iconv_open(NativeUtf16(), codepage.c_str()) : iconv_open(codepage.c_str(), NativeUtf16());
        if (cd == iconv_t(-1)) return false;
        iconv_close(cd);
    }
    return true;
}

}  // namespace

std::string UsableCodePage(const std::string& codepage)
{
    if (!codepage.empty() && Converts(codepage)) return codepage;
    return Converts(kFallbackCodePage) ? kFallbackCodePage : "ASCII";
}

// A unit of 0 would make convert skip nothing at a bad character and loop for good, so it becomes
// 1.
CodeConverter::CodeConverter(const char* to, const char* from, size_t sourceUnit) : unit_(sourceUnit ? sourceUnit : 1)
{
    iconv_t cd = iconv_open(to, from);
    cd_ = cd == iconv_t(-1) ? nullptr : cd;
}

CodeConverter::~CodeConverter()
{
    if (cd_) iconv_close(static_cast<iconv_t>(cd_));
}

void CodeConverter::convert(const char* text, size_t size, std::string& out, const std::string& replacement)
{
    if (!cd_) return;
    iconv_t cd = static_cast<iconv_t>(cd_);
    // Back to the initial shift state, so that nothing carries over from the text converted
    // before.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[512];
    char* in = const_cast<char*>(text);
    size_t inLeft = size;
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, size_t(outPtr - buffer));
        // What converted before the stop is already appended, so the mark lands in its right
        // place. E2BIG only means a full buffer: the loop goes on with the rest.
        if (r == size_t(-1) && errno != E2BIG) {
            // An invalid, cut-off or unmappable character: mark it and go
            // on after its first code unit.
            out += replacement;
            size_t skip = inLeft < unit_ ? inLeft : unit_;
            // For D83D DE00 going to GBK, skip grows from 2 to 4 and one '?' comes out instead of
            // two.
            if (unit_ == 2 && inLeft >= 4) {
                // A surrogate pair is one character.
                char16_t pair[2];
                std::memcpy(pair, in, sizeof pair);
                if (pair[0] >= 0xD800 && pair[0] < 0xDC00 && pair[1] >= 0xDC00 && pair[1] < 0xE000) skip = 4;
            }
            in += skip;
            inLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // A call without input writes the closing shift sequence that a stateful target encoding may
    // need.
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, size_t(outPtr - buffer));
}

const char* NativeUtf16()
{
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return "UTF-16BE";
#else
    return "UTF-16LE";
#endif
}

std::string CodePageToUtf8(const std::string& text, const std::string& codepage)
{
    CodeConverter converter("UTF-8", codepage.c_str());
    if (!converter.valid()) {
        const std::string instead = Instead(codepage);
        return instead.empty() ? std::string() : CodePageToUtf8(text, instead);
    }
    std::string out;
    converter.convert(text.data(), text.size(), out, "\xEF\xBF\xBD");
    return out;
}

std::u16string CodePageToUtf16(const std::string& text, const std::string& codepage)
{
    CodeConverter converter(NativeUtf16(), codepage.c_str());
    if (!converter.valid()) {
        const std::string instead = Instead(codepage);
        return instead.empty() ? std::u16string() : CodePageToUtf16(text, instead);
    }
    const char16_t mark = u'\uFFFD';
    std::string bytes;
    // The mark's two bytes are in this machine's order, as NativeUtf16 makes the rest of the
    // output.
    converter.convert(text.data(), text.size(), bytes, std::string(reinterpret_cast<const char*>(&mark), 2));
    return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
}

std::string Utf16ToCodePage(const std::u16string& text, const std::string& codepage)
{
    CodeConverter converter(codepage.c_str(), NativeUtf16(), 2);
    if (!converter.valid()) {
        const std::string instead = Instead(codepage);
        return instead.empty() ? std::string() : Utf16ToCodePage(text, instead);
    }
    std::string out;
    converter.convert(reinterpret_cast<const char*>(text.data()), text.size() * 2, out, "?");
    return out;
}

size_t CodePagePrefix(const std::string& text, size_t maxBytes, const std::string& codepage)
{
    if (text.size() <= maxBytes) return text.size();
    iconv_t cd = iconv_open(NativeUtf16(), codepage.c_str());
    if (cd == iconv_t(-1)) {
        const std::string instead = Instead(codepage);
        return instead.empty() ? 0 : CodePagePrefix(text, maxBytes, instead);
    }
    char* in = const_cast<char*>(text.data());
    size_t inLeft = maxBytes;
    size_t end = maxBytes;
    while (inLeft > 0) {
        char buffer[256];
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != size_t(-1)) continue;
        if (errno == E2BIG) continue;
        // With three two-byte GBK characters and maxBytes 5, iconv takes 4 bytes and stops at the
        // lone lead byte, so the result is 4.
        if (errno == EINVAL) {
            // A character that the cut would split: end before it.
            end = size_t(in - text.data());
            break;
        }
        // An invalid byte is kept as it is; go on after it.
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return end;
}
