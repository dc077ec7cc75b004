// Windows-1252 to Unicode, for the D3DX font's text and face names.
#include "font_charset.h"

namespace portable
{
namespace font
{
namespace
{
// 0x80 to 0x9F; zero marks the bytes that Windows-1252 leaves undefined.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
} // namespace

// Only bytes with a nonzero table entry are translated: 0x80 becomes 0x20AC, while 0x81, whose
// entry is zero, falls through and comes back as 0x81.
uint32_t CodePointFromWindows1252(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F && kHighControls[byte - 0x80] != 0)
    {
        return kHighControls[byte - 0x80];
    }
    return byte;
}

std::string Utf8FromWindows1252(const std::string& text)
{
    std::string utf8;
    // One byte per character is only a lower bound; non-ASCII characters make the string grow past
    // it.
    utf8.reserve(text.size());
    for (const char c : text)
    {
        const uint32_t code = CodePointFromWindows1252(static_cast<unsigned char>(c));
        // Code points below 0x80 take one byte and those below 0x800 two: 0xE9 becomes C3 A9. The
        // rest take three: 0x20AC becomes E2 82 AC. No four-byte form is needed, since every table
        // value fits in 16 bits.
        if (code < 0x80)
        {
            utf8 += static_cast<char>(code);
        }
        else if (code < 0x800)
        {
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            utf8 += static_cast<char>(0xE0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}
} // namespace font
} // namespace portable
