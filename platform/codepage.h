// Conversion between the system code page (a setting, GBK by default) and
// Unicode: UTF-8 for text that leaves the game (logs, the state dump), UTF-16
// for the text code (glyph font, text box).
#pragma once

#include <cstddef>
#include <string>

// One iconv conversion, opened once and reused.
class CodeConverter {
public:
    // Names as iconv knows them ("GBK", "UTF-8", "UTF-16LE"...); sourceUnit
    // is the size of the source's code unit in bytes: 2 for UTF-16 in this
    // machine's byte order (NativeUtf16).
    CodeConverter(const char* to, const char* from, size_t sourceUnit = 1);
    ~CodeConverter();
    CodeConverter(const CodeConverter&) = delete;
    CodeConverter& operator=(const CodeConverter&) = delete;

    // False when iconv does not know one of the two encodings.
    bool valid() const { return cd_ != nullptr; }

    // Appends the conversion of size bytes at in to out. A sequence that is
    // invalid, cut off or missing from the target becomes replacement (in the
    // target encoding) and conversion goes on after its first code unit.
    // Nothing is appended when the converter is not valid.
    void convert(const char* in, size_t size, std::string& out, const std::string& replacement);

private:
    void* cd_;  // iconv_t
    size_t unit_;
};

// The code page used where the setting names one that iconv cannot convert
// both ways: the default setting, in which the game's own texts are written,
// so that names already in the score file and the default name still read
// right. Where iconv lacks even that, ASCII, which it always has.
extern const char* const kFallbackCodePage;

// codepage when iconv converts it to and from UTF-16, else the fallback.
std::string UsableCodePage(const std::string& codepage);

// The conversions below never fail: a code page iconv does not know is
// converted as UsableCodePage gives it.

// Text of the code page as UTF-8; bytes that do not convert become U+FFFD.
std::string CodePageToUtf8(const std::string& text, const std::string& codepage);

// Text of the code page as UTF-16 code units and back. Bytes that do not
// convert become U+FFFD; characters the code page lacks become '?'.
std::u16string CodePageToUtf16(const std::string& text, const std::string& codepage);
std::string Utf16ToCodePage(const std::u16string& text, const std::string& codepage);

// The length of the longest start of text that is at most maxBytes long and
// does not end inside a character of the code page.
size_t CodePagePrefix(const std::string& text, size_t maxBytes, const std::string& codepage);

// The iconv name of UTF-16 in this machine's byte order.
const char* NativeUtf16();
