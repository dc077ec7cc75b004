// WinMain's whole path in-process: start-up, the loop, the teardown and the exit code, with the
// show command it is given.
#include "InProcessApp.h"

namespace app_test
{
namespace
{
class WinMainRun : public ::testing::TestWithParam<int>
{
protected:
    RecordingBackend m_backend;
    harness::TestClock m_clock{1000, 1};
    harness::InstalledBackend m_backendInstalled{&m_backend};
    harness::InstalledClock m_clockInstalled{&m_clock};
};

TEST_P(WinMainRun, ShowsTheWindowNormallyWhateverTheShowCommandAndEndsWith0)
{
    // The quit message waits from the start: the first pass takes it, runs its frame and ends.
    PostQuitMessage(0);
    char commandLine[] = "--ignored";
    const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, GetParam());
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(m_backend.m_windows.size(), 1u);
    ASSERT_EQ(m_backend.m_shown.size(), 1u);
    EXPECT_EQ(m_backend.m_shown[0], m_backend.m_windows[0].window);
    EXPECT_TRUE(IsWindowVisible(m_backend.m_windows[0].window));
    EXPECT_TRUE(m_backend.m_boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(WinMain, WinMainRun, ::testing::Values(SW_HIDE, SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_MINIMIZE),
                         [](const ::testing::TestParamInfo<int>& info) { return "Show" + std::to_string(info.param); });
} // namespace
} // namespace app_test
