// The D3DX font: creation, face selection, measuring and drawing (through the glyph blender on
// a plain surface), line breaks, tabs, clipping and the device reference.
#include "../../../Portable/d3dx9/font_face.h"
#include "../../../Portable/d3dx9/font_text.h"

#include "CountingDevice.h"
#include "cApplication.h"

#include "portable/d3d9_api.h"
#include "portable/d3dx9_objects.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using portable::Surface32;
using portable::font::FontFace;
using portable::font::FontRequest;
using portable::font::MeasureText;
using test_support::CountingDevice;
// The extremes of LONG are used for rectangles whose widths or edges do not fit in a LONG.
constexpr LONG kLongMin = std::numeric_limits<LONG>::min();
constexpr LONG kLongMax = std::numeric_limits<LONG>::max();

// CountChanged treats a pixel as untouched only if it has exactly this value, so tests that use it
// must start from this fill.
constexpr uint32_t kBackground = 0xFF000032;
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;

// A surface inside a larger buffer whose guard band around it must never be written.
class GuardedSurface
{
public:
    // The band is 64 pixels wide on all four sides, so a write that misses the surface by up to
    // that much lands in memory the test owns and can inspect.
    static constexpr int kGuard = 64;
    static constexpr uint32_t kGuardValue = 0x5A5A5A5A;

    GuardedSurface(int width, int height)
        : m_width(width), m_height(height), m_pitch(width + 2 * kGuard),
          m_buffer(static_cast<size_t>(m_pitch) * (height + 2 * kGuard), kGuardValue)
    {
        // The buffer starts out full of the guard value, and Fill overwrites only the inner
        // surface, which leaves the band as it was.
        Fill(kBackground);
    }

    // The view points at the inner top left pixel but uses the pitch of the whole buffer, in
    // pixels. It borrows the buffer, so it must not outlive this object.
    Surface32 View() { return Surface32{&m_buffer[Index(0, 0)], m_width, m_height, m_pitch}; }
    uint32_t At(int x, int y) const { return m_buffer[Index(x, y)]; }
    void Fill(uint32_t value)
    {
        for (int y = 0; y < m_height; ++y)
        {
            for (int x = 0; x < m_width; ++x)
            {
                m_buffer[Index(x, y)] = value;
            }
        }
    }

    bool GuardIntact() const
    {
        // Walks the whole buffer, from -kGuard up to the size plus kGuard, and skips the inner
        // surface.
        for (int y = -kGuard; y < m_height + kGuard; ++y)
        {
            for (int x = -kGuard; x < m_width + kGuard; ++x)
            {
                const bool inside = x >= 0 && x < m_width && y >= 0 && y < m_height;
                if (!inside && m_buffer[Index(x, y)] != kGuardValue)
                {
                    return false;
                }
            }
        }
        return true;
    }

    // Pixels differing from the background, inside and outside a box (half-open).
    void CountChanged(const RECT& box, int* inside, int* outside) const
    {
        *inside = *outside = 0;
        for (int y = 0; y < m_height; ++y)
        {
            for (int x = 0; x < m_width; ++x)
            {
                // A pixel drawn in exactly the background colour counts as unchanged.
                if (At(x, y) == kBackground)
                {
                    continue;
                }
                const bool in = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                // The conditional picks which of the two counters is incremented.
                ++(in ? *inside : *outside);
            }
        }
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<uint32_t>& Buffer() const { return m_buffer; }

private:
    // Takes coordinates relative to the inner surface, valid from -kGuard up to the size plus
    // kGuard, exclusive. For a surface 200 wide the pitch is 328, so (0, 0) maps to 64 * 328 + 64
    // = 21056.
    size_t Index(int x, int y) const
    {
        return static_cast<size_t>(y + kGuard) * static_cast<size_t>(m_pitch) + static_cast<size_t>(x + kGuard);
    }

    int m_width;
    int m_height;
    // Has to stay declared before m_buffer: members are initialised in declaration order, and the
    // buffer size is computed from the pitch.
    int m_pitch;
    std::vector<uint32_t> m_buffer;
};

// Opens the face directly, without a device or a font object. The result is null when no face
// could be opened, so callers assert on it first.
std::unique_ptr<FontFace> OpenArialBold(int height = 18)
{
    FontRequest request;
    request.faceName = "Arial";
    request.weight = FW_BOLD;
    return FontFace::Open(request, height);
}

// Only the left and top of the given rectangle matter; right and bottom are overwritten with the
// extent added to them. Two lines of 18 from a top of 20 give a bottom of 56. The text goes in
// with its size, so an embedded zero byte does not end it.
RECT Measure(FontFace& face, const std::string& text, RECT rect = RECT{0, 0, 0, 0})
{
    const portable::font::TextExtent extent = MeasureText(face, text.data(), text.size());
    rect.right = static_cast<LONG>(rect.left + extent.width);
    rect.bottom = static_cast<LONG>(rect.top + extent.lines * face.LineHeight());
    return rect;
}

// Renders straight onto the guarded surface, so these tests need no device or back buffer.
void Draw(FontFace& face, const std::string& text, const RECT& rect, DWORD format, GuardedSurface& surface,
          D3DCOLOR colour = kWhite)
{
    portable::font::DrawText(face, text.data(), text.size(), rect, format, colour, surface.View());
}

// --- Creation --------------------------------------------------------------------------------

TEST(FontCreation, RefusesBadArgumentsAndLeavesNoFont)
{
    CountingDevice device;
    struct Case
    {
        const char* name;
        IDirect3DDevice9* device;
        INT height;
    };
    // INT_MIN has a row of its own because its negation does not fit in an int, so a limit check
    // that simply negates the height would go wrong on it.
    const Case cases[] = {
        {"null device", nullptr, 18},
        {"height too large", &device, FontFace::kMaxHeight + 1},
        {"negative height too large", &device, -FontFace::kMaxHeight - 1},
        {"most negative height", &device, INT_MIN},
    };
    for (const Case& c : cases)
    {
        ID3DXFont* font = reinterpret_cast<ID3DXFont*>(&device); // must be overwritten with null
        EXPECT_EQ(D3DXCreateFontA(c.device, c.height, 0, FW_BOLD, 0, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial", &font),
                  D3DERR_INVALIDCALL)
            << c.name;
        EXPECT_EQ(font, nullptr) << c.name;
    }
    EXPECT_EQ(D3DXCreateFontA(&device, 18, 0, FW_BOLD, 0, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, "Arial", nullptr),
              D3DERR_INVALIDCALL);
    // The count is back at its starting value of one, so none of the refused calls kept a
    // reference to the device.
    EXPECT_EQ(device.references, 1u);
}

TEST(FontCreation, FontHoldsItsDeviceUntilReleased)
{
    CountingDevice device;
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFontA(&device, 18, 0, FW_BOLD, 0, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, "Arial", &font),
              D3D_OK);
    ASSERT_NE(font, nullptr);
    // One reference belongs to the test and one to the font.
    EXPECT_EQ(device.references, 2u);

    IDirect3DDevice9* got = nullptr;
    ASSERT_EQ(font->GetDevice(&got), D3D_OK);
    EXPECT_EQ(got, &device);
    EXPECT_EQ(device.references, 3u);
    // Gives back the reference that GetDevice added, so that the counts below concern the font
    // alone.
    got->Release();
    EXPECT_EQ(font->GetDevice(nullptr), D3DERR_INVALIDCALL);

    // References to the font are counted apart from those to the device: a second font reference
    // leaves the device at two, and only the last Release of the font drops it to one.
    EXPECT_EQ(font->AddRef(), 2u);
    EXPECT_EQ(font->Release(), 1u);
    EXPECT_EQ(device.references, 2u);
    EXPECT_EQ(font->Release(), 0u);
    EXPECT_EQ(device.references, 1u);
}

TEST(FontCreation, ArialResolvesToAMetricallyCompatibleFace)
{
    const std::unique_ptr<FontFace> face = OpenArialBold();
    ASSERT_NE(face, nullptr);
    // This holds only where fontconfig maps Arial to Liberation Sans, so the test depends on that
    // family being installed. The file path is printed to show what was picked instead.
    EXPECT_EQ(face->FamilyName(), "Liberation Sans") << face->FilePath();
    EXPECT_FALSE(face->SyntheticBold()) << "Liberation Sans has a bold face";
}

TEST(FontCreation, UnknownFaceFallsBackToTheBestMatch)
{
    FontRequest request;
    request.faceName = "No Such Face Anywhere";
    const std::unique_ptr<FontFace> face = FontFace::Open(request, 18);
    ASSERT_NE(face, nullptr);
    // Which family is chosen depends on the machine, so the test only requires that there is one.
    EXPECT_FALSE(face->FamilyName().empty());

    CountingDevice device;
    ID3DXFont* font = nullptr;
    EXPECT_EQ(D3DXCreateFontA(&device, 18, 0, 0, 0, TRUE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, nullptr, &font),
              D3D_OK)
        << "a null face name asks for the default face";
    ASSERT_NE(font, nullptr);
    font->Release();
}

// fontconfig reads the configuration named by FONTCONFIG_FILE; one without font directories
// leaves no font at all to load.
TEST(FontCreation, FailsWhenNoFontCanBeLoaded)
{
    const std::string path = ::testing::TempDir() + "quorvane_no_fonts.conf";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", file);
    std::fclose(file);
    const char* previous = std::getenv("FONTCONFIG_FILE");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = previous != nullptr ? previous : "";
    // The variable must be set before the font is created, as the creation has to see the
    // configuration without fonts.
    setenv("FONTCONFIG_FILE", path.c_str(), 1);

    CountingDevice device;
    // Starts non-null so that the check for null proves the failing call cleared it.
    ID3DXFont* font = reinterpret_cast<ID3DXFont*>(&device);
    const HRESULT hr = D3DXCreateFontA(&device, 18, 0, FW_BOLD, 0, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial", &font);

    // The environment is restored before the results are checked, so later tests find their fonts
    // whatever happened here. A variable that was not set before is removed, which differs from
    // setting it to an empty string.
    if (previous != nullptr)
    {
        setenv("FONTCONFIG_FILE", saved.c_str(), 1);
    }
    else
    {
        unsetenv("FONTCONFIG_FILE");
    }
    std::remove(path.c_str());
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(device.references, 1u);
}

// A family installed without any bold (or italic) face, or empty when every family has one.
std::string FamilyWithout(bool portable::font::FontCandidate::*style)
{
    // The map is ordered by name, so the family returned is the first in that order and does not
    // depend on the order of the candidates.
    std::map<std::string, bool> hasStyle;
    for (const portable::font::FontCandidate& candidate : portable::font::FindFontCandidates(FontRequest()))
    {
        // A new entry starts as false, and one candidate with the style is enough to turn its
        // family true for good.
        hasStyle[candidate.family] = hasStyle[candidate.family] || candidate.*style;
    }
    for (const auto& [family, has] : hasStyle)
    {
        if (!has)
        {
            return family;
        }
    }
    return std::string();
}

// Adds up the coverage of all glyphs in the text as a measure of how heavy it looks. Positions and
// overlaps play no part.
int InkOf(FontFace& face, const std::string& text)
{
    int ink = 0;
    for (const char c : text)
    {
        // The cast keeps bytes above 0x7F from becoming negative character codes where char is
        // signed.
        for (const uint8_t coverage : face.GetGlyph(static_cast<unsigned char>(c)).coverage)
        {
            ink += coverage;
        }
    }
    return ink;
}

TEST(FontCreation, ArialHasRealBoldAndItalicFaces)
{
    for (const bool italic : {false, true})
    {
        // Zero leaves the weight open and 900 is heavier than bold; neither may cause emboldening
        // when real faces exist.
        for (const int weight : {0, FW_NORMAL, FW_BOLD, 900})
        {
            FontRequest request;
            request.faceName = "Arial";
            request.weight = weight;
            request.italic = italic;
            const std::unique_ptr<FontFace> face = FontFace::Open(request, 18);
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->FamilyName(), "Liberation Sans");
            EXPECT_FALSE(face->SyntheticBold()) << weight << " " << italic;
            EXPECT_FALSE(face->SyntheticItalic()) << weight << " " << italic;
        }
    }
}

TEST(FontCreation, MissingBoldIsMadeSynthetically)
{
    FontRequest request;
    // The family is looked up at run time, because which ones lack a bold face depends on the
    // installed fonts.
    request.faceName = FamilyWithout(&portable::font::FontCandidate::bold);
    if (request.faceName.empty())
    {
        GTEST_SKIP() << "every installed family has a bold face";
    }
    const std::unique_ptr<FontFace> plain = FontFace::Open(request, 18);
    request.weight = FW_BOLD;
    const std::unique_ptr<FontFace> bold = FontFace::Open(request, 18);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->FamilyName(), request.faceName);
    EXPECT_TRUE(bold->SyntheticBold());
    EXPECT_FALSE(plain->SyntheticBold());
    // The flag alone would not show that anything was done to the glyphs; more ink in the same
    // text does.
    EXPECT_GT(InkOf(*bold, "Hello"), InkOf(*plain, "Hello")) << request.faceName;
}

TEST(FontCreation, MissingItalicIsMadeSynthetically)
{
    FontRequest request;
    request.faceName = FamilyWithout(&portable::font::FontCandidate::italic);
    if (request.faceName.empty())
    {
        GTEST_SKIP() << "every installed family has an italic face";
    }
    // The larger size gives the slant more rows to build up over, so the wider bitmap shows
    // clearly in whole pixels.
    const std::unique_ptr<FontFace> upright = FontFace::Open(request, 32);
    request.italic = true;
    const std::unique_ptr<FontFace> slanted = FontFace::Open(request, 32);
    ASSERT_NE(upright, nullptr);
    ASSERT_NE(slanted, nullptr);
    EXPECT_EQ(slanted->FamilyName(), request.faceName);
    EXPECT_TRUE(slanted->SyntheticItalic());
    EXPECT_FALSE(upright->SyntheticItalic());
    // A slanted upright stroke is wider than the stroke itself.
    EXPECT_GT(slanted->GetGlyph('l').width, upright->GetGlyph('l').width) << request.faceName;
}

// --- Size and measuring ------------------------------------------------------------------------

TEST(FontMeasure, LineHeightIsTheCellHeight)
{
    // A positive height is the height of the whole cell, so line spacing must match it exactly and
    // the baseline must fall in the lower half of the cell.
    for (const int height : {10, 18, 32})
    {
        const std::unique_ptr<FontFace> face = OpenArialBold(height);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->LineHeight(), height);
        EXPECT_GT(face->Ascent(), height / 2);
        EXPECT_LT(face->Ascent(), height);
    }
    // A negative height is the character (em) height: the cell is taller by the leading.
    const std::unique_ptr<FontFace> byCharacter = OpenArialBold(-16);
    ASSERT_NE(byCharacter, nullptr);
    EXPECT_GE(byCharacter->LineHeight(), 17);
    EXPECT_LE(byCharacter->LineHeight(), 19);
    // Zero asks for the default height.
    const std::unique_ptr<FontFace> byDefault = OpenArialBold(0);
    ASSERT_NE(byDefault, nullptr);
    EXPECT_EQ(byDefault->LineHeight(), FontFace::kDefaultCellHeight);
}

TEST(FontMeasure, OneLineAndTheControlsText)
{
    const std::unique_ptr<FontFace> face = OpenArialBold();
    ASSERT_NE(face, nullptr);
    const RECT one = Measure(*face, "Controls:");
    EXPECT_EQ(one.bottom, 18);
    EXPECT_GT(one.right, 50);
    EXPECT_LT(one.right, 120);

    // The text is measured from an origin other than zero to show that the extent is added to it:
    // 20 + 12 * 18 = 236 for the bottom. Left and top stay as given.
    const RECT controls = Measure(*face, cApplication::kControlsText, RECT{10, 20, 0, 0});
    EXPECT_EQ(controls.left, 10);
    EXPECT_EQ(controls.top, 20);
    EXPECT_EQ(controls.bottom, 20 + 12 * 18);
    EXPECT_GT(controls.right, 10 + 350);
    EXPECT_LT(controls.right, 10 + 700);
}

TEST(FontMeasure, LineBreaks)
{
    const std::unique_ptr<FontFace> face = OpenArialBold();
    ASSERT_NE(face, nullptr);
    const int lh = face->LineHeight();
    struct Case
    {
        std::string text;
        int lines;
    };
    // A break ends a line and does not open a new one, so "a" and "a\n" both count one line while
    // "a\n\n" counts two. "\r\n" is one break, and a lone "\r" or "\n" is one as well. The last
    // row is built with an explicit length so that its zero byte is part of the text.
    const Case cases[] = {
        {"", 0},
        {"a", 1},
        {"a\n", 1},
        {"\n", 1},
        {"a\nb", 2},
        {"a\r\nb", 2},
        {"a\rb", 2},
        {"a\n\nb", 3},
        {"a\r\n\r\nb", 3},
        {"a\n\r\nb\r\n", 3},
        {"a\n\n", 2},
        {"\n\n\n", 3},
        {std::string("a\0b", 3), 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Measure(*face, c.text).bottom, c.lines * lh) << '"' << c.text << '"';
    }
    // The width is that of the widest line, and the carriage return must add nothing to it.
    EXPECT_EQ(Measure(*face, "a\r\nbb").right, Measure(*face, "bb").right);
}

TEST(FontMeasure, ATabAdvancesLikeASpace)
{
    const std::unique_ptr<FontFace> face = OpenArialBold();
    ASSERT_NE(face, nullptr);
    EXPECT_GT(face->GetGlyph(' ').advance, 0);
    // A tab has the advance of a space and no bitmap. It does not jump to a tab stop, so two tabs
    // measure the same as two spaces.
    EXPECT_EQ(face->GetGlyph('\t').advance, face->GetGlyph(' ').advance);
    EXPECT_EQ(face->GetGlyph('\t').width, 0);
    EXPECT_EQ(Measure(*face, "a\t\tb").right, Measure(*face, "a  b").right);
}

// --- Drawing -------------------------------------------------------------------------------------

TEST(FontDraw, WhiteTextLandsInsideItsMeasuredRectangle)
{
    const std::unique_ptr<FontFace> face = OpenArialBold();
    ASSERT_NE(face, nullptr);
    GuardedSurface surface(1024, 768);
    const RECT rect = Measure(*face, cApplication::kControlsText, RECT{40, 30, 0, 0});
    // Format 0 clips to the rectangle, so the lower bound on the inside count is what shows that
    // the measured size leaves room for the text.
    Draw(*face, cApplication::kControlsText, rect, 0, surface);

    int inside = 0;
    int outside = 0;
    surface.CountChanged(rect, &inside, &outside);
    EXPECT_GT(inside, 3000);
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(surface.GuardIntact());

    // Each of the twelve lines has bright pixels, fully white ones among them.
    for (int line = 0; line < 12; ++line)
    {
        int white = 0;
        for (int y = rect.top + line * 18; y < rect.top + (line + 1) * 18; ++y)
        {
            for (int x = rect.left; x < rect.right; ++x)
            {
                // The comparison adds one for each fully white pixel.
                white += surface.At(x, y) == 0xFFFFFFFF;
            }
        }
        EXPECT_GT(white, 20) << "line " << line;
    }
}

TEST(FontDraw, TabsDrawExactlyAsSpaces)
{
    const std::unique_ptr<FontFace> face = OpenArialBold();
    ASSERT_NE(face, nullptr);
    GuardedSurface withTabs(400, 60);
    GuardedSurface withSpaces(400, 60);
    const RECT rect{5, 5, 400, 60};
    Draw(*face, "\t[W] -\tCamera\t\tmove", rect, 0, withTabs);
    Draw(*face, " [W] - Camera  move", rect, 0, withSpaces);
    // Comparing the whole buffers covers the guard bands along with the pixels.
    EXPECT_EQ(withTabs.Buffer(), withSpaces.Buffer());
}

TEST(FontDraw, CarriageReturnLineFeedBreaksLikeLineFeed)
{
    const std::unique_ptr<FontFace> face = OpenArialBold();
    ASSERT_NE(face, nullptr);
    GuardedSurface crlf(200, 80);
    GuardedSurface lf(200, 80);
    const RECT rect{0, 0, 200, 80};
    // The two texts differ only in their breaks, so a carriage return that drew a glyph or moved
    // the pen would make the buffers differ.
    Draw(*face, "one\r\ntwo\r\nthree", rect, 0, crlf);
    Draw(*face, "one\ntwo\nthree", rect, 0, lf);
    EXPECT_EQ(crlf.Buffer(), lf.Buffer());
}

TEST(FontDraw, ClipsToTheRectangleUnlessNoClip)
{
    const std::unique_ptr<FontFace> face = OpenArialBold();
    ASSERT_NE(face, nullptr);
    const RECT full = Measure(*face, "Clipped text\nsecond line", RECT{20, 20, 0, 0});
    // Half the width and only the first of the two lines, so text is cut off both at the right and
    // at the bottom.
    const RECT small{20, 20, 20 + (full.right - full.left) / 2, 20 + 18};

    GuardedSurface clipped(300, 100);
    Draw(*face, "Clipped text\nsecond line", small, 0, clipped);
    int inside = 0;
    int outside = 0;
    clipped.CountChanged(small, &inside, &outside);
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);

    GuardedSurface unclipped(300, 100);
    Draw(*face, "Clipped text\nsecond line", small, DT_NOCLIP, unclipped);
    unclipped.CountChanged(small, &inside, &outside);
    // With DT_NOCLIP the rectangle only gives the position: the right half of the first line and
    // all of the second must now appear outside it.
    EXPECT_GT(outside, 50);
    // Ink may overhang the last advance by a pixel of antialiasing ("t" here), never more.
    unclipped.CountChanged(RECT{full.left, full.top, full.right + 2, full.bottom}, &inside, &outside);
    EXPECT_EQ(outside, 0);

    // An inverted rectangle clips everything away; with DT_NOCLIP the text still draws.
    GuardedSurface inverted(300, 100);
    Draw(*face, "text", RECT{100, 50, 10, 10}, 0, inverted);
    // The box is empty, so every changed pixel counts as outside and that count is the total for
    // the surface.
    inverted.CountChanged(RECT{0, 0, 0, 0}, &inside, &outside);
    EXPECT_EQ(outside, 0);
    // Reusing the surface is fine because the clipped draw has just been shown to leave it
    // untouched.
    Draw(*face, "text", RECT{100, 50, 10, 10}, DT_NOCLIP, inverted);
    inverted.CountChanged(RECT{0, 0, 0, 0}, &inside, &outside);
    EXPECT_GT(outside, 0);
}

TEST(FontDraw, NeverWritesOutsideTheSurface)
{
    const std::unique_ptr<FontFace> face = OpenArialBold(32);
    ASSERT_NE(face, nullptr);
    // The rectangles cover a start off each edge, inverted and empty ones, and edges at the limits
    // of LONG. The width from kLongMin to kLongMax does not fit in a LONG, so the drawing has to
    // compute positions in a wider type.
    const RECT rects[] = {
        {-30, -20, 1000, 1000},
        {180, 40, 5000, 5000},
        {-100000, -100000, 100000, 100000},
        {kLongMin, kLongMin, kLongMax, kLongMax},
        {kLongMax - 5, kLongMax - 5, kLongMax, kLongMax},
        {kLongMin, 10, kLongMin + 5, 20},
        {150, 50, -150, -50},
        {190, 55, 190, 55},
    };
    for (const RECT& rect : rects)
    {
        // Centring and right alignment derive the start from the rectangle's width and right edge,
        // so they reach the extremes by another path than left alignment.
        for (const DWORD format : {DWORD{0}, DWORD{DT_NOCLIP}, DWORD{DT_CENTER}, DWORD{DT_RIGHT | DT_NOCLIP}})
        {
            GuardedSurface surface(200, 60);
            // The text mixes a tab, empty lines, glyphs that reach below the baseline and bytes
            // above 0x7F, which are negative where char is signed.
            Draw(*face, "Wj\tg|\nQy_\xC5\xE9\n\n\x80", rect, format, surface);
            EXPECT_TRUE(surface.GuardIntact()) << rect.left << "," << rect.top << " format " << format;
        }
    }
}

TEST(FontDraw, ExtremeSizesDrawSafely)
{
    // Covers the smallest cell and character heights and both accepted limits.
    for (const int height : {1, 2, -1, FontFace::kMaxHeight, -FontFace::kMaxHeight})
    {
        const std::unique_ptr<FontFace> face = OpenArialBold(height);
        ASSERT_NE(face, nullptr) << height;
        // Even the smallest request must give a line of at least one row, or successive lines
        // would not advance.
        EXPECT_GE(face->LineHeight(), 1);
        EXPECT_LE(face->Ascent(), face->LineHeight());
        GuardedSurface surface(120, 40);
        Draw(*face, "Wg\nj", RECT{-3, -5, 100, 30}, 0, surface);
        // The inverted rectangle with DT_NOCLIP lets the largest glyphs run past the surface with
        // nothing but the surface bounds to stop them.
        Draw(*face, "Wg\nj", RECT{60, 10, 0, 0}, DT_NOCLIP, surface);
        EXPECT_TRUE(surface.GuardIntact()) << height;
    }
}

TEST(FontDraw, CoverageBlendsWithTheColourAlpha)
{
    const std::unique_ptr<FontFace> face = OpenArialBold(32);
    ASSERT_NE(face, nullptr);
    const RECT rect{0, 0, 100, 40};

    GuardedSurface transparent(100, 40);
    Draw(*face, "M", rect, 0, transparent, 0x00FFFFFF);
    int inside = 0;
    int outside = 0;
    transparent.CountChanged(rect, &inside, &outside);
    EXPECT_EQ(inside, 0) << "zero alpha draws nothing";

    GuardedSurface half(100, 40);
    // The colour channels start at zero, so whatever they hold afterwards came from the text. The
    // top byte holds a value of its own to show that blending leaves it alone.
    half.Fill(0x12000000);
    Draw(*face, "M", rect, 0, half, 0x80FF8000);
    uint32_t brightest = 0;
    for (int y = 0; y < 40; ++y)
    {
        for (int x = 0; x < 100; ++x)
        {
            const uint32_t pixel = half.At(x, y);
            EXPECT_EQ(pixel >> 24, 0x12u) << "the unused top byte is kept";
            // The blue of the text colour and of the background are both zero, so no coverage can
            // produce any.
            EXPECT_EQ(pixel & 0xFF, 0u);
            brightest = std::max(brightest, (pixel >> 16) & 0xFF);
        }
    }
    // At coverage 255 the alpha is (255 * 128 + 127) / 255 = 128, and red 255 over 0 then gives
    // (255 * 128 + 127) / 255 = 128, which is 0x80.
    EXPECT_EQ(brightest, 0x80u) << "full coverage at half alpha gives half the colour";
}

// Every pixel is round((colour * alpha + old * (255 - alpha)) / 255) per channel, alpha being the
// coverage scaled by the colour's alpha, the top byte kept: checked against that formula worked
// out plainly from the glyph bitmaps, over a background of varied pixels, whole and clipped.
TEST(FontDraw, BlendsEveryPixelExactly)
{
    const std::unique_ptr<FontFace> face = OpenArialBold(24);
    ASSERT_NE(face, nullptr);
    struct BlendCase
    {
        D3DCOLOR colour;
        RECT rect;
        DWORD format;
    };
    // The colours cover alpha 255, 128 and 192, with channels that differ from each other so that
    // a swapped channel would show.
    const BlendCase cases[] = {
        {0xFFFFFFFF, RECT{3, 2, 120, 40}, DT_NOCLIP},
        {0x80FF8000, RECT{3, 2, 120, 40}, DT_NOCLIP},
        {0xC0123456, RECT{3, 2, 120, 40}, DT_NOCLIP},
        {0xFF20E0A0, RECT{6, 9, 47, 20}, 0},         // cuts glyphs across and along their rows
        {0xFFFFFFFF, RECT{83, 30, 0, 0}, DT_NOCLIP}, // runs off the right and bottom edges
    };
    const std::string text = "AM@Wgj%";
    for (const BlendCase& c : cases)
    {
        GuardedSurface surface(128, 48);
        std::vector<uint32_t> expected(128 * 48);
        for (int y = 0; y < 48; ++y)
        {
            for (int x = 0; x < 128; ++x)
            {
                // The pattern varies in all four bytes, so errors in the old value or the top byte
                // are seen. The multiplication is unsigned, where wrapping is well defined.
                const uint32_t value = static_cast<uint32_t>(x * 37 + y * 101) * 0x01030507u;
                expected[y * 128 + x] = value;
            }
        }
        surface.Fill(0);
        Surface32 view = surface.View();
        for (int y = 0; y < 48; ++y)
        {
            for (int x = 0; x < 128; ++x)
            {
                // The two buffers have different row lengths: expected is packed at 128 pixels a
                // row, while the view's pitch includes the guard on both sides.
                view.pixels[y * view.pitch + x] = expected[y * 128 + x];
            }
        }
        Draw(*face, text, c.rect, c.format, surface, c.colour);

        const bool clipped = (c.format & DT_NOCLIP) == 0;
        const uint32_t colourAlpha = c.colour >> 24;
        // The pen starts at the left edge and the baseline lies one ascent below the top. This
        // walk uses no alignment or line breaks, so it suits only left-aligned, single-line text.
        int64_t pen = c.rect.left;
        const int64_t baseline = c.rect.top + face->Ascent();
        for (const char character : text)
        {
            const portable::font::Glyph& glyph = face->GetGlyph(static_cast<unsigned char>(character));
            for (int row = 0; row < glyph.rows; ++row)
            {
                for (int column = 0; column < glyph.width; ++column)
                {
                    // A glyph's left is its offset from the pen, and its top is the number of rows
                    // it rises above the baseline, hence the subtraction.
                    const int64_t x = pen + glyph.left + column;
                    const int64_t y = baseline - glyph.top + row;
                    const bool inClip =
                        !clipped || (x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom);
                    // The surface bounds hold for all cases, the rectangle only for those without
                    // DT_NOCLIP.
                    if (x < 0 || y < 0 || x >= 128 || y >= 48 || !inClip)
                    {
                        continue;
                    }
                    // Adding 127 before dividing by 255 rounds to the nearest integer, and since
                    // 255 is odd there are no ties. Coverage 100 at colour alpha 128 gives 12927 /
                    // 255, which is 50.
                    const uint32_t alpha = (glyph.coverage[row * glyph.pitch + column] * colourAlpha + 127) / 255;
                    // The reference updates expected in place, so where glyphs overlap, the later
                    // one blends over the earlier one's result, in text order.
                    uint32_t& pixel = expected[y * 128 + x];
                    uint32_t blended = pixel & 0xFF000000u;
                    for (int shift = 0; shift < 24; shift += 8)
                    {
                        const uint32_t source = (c.colour >> shift) & 0xFF;
                        const uint32_t old = (pixel >> shift) & 0xFF;
                        // With source 200, old 100 and alpha 50 this is (10000 + 20500 + 127) /
                        // 255 = 120, the rounded value of 119.6.
                        const uint32_t channel = (source * alpha + old * (255 - alpha) + 127) / 255;
                        blended |= channel << shift;
                    }
                    pixel = blended;
                }
            }
            // The pen moves by the advance alone, so any kerning between pairs in the drawing
            // would show up as differing pixels.
            pen += glyph.advance;
        }
        int differing = 0;
        for (int y = 0; y < 48; ++y)
        {
            for (int x = 0; x < 128; ++x)
            {
                // Differences are counted and reported once per case, not once for each of the
                // 6144 pixels.
                differing += surface.At(x, y) != expected[y * 128 + x] ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << std::hex << "colour 0x" << c.colour;
        EXPECT_TRUE(surface.GuardIntact());
    }
}

TEST(FontDraw, AlignsWithinTheRectangle)
{
    const std::unique_ptr<FontFace> face = OpenArialBold();
    ASSERT_NE(face, nullptr);
    const RECT measured = Measure(*face, "Hi");
    // The text was measured from a left edge of zero, so right is the width itself.
    const LONG width = measured.right;
    struct Case
    {
        DWORD format;
        LONG left;
    };
    const RECT box{10, 0, 210, 20};
    // The box is 200 wide. For a text 16 wide, centring would start it at 10 + 184 / 2 = 102 and
    // right alignment at 210 - 16 = 194.
    for (const Case& c : {Case{DT_LEFT, 10}, Case{DT_CENTER, 10 + (200 - width) / 2}, Case{DT_RIGHT, 210 - width}})
    {
        GuardedSurface surface(220, 20);
        Draw(*face, "Hi", box, c.format, surface);
        int inside = 0;
        int outside = 0;
        // The box is exactly as wide as the text at its expected position, so text placed
        // elsewhere leaves pixels outside it.
        surface.CountChanged(RECT{c.left, 0, c.left + width, 20}, &inside, &outside);
        EXPECT_GT(inside, 20) << c.format;
        EXPECT_EQ(outside, 0) << c.format;
    }
}

// --- Through the font object ---------------------------------------------------------------------

TEST(FontObject, DrawTextMeasuresAndRefusesNullArguments)
{
    CountingDevice device;
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFontA(&device, 18, 0, FW_BOLD, 0, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, "Arial", &font),
              D3D_OK);
    RECT rect{0, 0, 0, 0};
    // The foreign device has no buffer to draw into, but DT_CALCRECT only measures and so returns
    // the full height here.
    EXPECT_EQ(font->DrawTextA(nullptr, cApplication::kControlsText, -1, &rect, DT_CALCRECT, kWhite), 12 * 18);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.bottom, 12 * 18);
    EXPECT_GT(rect.right, 350);

    // A count limits the text; -1 (or any negative count) reads up to the terminating zero.
    RECT part{0, 0, 0, 0};
    // Nine characters end just before the line break, so one line is measured, and its width must
    // match that of the same text ended by its zero byte.
    EXPECT_EQ(font->DrawTextA(nullptr, "Controls:\nmore", 9, &part, DT_CALCRECT, kWhite), 18);
    RECT whole{0, 0, 0, 0};
    font->DrawTextA(nullptr, "Controls:", -5, &whole, DT_CALCRECT, kWhite);
    EXPECT_EQ(part.right, whole.right);

    RECT untouched{1, 2, 3, 4};
    // A null text returns 0 and leaves the rectangle as the caller set it.
    EXPECT_EQ(font->DrawTextA(nullptr, nullptr, -1, &untouched, DT_CALCRECT, kWhite), 0);
    EXPECT_EQ(untouched.right, 3);
    // Without a rectangle there is nowhere to store an extent and no position to draw at, so both
    // modes return 0.
    EXPECT_EQ(font->DrawTextA(nullptr, "text", -1, nullptr, DT_CALCRECT, kWhite), 0);
    EXPECT_EQ(font->DrawTextA(nullptr, "text", -1, nullptr, 0, kWhite), 0);

    // Huge coordinates saturate instead of wrapping.
    RECT far{kLongMax - 10, kLongMax - 10, 0, 0};
    // The top is 10 below the limit and the line is 18 high, so the true bottom lies 8 beyond what
    // a LONG can hold; the result must stop at kLongMax.
    font->DrawTextA(nullptr, "wide text", -1, &far, DT_CALCRECT, kWhite);
    EXPECT_EQ(far.right, kLongMax);
    EXPECT_EQ(far.bottom, kLongMax);
    font->Release();
}
} // namespace
