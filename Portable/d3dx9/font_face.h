// One sized FreeType face for the D3DX font, with a cache of its rendered glyphs.
//
// Sizes follow the Windows font mapper: a positive height is the cell height (ascent plus
// descent, what Windows reports as tmHeight), a negative height is the character height (the
// em size), zero picks the default cell height of 16 pixels. The line height is the cell height:
// for a positive height it is exactly that height (an 18 pixel font advances 18 pixels per
// line); for a character height it is the face's ascent plus descent at that em size.
//
// Each of the 256 byte values (Windows-1252) is rendered once, on its first use, into an 8-bit
// coverage bitmap with its integer advance; later uses read the cache, so drawing the same text
// every frame allocates nothing. A requested bold or italic that the chosen face lacks is made
// synthetically (emboldened outline, slanted outline).
#pragma once

#include "font_match.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace portable
{
namespace font
{
// The columns [begin, end) of one bitmap row outside which its coverage is zero; begin == end for
// a blank row.
struct CoveredSpan
{
    int begin = 0;
    int end = 0;
};

// A rendered glyph: an 8-bit coverage bitmap placed relative to the pen on the baseline.
struct Glyph
{
    // Rows top to bottom, `pitch` bytes apart: `width` bytes of coverage, then zeros, so that
    // the blender may read a few bytes past a row's covered span (kRowSlack) and find nothing.
    std::vector<uint8_t> coverage;
    std::vector<CoveredSpan> spans; // one per row: where drawing the row can change a pixel
    static constexpr int kRowSlack = 3;
    int pitch = 0; // width + kRowSlack
    int width = 0;
    int rows = 0;
    int left = 0;    // from the pen to the bitmap's left edge, pixels
    int top = 0;     // from the baseline up to the bitmap's top row, pixels
    int advance = 0; // pen movement, whole pixels
};

class FontFace
{
public:
    // Magnitude of the largest height accepted (pixels); larger ones are refused.
    static constexpr int kMaxHeight = 1024;
    static constexpr int kDefaultCellHeight = 16;

    // Opens the best font file for the request at the given height (see above). Tries
    // fontconfig's candidates in order and returns null only when none can be loaded and sized.
    static std::unique_ptr<FontFace> Open(const FontRequest& request, int height);

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // The glyph of one text byte, rendered on first use. A tab is a blank glyph with the advance
    // of a space; a character the face lacks is the face's missing-glyph symbol.
    const Glyph& GetGlyph(unsigned char character)
    {
        if (!m_rendered[character])
        {
            RenderGlyph(character);
        }
        return m_glyphs[character];
    }

    int LineHeight() const { return m_lineHeight; }
    int Ascent() const { return m_ascent; } // from the top of a line to its baseline
    const std::string& FamilyName() const { return m_family; }
    const std::string& FilePath() const { return m_file; }
    bool SyntheticBold() const { return m_emboldened; }
    bool SyntheticItalic() const { return m_slanted; }

private:
    FontFace(FT_LibraryRec_* library, FT_FaceRec_* face);
    bool SetHeight(int height);
    void RenderGlyph(unsigned char character);
    bool RenderCodePoint(uint32_t codePoint, Glyph* glyph);

    FT_LibraryRec_* m_library;
    FT_FaceRec_* m_face;
    std::string m_family;
    std::string m_file;
    bool m_emboldened = false;
    bool m_slanted = false;
    int m_lineHeight = 0;
    int m_ascent = 0;
    bool m_rendered[256] = {};
    Glyph m_glyphs[256];
};
} // namespace font
} // namespace portable
