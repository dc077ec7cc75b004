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

uint32_t BlendChannel(uint32_t source, uint32_t destination, uint32_t alpha)
{
    return (source * alpha + destination * (255 - alpha) + 127) / 255;
}

void BlendGlyph(const Glyph& glyph, int64_t x, int64_t y, const Box& clip, D3DCOLOR colour, const Surface32& surface)
{
    const int64_t x0 = std::max(x, clip.left);
    const int64_t y0 = std::max(y, clip.top);
    const int64_t x1 = std::min(x + glyph.width, clip.right);
    const int64_t y1 = std::min(y + glyph.rows, clip.bottom);
    if (x0 >= x1 || y0 >= y1)
    {
        return;
    }
    const uint32_t colourAlpha = colour >> 24;
    const uint32_t red = (colour >> 16) & 0xFF;
    const uint32_t green = (colour >> 8) & 0xFF;
    const uint32_t blue = colour & 0xFF;
    const uint32_t rgb = colour & 0x00FFFFFF;
    for (int64_t py = y0; py < y1; ++py)
    {
        const uint8_t* coverage = glyph.coverage.data() + (py - y) * glyph.width + (x0 - x);
        uint32_t* pixel = surface.pixels + py * surface.pitch + x0;
        for (int64_t px = x0; px < x1; ++px, ++coverage, ++pixel)
        {
            const uint32_t alpha = (*coverage * colourAlpha + 127) / 255;
            if (alpha == 0)
            {
                continue;
            }
            const uint32_t old = *pixel;
            if (alpha == 255)
            {
                *pixel = (old & 0xFF000000) | rgb;
                continue;
            }
            *pixel = (old & 0xFF000000) | (BlendChannel(red, (old >> 16) & 0xFF, alpha) << 16) |
                     (BlendChannel(green, (old >> 8) & 0xFF, alpha) << 8) | BlendChannel(blue, old & 0xFF, alpha);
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
                            BlendGlyph(glyph, pen + glyph.left, baseline - glyph.top, clip, colour, surface);
                        }
                        pen += glyph.advance;
                    }
                });
}
} // namespace font
} // namespace portable
