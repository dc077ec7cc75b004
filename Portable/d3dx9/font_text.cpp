// Text layout and glyph blending for the D3DX font. Nothing here allocates: glyphs come from
// the face's cache and lines are walked in place.
#include "font_text.h"

#include "portable/d3dx9_objects.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace portable
{
namespace font
{
namespace
{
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
// alpha is the glyph's coverage scaled by the colour's alpha; the top byte (X8) is kept. The
// division by 255 is the exact shift form round(x / 255) = (y + (y >> 8)) >> 8 with y = x + 128,
// which holds for every x from 0 to 65025, so no sum leaves 16 bits. The formula itself gives
// the old pixel for alpha 0 and the colour for alpha 255, so rows are blended without a test per
// pixel, and a row may run on over pixels of zero coverage, which it leaves as they are: four
// pixels at a time in 16-bit lanes where SSE2 is there, one at a time elsewhere (red and blue
// together in the two 16-bit halves of one word).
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
#if defined(__SSE2__)
        m_opaque = colourAlpha == 0xFF;
        // The colour's red, green and blue in the 16-bit lanes of two pixels; the X lane is 0
        // and is replaced by the old top byte afterwards.
        const uint32_t channels = colour & 0x00FFFFFF;
        m_colourLanes = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(channels)), _mm_setzero_si128());
#endif
    }

    // Blends `count` pixels under `coverage`. `room` (at least `count`) is how many pixels may be
    // written, and how many coverage bytes may be read, from the start: up to `room` the
    // coverage past `count` is zero, so rounding the row up to whole groups changes nothing.
    void BlendRow(uint32_t* pixels, const uint8_t* coverage, int count, int room) const
    {
        int i = 0;
#if defined(__SSE2__)
        const int groups = (count + 3) / 4;
        const int whole = groups * 4 <= room ? groups * 4 : count - count % 4;
        for (; i < whole; i += 4)
        {
            BlendFour(pixels + i, coverage + i);
        }
#else
        (void)room;
#endif
        for (; i < count; ++i)
        {
            BlendOne(pixels + i, coverage[i]);
        }
    }

private:
    void BlendOne(uint32_t* pixel, uint8_t coverage) const
    {
        const uint32_t alpha = m_alpha[coverage];
        const uint32_t old = *pixel;
        const uint32_t inverse = 255 - alpha;
        uint32_t redBlue = m_redBlue * alpha + (old & 0x00FF00FF) * inverse + 0x00800080;
        redBlue = ((redBlue + ((redBlue >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
        uint32_t green = m_green * alpha + ((old >> 8) & 0xFF) * inverse + 0x80;
        green = (green + (green >> 8)) >> 8;
        *pixel = (old & 0xFF000000) | redBlue | (green << 8);
    }

#if defined(__SSE2__)
    void BlendFour(uint32_t* pixels, const uint8_t* coverage) const
    {
        const __m128i zero = _mm_setzero_si128();
        uint32_t alphas = 0;
        if (m_opaque)
        {
            std::memcpy(&alphas, coverage, sizeof(alphas)); // alpha is the coverage itself
        }
        else
        {
            alphas = static_cast<uint32_t>(m_alpha[coverage[0]]) | static_cast<uint32_t>(m_alpha[coverage[1]]) << 8 |
                     static_cast<uint32_t>(m_alpha[coverage[2]]) << 16 |
                     static_cast<uint32_t>(m_alpha[coverage[3]]) << 24;
        }
        // Each pixel's alpha in all four of its lanes: a0 a0 a0 a0 a1 a1 a1 a1, then a2 and a3.
        __m128i alpha = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(alphas)), zero);
        alpha = _mm_unpacklo_epi16(alpha, alpha);
        const __m128i alphaLow = _mm_unpacklo_epi32(alpha, alpha);
        const __m128i alphaHigh = _mm_unpackhi_epi32(alpha, alpha);

        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
        const __m128i low = Mix(_mm_unpacklo_epi8(old, zero), alphaLow);
        const __m128i high = Mix(_mm_unpackhi_epi8(old, zero), alphaHigh);
        const __m128i mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        const __m128i blended =
            _mm_or_si128(_mm_and_si128(old, mask), _mm_andnot_si128(mask, _mm_packus_epi16(low, high)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), blended);
    }

    // The blend of two pixels' channels in 16-bit lanes; every result is below 256.
    __m128i Mix(__m128i old, __m128i alpha) const
    {
        const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
        __m128i sum = _mm_add_epi16(_mm_mullo_epi16(m_colourLanes, alpha), _mm_mullo_epi16(old, inverse));
        sum = _mm_add_epi16(sum, _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(sum, _mm_srli_epi16(sum, 8)), 8);
    }

    __m128i m_colourLanes;
    bool m_opaque; // the alpha of a pixel is its coverage
#endif
    uint32_t m_redBlue;
    uint32_t m_green;
    uint8_t m_alpha[256];
};

// Blends the glyph's covered spans, cut to the clip box, row by row, and adds the glyph's box
// to `touched`. A span that ends inside the clip box may run on over the row's zero slack, as
// far as the clip box allows, leaving those pixels as they were.
void BlendGlyph(const Glyph& glyph, int64_t x, int64_t y, const Box& clip, const Blender& blender,
                const Surface32& surface, Box& touched)
{
    const int64_t y0 = std::max(y, clip.top);
    const int64_t y1 = std::min(y + glyph.rows, clip.bottom);
    const int64_t left = std::max(x, clip.left);
    const int64_t right = std::min(x + glyph.width, clip.right);
    if (y0 < y1 && left < right)
    {
        touched = touched.Empty() ? Box{left, y0, right, y1}
                                  : Box{std::min(touched.left, left), std::min(touched.top, y0),
                                        std::max(touched.right, right), std::max(touched.bottom, y1)};
    }
    for (int64_t py = y0; py < y1; ++py)
    {
        const CoveredSpan& span = glyph.spans[static_cast<size_t>(py - y)];
        const int64_t x0 = std::max(x + span.begin, clip.left);
        const int64_t spanEnd = x + span.end;
        const int64_t x1 = std::min(spanEnd, clip.right);
        if (x0 >= x1)
        {
            continue;
        }
        const int64_t room = x1 < spanEnd ? x1 : std::min(spanEnd + Glyph::kRowSlack, clip.right);
        const uint8_t* coverage = glyph.coverage.data() + (py - y) * glyph.pitch + (x0 - x);
        blender.BlendRow(surface.pixels + py * surface.pitch + x0, coverage, static_cast<int>(x1 - x0),
                         static_cast<int>(room - x0));
    }
}
// The part of the surface that drawing into `rect` with `format` may change: the rectangle cut
// to the surface, or the whole surface with DT_NOCLIP.
Box DrawingBounds(const RECT& rect, DWORD format, const Surface32& surface)
{
    Box clip = {0, 0, std::max(surface.width, 0), std::max(surface.height, 0)};
    if ((format & DT_NOCLIP) == 0)
    {
        clip.left = std::max<int64_t>(clip.left, rect.left);
        clip.top = std::max<int64_t>(clip.top, rect.top);
        clip.right = std::min<int64_t>(clip.right, rect.right);
        clip.bottom = std::min<int64_t>(clip.bottom, rect.bottom);
    }
    return clip;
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

Box DrawText(FontFace& face, const char* text, size_t length, const RECT& rect, DWORD format, D3DCOLOR colour,
             const Surface32& surface)
{
    Box touched;
    if (surface.pixels == nullptr || surface.width <= 0 || surface.height <= 0 || surface.pitch < surface.width ||
        (colour >> 24) == 0)
    {
        return touched;
    }
    const Box clip = DrawingBounds(rect, format, surface);
    if (clip.Empty())
    {
        return touched;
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
                            BlendGlyph(glyph, pen + glyph.left, baseline - glyph.top, clip, blender, surface, touched);
                        }
                        pen += glyph.advance;
                    }
                });
    return touched;
}
} // namespace font
} // namespace portable
