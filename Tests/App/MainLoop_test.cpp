// The main loop and the message handler in-process: one message per frame, the frame after the
// quit message, the close box and File, Exit, the two help texts, and key messages that arrive
// while a message box is open.
#include "InProcessApp.h"

#include "CaptureStdout.h"

#include <portable/presenter.h>

#include <gmock/gmock.h>

namespace app_test
{
namespace
{
class FrameCounter : public portable::IPresenter
{
public:
    void Present(HWND, const portable::FrameView&) override { ++m_frames; }
    int m_frames = 0;
};

class MainLoop : public InProcessApp
{
protected:
    FrameCounter m_counter;
    harness::InstalledPresenter m_counterInstalled{&m_counter};
};

TEST_F(MainLoop, ABurstOfQueuedKeyMessagesIsWorkedOffOneMessagePerFrame)
{
    // Three presses of J queued at once: each down is taken in a frame of its own, which moves
    // the start point once before the up is taken in the next frame.
    constexpr int kPresses = 3;
    for (int i = 0; i < kPresses; ++i)
    {
        ASSERT_TRUE(PostMessageA(m_app->m_hWnd, WM_KEYDOWN, 'J', 1));
        ASSERT_TRUE(PostMessageA(m_app->m_hWnd, WM_KEYUP, 'J', 1));
    }
    PostQuitMessage(0);
    m_app->Run();

    float x = 0.0f;
    for (int i = 0; i < kPresses; ++i)
    {
        x = x + 0.005f;
    }
    EXPECT_EQ(m_app->m_chain->m_start.x, x);
    // One frame per message, and one more for the pass that takes the quit message.
    EXPECT_EQ(m_counter.m_frames, 2 * kPresses + 1);
}

TEST_F(MainLoop, TheCloseBoxEndsTheLoopAfterOneMoreFrame)
{
    ASSERT_TRUE(PostMessageA(m_app->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0));
    m_app->Run();
    // The pass that destroys the window, then the pass that takes the quit message.
    EXPECT_EQ(m_counter.m_frames, 2);
    EXPECT_FALSE(IsWindow(m_app->m_hWnd));
    EXPECT_FALSE(m_app->m_consoleOpen);
}

TEST_F(MainLoop, ClosingTheWindowDetachesAnOpenConsole)
{
    ASSERT_TRUE(m_app->OpenDebugConsole());
    ASSERT_TRUE(PostMessageA(m_app->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0));
    m_app->Run();
    EXPECT_FALSE(m_app->m_consoleOpen);
    EXPECT_EQ(m_backend.m_consolesClosed, 1);
}

TEST_F(MainLoop, ExitClosesTheConsoleAndTearsDownWhileTheWindowStillExists)
{
    ASSERT_TRUE(m_app->OpenDebugConsole());
    ASSERT_TRUE(PostMessageA(m_app->m_hWnd, WM_COMMAND, 40004, 0));
    m_app->Run();
    EXPECT_EQ(m_counter.m_frames, 2);
    EXPECT_FALSE(m_app->m_consoleOpen);
    EXPECT_EQ(m_backend.m_consolesClosed, 1);
    HWND window = m_app->m_hWnd;
    EXPECT_TRUE(IsWindow(window));

    // The teardown: unregistering fails quietly while the window exists.
    delete m_app;
    m_app = nullptr;
    EXPECT_TRUE(IsWindow(window));
    WNDCLASSEXA again = {};
    again.cbSize = sizeof(again);
    again.lpfnWndProc = DefWindowProcA;
    again.hInstance = GetModuleHandleA(nullptr);
    again.lpszClassName = "Test";
    EXPECT_EQ(RegisterClassExA(&again), 0) << "the class is still registered";
}

TEST_F(MainLoop, UnknownCommandsAndOtherMessagesOnlyReachTheDefaultProcessing)
{
    test_support::CaptureStdout capture;
    SendMessageA(m_app->m_hWnd, WM_COMMAND, 40007, 0);
    SendMessageA(m_app->m_hWnd, WM_COMMAND, 0x10000 | 40002, 0); // not a menu command
    SendMessageA(m_app->m_hWnd, WM_SYSKEYDOWN, VK_F10, 0);
    SendMessageA(m_app->m_hWnd, WM_KEYDOWN, 0x1234, 0); // out of the table's range
    EXPECT_FALSE(m_app->m_consoleOpen);
    EXPECT_TRUE(m_backend.m_boxes.empty());
    EXPECT_FALSE(m_input->IsKeyDown(VK_F10));
    EXPECT_EQ(capture.Take(), "");
}

// ---- help texts ----------------------------------------------------------------------------

struct HelpCase
{
    const char* name;
    WPARAM command;
    const char* caption;
    const char* text;
};

void PrintTo(const HelpCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

const HelpCase kHelpCases[] = {
    {"HowTo", 40005, "How To",
     "Menu:\n"
     "File -> New Chain - Open a dialog box to create a new chain of inputted lengths\n"
     "File -> Open Debug Console - Opens a console window for debug information such as algorithm time\n"
     "File -> Close Debug Console - Closes the debug console window\n"
     "\n"
     "Instructions:\n"
     "The camera uses spherical coordinates and moves using the keys: W, A, D, S, R, F.\n"
     "The first link's starting point moves using the keys: Y, G, J, H, I, K.\n"
     "The target moves using the keys: NumPad1, NumPad2, NumPad4, NumPad6, NumPad7, NumPad8\n"
     "Press Enter to solve the chain."},
    {"About", 40006, "About",
     "Quorvane Engineer Test\n"
     "Author: Orlenby\n"
     "Built with C++17, CMake and Visual Studio / MinGW-w64\n"
     "Uses DirectX SDK (June 2010)\n"
     "\n"
     "I went with an IK closed-form solution method for the solution which finds the exact angles of the links "
     "to a configuration. I first rotate the target onto the XZ plane along the Z axis. Then, I solve for the "
     "rotated target on the XZ plane. Lastly, I rotate the target back to the original position, but now I can "
     "also use the same rotations on the links. I do not show the links if I cannot find a solution."},
};

class HelpBoxes : public InProcessApp, public ::testing::WithParamInterface<HelpCase>
{
};

TEST_P(HelpBoxes, ShowTheirTextWithAnInformationIconAndNoOwner)
{
    const HelpCase& help = GetParam();
    SendMessageA(m_app->m_hWnd, WM_COMMAND, help.command, 0);
    ASSERT_EQ(m_backend.m_boxes.size(), 1u);
    const portable::MessageBoxInfo& box = m_backend.m_boxes[0];
    EXPECT_EQ(box.text, help.text);
    EXPECT_EQ(box.caption, help.caption);
    EXPECT_EQ(box.type, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_TRUE(IsWindowEnabled(m_app->m_hWnd)) << "a box without owner leaves the main window enabled";
}

INSTANTIATE_TEST_SUITE_P(Menu, HelpBoxes, ::testing::ValuesIn(kHelpCases),
                         [](const ::testing::TestParamInfo<HelpCase>& info) { return info.param.name; });

} // namespace
} // namespace app_test
