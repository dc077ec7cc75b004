// Start-up failures of the window system: WinMain runs in this process (each test is a process of
// its own under CTest, so the singletons start fresh), with the platform's fault hooks making
// window-class registration or window creation fail, and a backend that records what is shown.
#include "cApplication.h"

#include "Installed.h"
#include "RecordingBackend.h"

#include <portable/fault_injection_control.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using test_support::RecordingBackend;

struct FailureCase
{
    const char* name;
    const char* failingCall;
    const char* text;
    bool classStaysRegistered;
};

void PrintTo(const FailureCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

const FailureCase kFailures[] = {
    {"RegisterClass", "RegisterClassExA", "Call to RegisterClassEx failed!", false},
    {"CreateWindow", "CreateWindowExA", "Call to CreateWindowEx failed!", true},
};

class StartupFailure : public ::testing::TestWithParam<FailureCase>
{
protected:
    void TearDown() override { portable::faults::Reset(); }
    RecordingBackend m_backend;
    harness::InstalledBackend m_backendInstalled{&m_backend};
};

TEST_P(StartupFailure, ShowsItsMessageBoxAndEndsWithMinusOne)
{
    const FailureCase& failure = GetParam();
    portable::faults::FailAlways(failure.failingCall, E_FAIL);

    HINSTANCE instance = GetModuleHandleA(nullptr);
    char commandLine[] = "";
    const int exitCode = WinMain(instance, nullptr, commandLine, SW_SHOWNORMAL);

    EXPECT_EQ(exitCode, -1);
    ASSERT_EQ(m_backend.m_boxes.size(), 1u);
    const portable::MessageBoxInfo& box = m_backend.m_boxes[0];
    EXPECT_EQ(box.text, failure.text);
    EXPECT_EQ(box.caption, "Pellmora - cApplication::Initialize");
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_TRUE(m_backend.m_windows.empty()) << "no window is made when start-up fails";

    // Nothing is torn down: the application object stays, and the class stays registered when
    // only the window failed.
    cApplication* application = cApplication::GetInstance();
    EXPECT_EQ(application->m_hWnd, nullptr);
    EXPECT_EQ(application->m_chain, nullptr);
    portable::faults::Reset();
    EXPECT_EQ(UnregisterClassA("Test", instance) != FALSE, failure.classStaysRegistered);
}

INSTANTIATE_TEST_SUITE_P(WindowSystem, StartupFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });
} // namespace
