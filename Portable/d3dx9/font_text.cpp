// Text layout and glyph blending for the D3DX font. Nothing here allocates: glyphs come from
// the face's cache and lines are walked in place.
#include "font_text.h"

#include "portable/d3dx9_objects.h"

#include <algorithm>

namespace portable
{
namespace font
{
namespace
{
struct Box // half-open: [left, right) x [top, bottom)
{
    int64_t left;
    int64_t top;
    int64_t right;
    int64_t bottom;

    bool Empty() const { return left >= right || top >= bottom; }
};

// Calls `visit(begin, end)` for each line of the text and returns the number of lines.
template <typename Visit> int64_t ForEachLine(const char* text, size_t length, Visit visit)
{
    int64_t lines = 0;
    size_t begin = 0;
    while (begin < length)
    {
        size_t end = begin;
        while (end < length && text[end] != '\n' && text[end] != '\r')
        {
            ++end;
        }
        visit(text + begin, text + end, lines);
        ++lines;
        if (end == length)
        {
            break;
        }
        const bool crlf = text[end] == '\r' && end + 1 < length && text[end + 1] == '\n';
        begin = end + (crlf ? 2 : 1);
    }
    return lines;
}

int64_t LineWidth(FontFace& face, const char* begin, const char* end)
{
    int64_t width = 0;
    for (const char* c = begin; c != end; ++c)
    {
        width += face.GetGlyph(static_cast<unsigned char>(*c)).advance;
    }
    return width;
}

// Blending: each channel becomes round((colour * alpha + old * (255 - alpha)) / 255), where
// alpha is the glyph's coverage scaled by the colour's alpha. Red and blue are worked out together
// in the two 16-bit halves of one word (no sum exceeds 65025, so no half carries into the other),
// and the division by 255 is the exact shift form round(x / 255) = (y + (y >> 8)) >> 8 with
// y = x + 128, which holds for every x from 0 to 65025.
class Blender
{
public:
    explicit Blender(D3DCOLOR colour) : m_redBlue(colour & 0x00FF00FF), m_green((colour >> 8) & 0xFF)
    {
        const uint32_t colourAlpha = colour >> 24;
        for (uint32_t coverage = 0; coverage < 256; ++coverage)
        {
            m_alpha[coverage] = static_cast<uint8_t>((coverage * colourAlpha + 127) / 255);
        }
    }

    void Blend(uint32_t* pixel, uint8_t coverage) const
    {
        const uint32_t alpha = m_alpha[coverage];
        if (alpha == 0)
        {
            return;
        }
        const uint32_t old = *pixel;
        if (alpha == 255)
        {
            *pixel = (old & 0xFF000000) | m_redBlue | (m_green << 8);
            return;
        }
        const uint32_t inverse = 255 - alpha;
        uint32_t redBlue = m_redBlue * alpha + (old & 0x00FF00FF) * inverse + 0x00800080;
        redBlue = ((redBlue + ((redBlue >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
        uint32_t green = m_green * alpha + ((old >> 8) & 0xFF) * inverse + 0x80;
        green = (green + (green >> 8)) >> 8;
        *pixel = (old & 0xFF000000) | redBlue | (green << 8);
    }

private:
    uint32_t m_redBlue;
    uint32_t m_green;
    uint8_t m_alpha[256];
};

void BlendGlyph(const Glyph& glyph, int64_t x, int64_t y, const Box& clip, const Blender& blender,
                const Surface32& surface)
{
    const int64_t x0 = std::max(x, clip.left);
    const int64_t y0 = std::max(y, clip.top);
    const int64_t x1 = std::min(x + glyph.width, clip.right);
    const int64_t y1 = std::min(y + glyph.rows, clip.bottom);
    if (x0 >= x1 || y0 >= y1)
    {
        return;
    }
    const int columns = static_cast<int>(x1 - x0);
    for (int64_t py = y0; py < y1; ++py)
    {
        const uint8_t* coverage = glyph.coverage.data() + (py - y) * glyph.width + (x0 - x);
        uint32_t* pixel = surface.pixels + py * surface.pitch + x0;
        for (int i = 0; i < columns; ++i)
        {
            blender.Blend(pixel + i, coverage[i]);
        }
    }
}
} // namespace

TextExtent MeasureText(FontFace& face, const char* text, size_t length)
{
    TextExtent extent;
    extent.lines = ForEachLine(text, length,
                               [&](const char* begin, const char* end, int64_t)
                               { extent.width = std::max(extent.width, LineWidth(face, begin, end)); });
    return extent;
}

void DrawText(FontFace& face, const char* text, size_t length, const RECT& rect, DWORD format, D3DCOLOR colour,
              const Surface32& surface)
{
    if (surface.pixels == nullptr || surface.width <= 0 || surface.height <= 0 || surface.pitch < surface.width ||
        (colour >> 24) == 0)
    {
        return;
    }
    Box clip = {0, 0, surface.width, surface.height};
    if ((format & DT_NOCLIP) == 0)
    {
        clip.left = std::max<int64_t>(clip.left, rect.left);
        clip.top = std::max<int64_t>(clip.top, rect.top);
        clip.right = std::min<int64_t>(clip.right, rect.right);
        clip.bottom = std::min<int64_t>(clip.bottom, rect.bottom);
    }
    if (clip.Empty())
    {
        return;
    }
    const Blender blender(colour);
    const int64_t lineHeight = face.LineHeight();
    ForEachLine(text, length,
                [&](const char* begin, const char* end, int64_t line)
                {
                    const int64_t top = static_cast<int64_t>(rect.top) + line * lineHeight;
                    if (top - lineHeight >= clip.bottom || top + 2 * lineHeight <= clip.top)
                    {
                        return; // no glyph of this line can reach the clip box
                    }
                    int64_t pen = rect.left;
                    if (format & (DT_CENTER | DT_RIGHT))
                    {
                        const int64_t room = static_cast<int64_t>(rect.right) - rect.left - LineWidth(face, begin, end);
                        pen += (format & DT_CENTER) ? room / 2 : room;
                    }
                    const int64_t baseline = top + face.Ascent();
                    for (const char* c = begin; c != end; ++c)
                    {
                        const Glyph& glyph = face.GetGlyph(static_cast<unsigned char>(*c));
                        if (glyph.width > 0)
                        {
                            BlendGlyph(glyph, pen + glyph.left, baseline - glyph.top, clip, blender, surface);
                        }
                        pen += glyph.advance;
                    }
                });
}
} // namespace font
} // namespace portable
