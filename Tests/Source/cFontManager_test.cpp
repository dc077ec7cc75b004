// The font manager: fonts filed by face name, the packet queue measured and drawn newest first,
// and each failed font call traced at its line.
#include "cFontManager.h"

#include "RecordingFont.h"
#include "RenderingFixture.h"
#include "SoftwareDeviceFixture.h"
#include "TracedCalls.h"

#include "portable/fault_injection_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace faults = portable::faults;
using test_support::DebugOutputCapture;
using test_support::IsTraceLine;
using test_support::RecordingFont;
using test_support::TextCall;

namespace traced = test_support::traced_calls;
using traced::kCreateFont;
using traced::kMeasureTextPacket;

cTextPacket* Packet(ID3DXFont* _font, const std::string& _text, DWORD _flags = 0)
{
    cTextPacket* packet = new cTextPacket();
    packet->m_font = _font;
    packet->m_text = _text;
    packet->m_flags = _flags;
    packet->m_color = D3DXCOLOR(255.0f, 255.0f, 255.0f, 255.0f);
    return packet;
}

// A font manager on the software device, as the engine sets it up.
class FontManagerOnDevice : public test_support::SoftwareDeviceTest
{
protected:
    void SetUp() override
    {
        SoftwareDeviceTest::SetUp();
        m_fonts.m_D3DDevice = m_device;
    }

    cFontManager m_fonts;
};

// A font manager whose fonts are recording stand-ins, filed directly.
class FontManagerWithRecordingFonts : public ::testing::Test
{
protected:
    RecordingFont* NewFont(const std::string& _name) { return new RecordingFont(_name, &m_textLog, &m_releaseLog); }

    std::vector<TextCall> m_textLog;
    std::vector<std::string> m_releaseLog;
};

TEST(TextPacket, IsBuiltEmpty)
{
    const cTextPacket packet;
    EXPECT_EQ(packet.m_font, nullptr);
    EXPECT_EQ(packet.m_text, "");
    EXPECT_EQ(packet.m_rect.left, 0);
    EXPECT_EQ(packet.m_rect.top, 0);
    EXPECT_EQ(packet.m_rect.right, 0);
    EXPECT_EQ(packet.m_rect.bottom, 0);
    EXPECT_EQ(packet.m_flags, 0u);
}

TEST(FontManager, StartsWithoutDeviceFontsOrPackets)
{
    const cFontManager fonts;
    EXPECT_EQ(fonts.m_D3DDevice, nullptr);
    EXPECT_TRUE(fonts.m_fonts.empty());
    EXPECT_TRUE(fonts.m_textPackets.empty());
}

// ---------------------------------------------------------------------------------------------
// Fonts by face name

TEST_F(FontManagerOnDevice, FilesTheFontUnderItsExactName)
{
    ID3DXFont* arial = m_fonts.AddFont("Arial", 18, 700);
    ASSERT_NE(arial, nullptr);
    EXPECT_EQ(m_fonts.GetFont("Arial"), arial);
    EXPECT_EQ(m_fonts.GetFont("arial"), nullptr);
    EXPECT_EQ(m_fonts.GetFont("Arial "), nullptr);
    EXPECT_EQ(m_fonts.GetFont(""), nullptr);
    EXPECT_EQ(m_fonts.m_fonts.size(), 1u);
}

TEST_F(FontManagerOnDevice, ASecondFontUnderAFiledNameIsReturnedButNotFiled)
{
    ID3DXFont* first = m_fonts.AddFont("Arial", 18, 700);
    ID3DXFont* second = m_fonts.AddFont("Arial", 24, 400);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(m_fonts.GetFont("Arial"), first);
    EXPECT_EQ(m_fonts.m_fonts.size(), 1u);
    // The one that was not filed belongs to the caller.
    EXPECT_EQ(second->Release(), 0u);
}

// A font that cannot be created: traced at its line, nothing filed, null returned.
TEST_F(FontManagerOnDevice, AFailedCreationIsTracedFilesNothingAndReturnsNull)
{
    faults::FailCall("D3DXCreateFontA", E_OUTOFMEMORY);
    DebugOutputCapture debug;
    EXPECT_EQ(m_fonts.AddFont("Arial", 18, 700), nullptr);
    EXPECT_TRUE(m_fonts.m_fonts.empty());
    EXPECT_EQ(m_fonts.GetFont("Arial"), nullptr);
    const std::vector<std::string> lines = debug.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(
        IsTraceLine(lines[0], kCreateFont.file, kCreateFont.line, kCreateFont.text, "E_OUTOFMEMORY (0x8007000e)"));

    // The manager goes on: the next creation files the font.
    EXPECT_NE(m_fonts.AddFont("Arial", 18, 700), nullptr);
    EXPECT_NE(m_fonts.GetFont("Arial"), nullptr);
}

TEST(FontManager, WithoutDeviceNoFontIsCreated)
{
    faults::Reset();
    cFontManager fonts;
    DebugOutputCapture debug;
    EXPECT_EQ(fonts.AddFont("Arial", 18, 700), nullptr);
    EXPECT_TRUE(fonts.m_fonts.empty());
    const std::vector<std::string> lines = debug.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(
        IsTraceLine(lines[0], kCreateFont.file, kCreateFont.line, kCreateFont.text, "D3DERR_INVALIDCALL (0x8876086c)"));
}

// ---------------------------------------------------------------------------------------------
// The packet queue

TEST_F(FontManagerWithRecordingFonts, AddTextPacketMeasuresThenQueuesAtTheBack)
{
    RecordingFont* font = NewFont("Arial");
    cFontManager fonts;
    fonts.m_fonts["Arial"] = font;

    cTextPacket* first = Packet(font, "first", DT_RIGHT);
    cTextPacket* second = Packet(font, "second");
    fonts.AddTextPacket(first);
    fonts.AddTextPacket(second);

    ASSERT_EQ(fonts.m_textPackets.size(), 2u);
    EXPECT_EQ(fonts.m_textPackets.back(), second); // taken first
    EXPECT_EQ(fonts.m_textPackets.front(), first);

    // Measured with no sprite, the whole text, a zero rectangle, DT_CALCRECT added, white.
    ASSERT_EQ(m_textLog.size(), 2u);
    EXPECT_EQ(m_textLog[0].text, "first");
    EXPECT_TRUE(m_textLog[0].spriteWasNull);
    EXPECT_EQ(m_textLog[0].count, -1);
    EXPECT_EQ(m_textLog[0].rect.right, 0);
    EXPECT_EQ(m_textLog[0].flags, static_cast<DWORD>(DT_RIGHT | DT_CALCRECT));
    EXPECT_EQ(m_textLog[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(m_textLog[1].flags, static_cast<DWORD>(DT_CALCRECT));

    // The rectangle now bounds the text from the top left; the stored flags are unchanged.
    EXPECT_EQ(first->m_rect.left, 0);
    EXPECT_EQ(first->m_rect.top, 0);
    EXPECT_EQ(first->m_rect.right, RecordingFont::kTextWidth);
    EXPECT_EQ(first->m_rect.bottom, RecordingFont::kTextHeight);
    EXPECT_EQ(first->m_flags, static_cast<DWORD>(DT_RIGHT));
}

// A negative measuring result is traced at its line and the packet is queued all the same; 0 is
// not traced.
TEST_F(FontManagerWithRecordingFonts, AFailedMeasurementIsTracedAndThePacketQueued)
{
    RecordingFont* font = NewFont("Arial");
    cFontManager fonts;
    fonts.m_fonts["Arial"] = font;
    DebugOutputCapture debug;

    font->m_result = 0;
    fonts.AddTextPacket(Packet(font, ""));
    EXPECT_EQ(debug.Text(), "");

    font->m_result = static_cast<INT>(D3DERR_INVALIDCALL);
    fonts.AddTextPacket(Packet(font, "text"));
    const std::vector<std::string> lines = debug.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(IsTraceLine(lines[0], kMeasureTextPacket.file, kMeasureTextPacket.line, kMeasureTextPacket.text,
                            "D3DERR_INVALIDCALL (0x8876086c)"));
    EXPECT_EQ(fonts.m_textPackets.size(), 2u);
}

// A packet without a font could never be drawn: it is freed at once (the sanitizer build would
// report it otherwise) and nothing is measured or traced.
TEST_F(FontManagerWithRecordingFonts, APacketWithoutFontIsNotQueued)
{
    cFontManager fonts;
    DebugOutputCapture debug;
    fonts.AddTextPacket(Packet(nullptr, "no font"));
    fonts.AddTextPacket(nullptr);
    EXPECT_TRUE(fonts.m_textPackets.empty());
    EXPECT_TRUE(m_textLog.empty());
    EXPECT_EQ(debug.Text(), "");
}

TEST_F(FontManagerWithRecordingFonts, ClearTextPacketsFreesWithoutDrawing)
{
    RecordingFont* font = NewFont("Arial");
    cFontManager fonts;
    fonts.m_fonts["Arial"] = font;
    fonts.AddTextPacket(Packet(font, "one"));
    fonts.AddTextPacket(Packet(font, "two"));
    fonts.ClearTextPackets();
    EXPECT_TRUE(fonts.m_textPackets.empty());
    fonts.ClearTextPackets();
    ASSERT_EQ(m_textLog.size(), 2u); // the two measurements, nothing drawn
    for (const TextCall& call : m_textLog)
    {
        EXPECT_NE(call.flags & DT_CALCRECT, 0u);
    }
}

// The queue keeps the newest packets: beyond its bound the oldest go, undrawn and freed (the
// sanitizer build checks the freeing), and the order of the rest is kept.
TEST_F(FontManagerWithRecordingFonts, TheQueueKeepsItsNewestPackets)
{
    RecordingFont* font = NewFont("Arial");
    cFontManager fonts;
    fonts.m_fonts["Arial"] = font;
    const size_t bound = cFontManager::kMaxTextPackets;
    ASSERT_GE(bound, 4u) << "three skipped frames and the current one";
    for (size_t i = 1; i <= bound + 6; ++i)
    {
        fonts.AddTextPacket(Packet(font, "packet " + std::to_string(i)));
        EXPECT_EQ(fonts.m_textPackets.size(), std::min(i, bound));
    }
    std::vector<std::string> kept;
    for (const cTextPacket* packet : fonts.m_textPackets)
    {
        kept.push_back(packet->m_text);
    }
    std::vector<std::string> newest;
    for (size_t i = 7; i <= bound + 6; ++i)
    {
        newest.push_back("packet " + std::to_string(i));
    }
    EXPECT_EQ(kept, newest);

    fonts.KeepNewestTextPackets(1);
    ASSERT_EQ(fonts.m_textPackets.size(), 1u);
    EXPECT_EQ(fonts.m_textPackets.back()->m_text, "packet " + std::to_string(bound + 6));
    fonts.KeepNewestTextPackets(5);
    EXPECT_EQ(fonts.m_textPackets.size(), 1u);
    fonts.KeepNewestTextPackets(0);
    EXPECT_TRUE(fonts.m_textPackets.empty());
    EXPECT_EQ(m_textLog.size(), bound + 6); // measured each, none drawn
}

// Every filed font hears of the loss and of the reset, once each time; an empty entry is skipped.
TEST_F(FontManagerWithRecordingFonts, EveryFiledFontIsToldOfALostAndAResetDevice)
{
    RecordingFont* arial = NewFont("Arial");
    RecordingFont* courier = NewFont("Courier");
    cFontManager fonts;
    fonts.m_fonts["Arial"] = arial;
    fonts.m_fonts["Courier"] = courier;
    fonts.m_fonts["Empty"] = nullptr;
    fonts.OnLostDevice();
    EXPECT_EQ(arial->m_lostDeviceCalls, 1);
    EXPECT_EQ(courier->m_lostDeviceCalls, 1);
    EXPECT_EQ(arial->m_resetDeviceCalls, 0);
    fonts.OnResetDevice();
    EXPECT_EQ(arial->m_resetDeviceCalls, 1);
    EXPECT_EQ(courier->m_resetDeviceCalls, 1);
    EXPECT_EQ(arial->m_lostDeviceCalls, 1);
}

// ---------------------------------------------------------------------------------------------
// Destruction

TEST_F(FontManagerWithRecordingFonts, DestructionReleasesEachFontOnceInNameOrderAndFreesPackets)
{
    cFontManager* fonts = new cFontManager();
    RecordingFont* arial = NewFont("Arial");
    RecordingFont* lowerArial = NewFont("arial");
    RecordingFont* courier = NewFont("Courier");
    RecordingFont* aaa = NewFont("AAA");
    fonts->m_fonts["arial"] = lowerArial;
    fonts->m_fonts["Courier"] = courier;
    fonts->m_fonts["Arial"] = arial;
    fonts->m_fonts["AAA"] = aaa;
    fonts->m_fonts["Empty"] = nullptr; // an entry without a font is skipped
    fonts->AddTextPacket(Packet(arial, "queued 1"));
    fonts->AddTextPacket(Packet(courier, "queued 2"));
    const size_t measured = m_textLog.size();

    delete fonts;

    // Byte-wise order: upper case before lower case.
    EXPECT_EQ(m_releaseLog, (std::vector<std::string>{"AAA", "Arial", "Courier", "arial"}));
    // The queued packets were freed undrawn.
    EXPECT_EQ(m_textLog.size(), measured);
}

// With the real device and font: the filed font's count reaches zero with the manager's release.
TEST_F(FontManagerOnDevice, DestructionReleasesTheRealFont)
{
    cFontManager* fonts = new cFontManager();
    fonts->m_D3DDevice = m_device;
    ID3DXFont* font = fonts->AddFont("Arial", 18, 700);
    ASSERT_NE(font, nullptr);
    font->AddRef();
    delete fonts;
    EXPECT_EQ(font->Release(), 0u);
}

// The two traced calls stand at their lines in the source, each with its trace on that line.
TEST(FontManager, TracedCallsStandAtTheirLinesInTheSource)
{
    for (const test_support::TracedCall& call : traced::kAll)
    {
        if (std::string(call.file) == traced::kFontManager)
        {
            EXPECT_TRUE(test_support::IsTracedCallLine(call.file, call.line, traced::SourceSpelling(call), call.text));
        }
    }
}
} // namespace
