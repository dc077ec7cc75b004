// The engine through a lost device: skipped frames, the reset, and the frames after it.
#include "cApplication.h"
#include "cEngine.h"

#include "ImageCompare.h"
#include "RecordingFont.h"
#include "RenderingFixture.h"
#include "TestClock.h"
#include "TracedCalls.h"

#include "portable/fault_injection_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
namespace faults = portable::faults;
using harness::TestClock;
using test_support::DebugOutputCapture;

namespace traced = test_support::traced_calls;
using traced::kRenderer;
// Calls traced after a reset stand below the renderer's calls traced at fixed lines.
constexpr int kLastFixedLine = traced::LastFixedLine(kRenderer);
const D3DXCOLOR kWhite(255.0f, 255.0f, 255.0f, 255.0f);

// The number of the line of the renderer's source that holds _text; 0 when none does.
int RendererLineHolding(const std::string& _text)
{
    for (int number = 1;; ++number)
    {
        const std::string line = test_support::SourceLine(kRenderer, number);
        if (line.empty() && test_support::SourceLine(kRenderer, number + 1).empty())
        {
            return 0;
        }
        if (line.find(_text) != std::string::npos)
        {
            return number;
        }
    }
}

// The line number a trace line names: "<file>(<line>): ...".
int TracedLineNumber(const std::string& _trace)
{
    const size_t open = _trace.find(".cpp(");
    return open == std::string::npos ? 0 : std::atoi(_trace.c_str() + open + 5);
}

class EngineLostDevice : public test_support::EngineTest
{
protected:
    // The calls of one frame update (the controls text queued, the frame rendered), as "call args".
    std::vector<std::string> JournaledFrame(bool _withText = true)
    {
        if (_withText)
        {
            m_engine->AddText(cApplication::kControlsText, "Arial", 0, kWhite);
        }
        faults::ClearJournal();
        faults::StartJournal();
        m_engine->RenderFrame();
        faults::StopJournal();
        std::vector<std::string> calls;
        for (const faults::JournalEntry& entry : faults::Journal())
        {
            calls.push_back(entry.args.empty() ? entry.call : entry.call + " " + entry.args.substr(0, 16));
        }
        return calls;
    }

    static size_t CountOf(const std::vector<std::string>& _calls, const std::string& _call)
    {
        size_t count = 0;
        for (const std::string& call : _calls)
        {
            count += call.compare(0, _call.size(), _call) == 0 ? 1 : 0;
        }
        return count;
    }

    TestClock m_clock; // stands still; every Sleep is recorded
    harness::InstalledClock m_clockInstalled{&m_clock};
};

// Lost for five frames, then not reset: five frames sleep and show nothing, the sixth resets the
// device and shows exactly the frame from before the loss. The line and each font are told once
// of the loss and once of the reset, and every render state of start-up is set again.
TEST_F(EngineLostDevice, AfterALossTheFirstFrameIsTheFrameBeforeIt)
{
    StartLikeTheApplication();
    std::vector<test_support::TextCall> textLog;
    test_support::RecordingFont* second = new test_support::RecordingFont("Second", &textLog, nullptr);
    m_engine->m_fontManager->m_fonts["Second"] = second;

    RenderControlsFrame();
    ASSERT_EQ(m_presenter.FrameCount(), 1);
    const portable::Image32 before = m_presenter.LastFrame();

    faults::LoseDevice(5);
    for (int frame = 1; frame <= 5; ++frame)
    {
        EXPECT_EQ(JournaledFrame(), (std::vector<std::string>{"IDirect3DDevice9::TestCooperativeLevel"})) << frame;
    }
    EXPECT_EQ(m_clock.sleeps, std::vector<DWORD>(5, 20));
    EXPECT_EQ(m_presenter.FrameCount(), 1);

    const std::vector<std::string> calls = JournaledFrame();
    ASSERT_EQ(m_presenter.FrameCount(), 2);
    SaveFrame("first_frame_after_a_loss");
    EXPECT_TRUE(m_presenter.LastFrame().pixels == before.pixels) << "the frames before and after the loss differ";

    const std::vector<std::string> reset = {
        "IDirect3DDevice9::TestCooperativeLevel",
        "ID3DXLine::OnLostDevice",
        "ID3DXFont::OnLostDevice",
        "IDirect3DDevice9::Reset",
        "ID3DXLine::OnResetDevice",
        "IDirect3DDevice9::SetRenderState 137=0",
        "IDirect3DDevice9::SetRenderState 7=1",
        "IDirect3DDevice9::SetRenderState 14=1",
        "IDirect3DDevice9::SetRenderState 139=4294638330",
        "ID3DXFont::OnResetDevice",
        "IDirect3DDevice9::SetTransform 3",
    };
    ASSERT_GE(calls.size(), reset.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + reset.size()), reset);
    EXPECT_EQ(CountOf(calls, "IDirect3DDevice9::Present"), 1u);
    EXPECT_EQ(second->m_lostDeviceCalls, 1);
    EXPECT_EQ(second->m_resetDeviceCalls, 1);
    EXPECT_EQ(faults::CallCount("ID3DXLine::OnLostDevice"), 1);
    EXPECT_EQ(faults::CallCount("ID3DXLine::OnResetDevice"), 1);
    EXPECT_EQ(faults::CallCount("ID3DXFont::OnLostDevice"), 1);
    EXPECT_EQ(faults::CallCount("ID3DXFont::OnResetDevice"), 1);

    // The states hold on the device, and the frames go on as before.
    IDirect3DDevice9* device = m_engine->m_renderer->m_D3DDevice;
    for (const auto& state :
         {std::make_pair(D3DRS_LIGHTING, DWORD{FALSE}), std::make_pair(D3DRS_ZENABLE, DWORD{TRUE}),
          std::make_pair(D3DRS_ZWRITEENABLE, DWORD{TRUE}), std::make_pair(D3DRS_AMBIENT, DWORD{0xFFFAFAFAu})})
    {
        DWORD value = 0;
        ASSERT_EQ(device->GetRenderState(state.first, &value), D3D_OK);
        EXPECT_EQ(value, state.second) << state.first;
    }
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    RenderControlsFrame();
    EXPECT_EQ(m_presenter.FrameCount(), 3);
    EXPECT_TRUE(m_presenter.LastFrame().pixels == before.pixels);
    EXPECT_EQ(faults::CallCount("IDirect3DDevice9::Reset"), 1);
}

// Without text (whose pixels hang on the fonts installed) the frame is the golden start-up frame
// of the engine, before the loss and after it.
TEST_F(EngineLostDevice, AfterALossTheFirstFrameIsTheGoldenStartUpFrame)
{
    StartLikeTheApplication();
    m_engine->RenderFrame();
    ASSERT_EQ(m_presenter.FrameCount(), 1);
    EXPECT_TRUE(test_support::MatchesGolden(m_presenter.LastFrameView(), "engine_startup_frame"));
    faults::LoseDevice(5);
    for (int frame = 0; frame < 6; ++frame)
    {
        m_engine->RenderFrame();
    }
    ASSERT_EQ(m_presenter.FrameCount(), 2);
    EXPECT_TRUE(test_support::MatchesGolden(m_presenter.LastFrameView(), "engine_startup_frame"));
}

// Each failed Reset leaves one trace line of the usual form, naming the line of the call, and
// skips its frame without sleeping; the third try works and the frame is drawn.
TEST_F(EngineLostDevice, AResetThatFailsTwiceIsTracedTwiceAndThenRecovers)
{
    StartLikeTheApplication();
    faults::LoseDevice(0);
    faults::FailCall("IDirect3DDevice9::Reset", D3DERR_OUTOFVIDEOMEMORY, 2);
    DebugOutputCapture debug;
    RenderControlsFrame();
    RenderControlsFrame();
    EXPECT_EQ(m_presenter.FrameCount(), 0);
    EXPECT_TRUE(m_clock.sleeps.empty());

    const std::vector<std::string> lines = debug.Lines();
    ASSERT_EQ(lines.size(), 2u) << debug.Text();
    const int resetLine = RendererLineHolding("m_D3DDevice->Reset(");
    ASSERT_GT(resetLine, kLastFixedLine) << "the Reset stands below every fixed line";
    for (const std::string& line : lines)
    {
        EXPECT_TRUE(test_support::IsTraceLine(line, kRenderer, resetLine, "m_D3DDevice->Reset(&m_D3DPP)",
                                              "D3DERR_OUTOFVIDEOMEMORY (0x8876017c)"));
    }
    EXPECT_TRUE(test_support::IsTracedCallLine(kRenderer, resetLine, "m_D3DDevice->Reset(&m_D3DPP)",
                                               "m_D3DDevice->Reset(&m_D3DPP)"));

    RenderControlsFrame();
    EXPECT_EQ(m_presenter.FrameCount(), 1);
    EXPECT_EQ(debug.Lines().size(), 2u) << debug.Text();
    EXPECT_EQ(faults::CallCount("IDirect3DDevice9::Reset"), 3);
    EXPECT_EQ(faults::CallCount("ID3DXLine::OnResetDevice"), 1);
    EXPECT_EQ(faults::CallCount("ID3DXFont::OnResetDevice"), 1);
    EXPECT_TRUE(m_engine->m_fontManager->m_textPackets.empty());
    // The text of the skipped frames is not drawn over the frame's own.
    EXPECT_EQ(faults::CallCount("ID3DXFont::DrawTextA"), 3 + 1); // three measured, one drawn
}

// A fixed render state that fails to be set again is traced at the line of its call, in the
// form of the start-up's own traces; the frame is drawn all the same.
TEST_F(EngineLostDevice, AFixedStateThatFailsAfterTheResetIsTracedAtItsLine)
{
    StartLikeTheApplication();
    faults::LoseDevice(0);
    DebugOutputCapture debug;
    m_engine->AddText(cApplication::kControlsText, "Arial", 0, kWhite);
    faults::FailCall("IDirect3DDevice9::SetRenderState", D3DERR_INVALIDCALL, 4);
    m_engine->RenderFrame();
    EXPECT_EQ(m_presenter.FrameCount(), 1);

    const std::vector<std::string> messages = {
        "m_D3DDevice->SetRenderState(D3DRS_LIGHTING, FALSE)",
        "m_D3DDevice->SetRenderState(D3DRS_ZENABLE, TRUE)",
        "m_D3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE)",
        "m_D3DDevice->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(250, 250, 250))",
    };
    const std::vector<std::string> lines = debug.Lines();
    ASSERT_EQ(lines.size(), messages.size()) << debug.Text();
    for (size_t i = 0; i < messages.size(); ++i)
    {
        const int number = TracedLineNumber(lines[i]);
        EXPECT_GT(number, kLastFixedLine) << lines[i];
        EXPECT_TRUE(
            test_support::IsTraceLine(lines[i], kRenderer, number, messages[i], "D3DERR_INVALIDCALL (0x8876086c)"));
        const std::string call = messages[i].substr(0, messages[i].size() - 1); // the call's own closing bracket
        EXPECT_TRUE(test_support::IsTracedCallLine(kRenderer, number, call, messages[i]));
    }
}

// A hundred thousand lost frames (virtual clock): the queue never holds more than its bound, and
// the first frame drawn again makes the calls of a normal frame, plus the reset's own, with the
// text drawn once.
TEST_F(EngineLostDevice, AHundredThousandLostFramesLeaveTheQueueBounded)
{
    StartLikeTheApplication();
    const std::vector<std::string> normal = JournaledFrame();
    faults::LoseDevice(100000);
    size_t largest = 0;
    for (int frame = 0; frame < 100000; ++frame)
    {
        m_engine->AddText(cApplication::kControlsText, "Arial", 0, kWhite);
        m_engine->RenderFrame();
        largest = std::max(largest, m_engine->m_fontManager->m_textPackets.size());
    }
    EXPECT_EQ(largest, cFontManager::kMaxTextPackets);
    EXPECT_EQ(m_presenter.FrameCount(), 1);
    EXPECT_EQ(m_clock.sleeps.size(), 100000u);

    std::vector<std::string> first = JournaledFrame();
    EXPECT_EQ(m_presenter.FrameCount(), 2);
    EXPECT_TRUE(m_engine->m_fontManager->m_textPackets.empty());
    // Taking out what the reset adds leaves the normal frame.
    const size_t resetCalls = 9; // told of the loss (2), Reset, told of the reset (2), four states
    ASSERT_EQ(first.size(), normal.size() + resetCalls);
    first.erase(first.begin() + 1, first.begin() + 1 + resetCalls);
    EXPECT_EQ(first, normal);
}

// While frames are skipped the queue keeps the newest packets: the first frame drawn again
// shows the latest text.
TEST_F(EngineLostDevice, TheQueueKeepsTheNewestPacketsOfSkippedFrames)
{
    StartLikeTheApplication();
    faults::SetCooperativeLevel(D3DERR_DEVICELOST, 10);
    for (int frame = 1; frame <= 10; ++frame)
    {
        m_engine->AddText("packet " + std::to_string(frame), "Arial", 0, kWhite);
        m_engine->RenderFrame();
    }
    m_engine->AddText("packet 11", "Arial", 0, kWhite);
    const std::vector<std::string> calls = JournaledFrame(false);
    std::vector<std::string> texts;
    for (const std::string& call : calls)
    {
        if (call.compare(0, 20, "ID3DXFont::DrawTextA") == 0)
        {
            texts.push_back(call.substr(21));
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"packet 11", "packet 10", "packet 9", "packet 8"}));
    EXPECT_TRUE(m_engine->m_fontManager->m_textPackets.empty());
}
} // namespace
