// The running program through a lost device: the frames stop while it is lost, keep their pace,
// and the first frame after the reset is the one from before the loss.
#include "InProcessApp.h"

#include "portable/fault_injection_control.h"
#include "portable/headless_presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace
{
namespace faults = portable::faults;

class LostDevice : public app_test::InProcessApp
{
protected:
    void SetUp() override
    {
        faults::Reset();
        InProcessApp::SetUp();
    }
    void TearDown() override
    {
        InProcessApp::TearDown();
        faults::Reset();
    }

    portable::HeadlessPresenter m_presenter;
    harness::InstalledPresenter m_presenterInstalled{&m_presenter};
};

TEST_F(LostDevice, TheProgramShowsItsFrameAgainAfterTheReset)
{
    Frames(1);
    ASSERT_EQ(m_presenter.FrameCount(), 1);
    const portable::Image32 before = m_presenter.LastFrame();

    faults::LoseDevice(5);
    const size_t sleepsBefore = m_clock.sleeps.size();
    Frames(5);
    EXPECT_EQ(m_presenter.FrameCount(), 1);
    const std::vector<DWORD> sleeps(m_clock.sleeps.begin() + static_cast<std::ptrdiff_t>(sleepsBefore),
                                    m_clock.sleeps.end());
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 20u), 5) << "each lost frame waits 20 ms";
    EXPECT_LE(m_engine->m_fontManager->m_textPackets.size(), cFontManager::kMaxTextPackets);

    Frames(1);
    ASSERT_EQ(m_presenter.FrameCount(), 2);
    EXPECT_TRUE(m_presenter.LastFrame().pixels == before.pixels) << "the frames before and after the loss differ";
    EXPECT_EQ(faults::CallCount("IDirect3DDevice9::Reset"), 1);
    Frames(3);
    EXPECT_EQ(m_presenter.FrameCount(), 5);
    EXPECT_TRUE(m_presenter.LastFrame().pixels == before.pixels);
}

// Keys still act while the device is lost: the first frame drawn again shows where they led.
TEST_F(LostDevice, KeysActWhileTheDeviceIsLost)
{
    Frames(1);
    const D3DXVECTOR3 start = m_app->m_chain->m_start;
    faults::LoseDevice(3);
    m_input->KeyDown('J'); // the start point along +X, one step a frame
    Frames(3);
    m_input->KeyUp('J');
    EXPECT_GT(m_app->m_chain->m_start.x, start.x);
    EXPECT_EQ(m_presenter.FrameCount(), 1);
    Frames(1);
    EXPECT_EQ(m_presenter.FrameCount(), 2);
}
} // namespace
