// FreeType side of the D3DX font: loading, sizing and rendering one face. The font owns one
// FT_Library and one FT_Face, released once each by the destructor (face first).
#include "font_face.h"

#include "font_charset.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>

namespace portable
{
namespace font
{
namespace
{
constexpr unsigned char kTab = '\t';
constexpr unsigned char kSpace = ' ';

// FreeType positions are in 1/64 pixel; adding 32, half a pixel, before the shift rounds to
// nearest: 95 gives 1 and 100 gives 2.
int RoundToPixels(FT_Pos value)
{
    return static_cast<int>((value + 32) >> 6);
}

// Sets the face's size and gives the line height and the ascent that go with it.
bool SizeFace(FT_Face face, int height, int* lineHeight, int* ascent)
{
    if (height == 0)
    {
        height = FontFace::kDefaultCellHeight;
    }
    FT_Size_RequestRec request = {};
    // A positive height is that of the whole cell, ascender to descender; a negative one gives the
    // em size, so the cell usually comes out different from it.
    request.type = height > 0 ? FT_SIZE_REQUEST_TYPE_CELL : FT_SIZE_REQUEST_TYPE_NOMINAL;
    // The request is in 1/64 pixel too: a height of -12 asks for 12 * 64 = 768. The width stays
    // zero, which makes FreeType scale it like the height.
    request.height = static_cast<FT_Long>(height > 0 ? height : -height) * 64;
    if (FT_Request_Size(face, &request) != 0)
    {
        return false;
    }
    // The face's ascender and descender are in font units; multiplying by this 16.16 scale gives
    // 1/64 pixels. The descender is normally negative, so subtracting it adds the part below the
    // baseline.
    const FT_Fixed scale = face->size->metrics.y_scale;
    const int faceAscent = RoundToPixels(FT_MulFix(face->ascender, scale));
    const int faceCell = RoundToPixels(FT_MulFix(face->ascender - face->descender, scale));
    *lineHeight = height > 0 ? height : std::max(faceCell, 1);
    *ascent = std::clamp(faceAscent, 0, *lineHeight);
    return true;
}

// Turns a FreeType bitmap into one coverage byte per pixel, 0 to 255, and records for each row the
// span outside which everything is zero.
void CopyBitmap(const FT_Bitmap& bitmap, Glyph* glyph)
{
    glyph->width = static_cast<int>(bitmap.width);
    glyph->rows = static_cast<int>(bitmap.rows);
    // Each row is followed by kRowSlack extra bytes, which stay zero, so rows must be stepped by
    // pitch and not by width.
    glyph->pitch = glyph->width + Glyph::kRowSlack;
    glyph->coverage.assign(static_cast<size_t>(glyph->pitch) * static_cast<size_t>(glyph->rows), 0);
    glyph->spans.assign(static_cast<size_t>(glyph->rows), CoveredSpan());
    // A glyph without pixels, such as a space, becomes an empty one; its advance is still set by
    // RenderCodePoint afterwards.
    if (bitmap.buffer == nullptr)
    {
        glyph->width = glyph->rows = glyph->pitch = 0;
        glyph->coverage.clear();
        glyph->spans.clear();
        return;
    }
    for (int y = 0; y < glyph->rows; ++y)
    {
        // A negative pitch means the rows are stored bottom-up, the buffer pointing at the top.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        uint8_t* out = glyph->coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(glyph->pitch);
        for (int x = 0; x < glyph->width; ++x)
        {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
            {
                // Monochrome rows pack eight pixels to a byte, leftmost in the highest bit: x = 10
                // reads byte 1 with mask 0x20.
                out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            }
            else if (bitmap.num_grays == 256 || bitmap.num_grays < 2)
            {
                out[x] = row[x];
            }
            else
            {
                // Other grey depths are stretched to 0..255: with 17 levels, value 8 gives 8 * 255
                // / 16 = 127.
                out[x] = static_cast<uint8_t>(std::min(255u, row[x] * 255u / (bitmap.num_grays - 1u)));
            }
        }
        // The span is half open, begin included and end not. A blank row ends with both equal to
        // the width, so it covers nothing.
        CoveredSpan& span = glyph->spans[static_cast<size_t>(y)];
        span.begin = 0;
        while (span.begin < glyph->width && out[span.begin] == 0)
        {
            ++span.begin;
        }
        span.end = glyph->width;
        while (span.end > span.begin && out[span.end - 1] == 0)
        {
            --span.end;
        }
    }
}
} // namespace

// Tries the candidates in order and returns the first that loads, is scalable and accepts the
// size; null if none does.
std::unique_ptr<FontFace> FontFace::Open(const FontRequest& request, int height)
{
    if (height > kMaxHeight || height < -kMaxHeight)
    {
        return nullptr;
    }
    const std::vector<FontCandidate> candidates = FindFontCandidates(request);
    if (candidates.empty())
    {
        return nullptr;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        return nullptr;
    }
    for (const FontCandidate& candidate : candidates)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(library, candidate.file.c_str(), candidate.index, &face) != 0)
        {
            continue;
        }
        int lineHeight = 0;
        int ascent = 0;
        if (!FT_IS_SCALABLE(face) || !SizeFace(face, height, &lineHeight, &ascent))
        {
            // The rejected face is released here, but the library stays open for the next
            // candidate.
            FT_Done_Face(face);
            continue;
        }
        // From here the FontFace owns both handles and its destructor releases them.
        std::unique_ptr<FontFace> font(new FontFace(library, face));
        font->m_family = candidate.family;
        font->m_file = candidate.file;
        // Bold and italic are synthesised only when the chosen file lacks them; otherwise a face
        // already bold would be thickened twice.
        font->m_emboldened = IsBoldWeight(request.weight) && !candidate.bold;
        font->m_slanted = request.italic && !candidate.italic;
        font->m_lineHeight = lineHeight;
        font->m_ascent = ascent;
        return font;
    }
    // No FontFace took over the library, so it is released here.
    FT_Done_FreeType(library);
    return nullptr;
}

FontFace::FontFace(FT_LibraryRec_* library, FT_FaceRec_* face) : m_library(library), m_face(face) {}

FontFace::~FontFace()
{
    // The order matters: closing the library also destroys its remaining faces, and the face
    // handle would then dangle.
    FT_Done_Face(m_face);
    FT_Done_FreeType(m_library);
}

void FontFace::RenderGlyph(unsigned char character)
{
    Glyph& glyph = m_glyphs[character];
    // Marked before the outcome is known, so a character that fails to render also counts as
    // rendered, with an empty glyph.
    m_rendered[character] = true;
    if (character == kTab)
    {
        // Without tab expansion a tab is a blank as wide as a space, never a missing-glyph box.
        glyph = Glyph();
        glyph.advance = GetGlyph(kSpace).advance;
        return;
    }
    const uint32_t codePoint = CodePointFromWindows1252(character);
    if (!RenderCodePoint(codePoint, &glyph))
    {
        glyph = Glyph(); // not even the missing-glyph symbol could be rendered: draw nothing
    }
}

bool FontFace::RenderCodePoint(uint32_t codePoint, Glyph* glyph)
{
    const FT_UInt index = FT_Get_Char_Index(m_face, codePoint); // 0: the missing-glyph symbol
    // Embedded bitmaps are refused so that the slot holds an outline, which the emboldening and
    // slanting below work on.
    if (FT_Load_Glyph(m_face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
    {
        return false;
    }
    FT_GlyphSlot slot = m_face->glyph;
    if (m_emboldened)
    {
        FT_GlyphSlot_Embolden(slot);
    }
    if (m_slanted)
    {
        FT_GlyphSlot_Oblique(slot);
    }
    // Rendering comes after the style changes because it replaces the outline with pixels.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
    {
        return false;
    }
    // The pixels are copied out because the face has a single slot, which the next load
    // overwrites.
    CopyBitmap(slot->bitmap, glyph);
    glyph->left = slot->bitmap_left;
    glyph->top = slot->bitmap_top;
    // Read after emboldening, which can widen the advance; a negative advance becomes 0, so the
    // pen never moves back.
    glyph->advance = std::max(0, RoundToPixels(slot->advance.x));
    return true;
}
} // namespace font
} // namespace portable
