// The 8-bit character set of the font's text and face names: Windows-1252, the ANSI code page
// of Western Windows systems. Bytes 0x80 to 0x9F carry its punctuation and letters; every
// other byte is the Unicode code point of the same value (Latin-1).
#pragma once

#include <cstdint>
#include <string>

namespace portable
{
namespace font
{
// The Unicode code point of one Windows-1252 byte; the five bytes the code page leaves
// undefined map to themselves.
uint32_t CodePointFromWindows1252(unsigned char byte);

// A Windows-1252 string as UTF-8 (for fontconfig, whose names are UTF-8).
std::string Utf8FromWindows1252(const std::string& text);
} // namespace font
} // namespace portable
