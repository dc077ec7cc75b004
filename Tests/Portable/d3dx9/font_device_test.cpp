// The D3DX font on the software device: drawing into its back buffer, the device reference,
// fault injection and the call journal.
#include "CountingDevice.h"
#include "SoftwareDeviceFixture.h"

#include "cApplication.h"

#include "portable/fault_injection_control.h"

#include <string>

namespace
{
using test_support::SoftwareDeviceTest;

constexpr D3DCOLOR kWhite = 0xFFFFFFFF;

// Gives each test a bold font with an 18-pixel cell, created on the fixture's software device. A
// test that releases the font itself must set m_font to null.
class FontOnDevice : public SoftwareDeviceTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the font is created on its m_device.
        SoftwareDeviceTest::SetUp();
        ASSERT_EQ(D3DXCreateFontA(m_device, 18, 0, FW_BOLD, 0, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial", &m_font),
                  D3D_OK);
        ASSERT_NE(m_font, nullptr);
    }
    void TearDown() override
    {
        // The font is released before the base fixture is torn down. The null check covers tests
        // that have already released it, and a font whose creation failed.
        if (m_font != nullptr)
        {
            m_font->Release();
        }
        SoftwareDeviceTest::TearDown();
    }

    ID3DXFont* m_font = nullptr;
};

// The program's own sequence: measure with DT_CALCRECT from a zero rectangle, then draw with
// DT_NOCLIP into the cleared back buffer.
TEST_F(FontOnDevice, ControlsTextDrawsInsideItsMeasuredRectangle)
{
    ClearAll();
    RECT rect{0, 0, 0, 0};
    // The return value is the text height: twelve lines of 18 pixels, 216 in all. The rectangle is
    // filled in by this call and reused by the draw below.
    EXPECT_EQ(m_font->DrawTextA(nullptr, cApplication::kControlsText, -1, &rect, DT_CALCRECT, kWhite), 12 * 18);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.bottom, 12 * 18);
    EXPECT_EQ(CountNot(kBackground, 0, 0, 1024, 768), 0) << "measuring draws nothing";

    EXPECT_EQ(m_font->DrawTextA(nullptr, cApplication::kControlsText, -1, &rect, DT_NOCLIP, kWhite), 12 * 18);
    const int changed = CountNot(kBackground, 0, 0, 1024, 768);
    EXPECT_GT(changed, 3000);
    // The count inside the measured rectangle equals the count over the whole buffer, so no
    // changed pixel can lie outside it.
    EXPECT_EQ(CountNot(kBackground, 0, 0, rect.right, rect.bottom), changed) << "nothing outside the extent";
    EXPECT_GT(CountPixels(0xFFFFFFFF), 1000) << "opaque white, top byte as the device clears it";
    for (int y = 0; y < rect.bottom; ++y)
    {
        for (int x = 0; x < rect.right; ++x)
        {
            // ASSERT stops at the first bad pixel, which avoids one failure message for each pixel
            // of the rectangle.
            ASSERT_EQ(Pixel(x, y) >> 24, 0xFFu) << x << "," << y;
        }
    }
}

TEST_F(FontOnDevice, DrawingOffTheBackBufferStaysInside)
{
    ClearAll();
    // The rectangle is empty and only 24 by 18 pixels remain to its right and below. With
    // DT_NOCLIP the text still draws there, and the returned height is the full 216, not the
    // visible part.
    RECT rect{1000, 750, 1000, 750};
    EXPECT_EQ(m_font->DrawTextA(nullptr, cApplication::kControlsText, -1, &rect, DT_NOCLIP, kWhite), 12 * 18);
    EXPECT_GT(CountNot(kBackground, 1000, 750, 1024, 768), 0);
    EXPECT_EQ(CountNot(kBackground, 0, 0, 1000, 750), 0);
    // This text starts above and to the left of the buffer, so the drawing must skip negative
    // coordinates. No result is checked here; the call only has to complete.
    RECT before{-500, -100, 10, 10};
    m_font->DrawTextA(nullptr, cApplication::kControlsText, -1, &before, DT_NOCLIP, kWhite);
}

TEST_F(FontOnDevice, HoldsTheDeviceAndGivesItBack)
{
    // AddRef followed by Release leaves the count unchanged and returns its current value, here
    // with the font's reference included.
    m_device->AddRef();
    const ULONG withFont = m_device->Release();
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(m_font->GetDevice(&device), D3D_OK);
    EXPECT_EQ(device, m_device);
    // GetDevice hands out a reference of its own, so releasing it must bring the count back to
    // withFont.
    EXPECT_EQ(device->Release(), withFont);
    EXPECT_EQ(m_font->Release(), 0u);
    m_font = nullptr;
    m_device->AddRef();
    // With the font gone the count is exactly one lower, so the font held a single reference.
    EXPECT_EQ(m_device->Release(), withFont - 1);
}

// The program releases its device before its fonts: the font keeps the device alive.
TEST_F(FontOnDevice, OutlivesTheOwnersDeviceReference)
{
    // The test gives up the fixture's own references here and clears the members so that they no
    // longer name released objects.
    m_direct3d->Release();
    m_direct3d = nullptr;
    m_device->Release();
    m_device = nullptr;
    RECT rect{0, 0, 0, 0};
    // The returned 18 is the height of one line.
    EXPECT_EQ(m_font->DrawTextA(nullptr, "still drawing", -1, &rect, DT_NOCLIP, kWhite), 18);
    EXPECT_EQ(m_font->Release(), 0u);
    m_font = nullptr;
}

TEST_F(FontOnDevice, InjectedFaultsFailTheCalls)
{
    // An armed fault applies to one call: the measuring call below fails with this code and the
    // draw after it succeeds.
    portable::faults::FailCall("ID3DXFont::DrawTextA", D3DERR_INVALIDCALL);
    ClearAll();
    RECT rect{0, 0, 0, 0};
    EXPECT_EQ(m_font->DrawTextA(nullptr, "text", -1, &rect, DT_CALCRECT, kWhite), D3DERR_INVALIDCALL);
    // The rectangle started at zero, and a failed measurement must not write an extent into it.
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(m_font->DrawTextA(nullptr, "text", -1, &rect, DT_NOCLIP, kWhite), 18);
    EXPECT_GT(CountNot(kBackground, 0, 0, 1024, 768), 0);

    portable::faults::FailCall("ID3DXFont::DrawTextA", E_FAIL);
    ClearAll();
    EXPECT_EQ(m_font->DrawTextA(nullptr, "text", -1, &rect, DT_NOCLIP, kWhite), E_FAIL);
    EXPECT_EQ(CountNot(kBackground, 0, 0, 1024, 768), 0) << "a failing draw draws nothing";

    portable::faults::FailCall("D3DXCreateFontA", E_OUTOFMEMORY);
    // The output starts out non-null, so the null check below proves that the failed creation
    // wrote to it. It is a copy, so m_font still holds the real font for TearDown.
    ID3DXFont* font = m_font;
    EXPECT_EQ(D3DXCreateFontA(m_device, 18, 0, FW_BOLD, 0, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, "Arial", &font),
              E_OUTOFMEMORY);
    EXPECT_EQ(font, nullptr);
}

TEST_F(FontOnDevice, JournalNotesTheText)
{
    portable::faults::StartJournal();
    RECT rect{0, 0, 0, 0};
    // The count of 9 covers just "Controls:", and the journal must note that part, not the whole
    // string.
    m_font->DrawTextA(nullptr, "Controls:\nmore", 9, &rect, DT_CALCRECT, kWhite);
    // A null text is still journalled as a call, with empty arguments.
    m_font->DrawTextA(nullptr, nullptr, -1, &rect, 0, kWhite);
    portable::faults::StopJournal();
    // The entries are read after the journal has stopped, so stopping must not discard them.
    const std::vector<portable::faults::JournalEntry> journal = portable::faults::Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].call, "ID3DXFont::DrawTextA");
    EXPECT_EQ(journal[0].args, "Controls:");
    EXPECT_EQ(journal[1].args, "");
}

TEST(FontOnForeignDevice, DrawsNothingWithoutABackBuffer)
{
    // A device that is not the software device has no back buffer the font can reach.
    test_support::CountingDevice device;
    // Creation succeeds on this device too; it is the drawing that finds no buffer and returns 0
    // in place of the line height.
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFontA(&device, 18, 0, FW_BOLD, 0, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, "Arial", &font),
              D3D_OK);
    RECT rect{0, 0, 100, 100};
    EXPECT_EQ(font->DrawTextA(nullptr, "text", -1, &rect, 0, kWhite), 0);
    font->Release();
}
} // namespace
