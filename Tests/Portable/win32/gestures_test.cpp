// The gestures every backend hands to the window system: each one, in each state of the windows
// (the main window alone, disabled, under a dialog, under a message box), is either refused with
// its reason and posts nothing, or posts exactly what Windows posts for it.
#include "ScriptedBackend.h"
#include "TestWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using portable::Gesture;

constexpr UINT kNewChain = 40001; // a command of menu 101
constexpr UINT kNoCommand = 40999;

// What a dialog procedure of template 102 saw, as the program's New Chain dialog would see it.
std::vector<RecordedMessage> g_dialogLog;

INT_PTR CALLBACK RecordingDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND || message == WM_CLOSE)
    {
        g_dialogLog.push_back({dialog, message, wParam, lParam});
    }
    return 0;
}

class Gestures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main = TestWindow::Create();
        ASSERT_NE(main, nullptr);
        backend.mainWindow = main;
        TestWindow::Log().clear();
        // The close box's default handling would destroy the window.
        TestWindow::Hook() = [](HWND, UINT message, WPARAM, LPARAM) { return message == WM_SYSCOMMAND; };
        g_dialogLog.clear();
    }
    void TearDown() override { TestWindow::Hook() = nullptr; }

    // The messages the main window is dispatched from the queue, as the main loop would.
    std::vector<RecordedMessage> Dispatched()
    {
        TestWindow::Log().clear();
        MSG message{};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            DispatchMessageA(&message);
        }
        return TestWindow::Log();
    }

    ScriptedBackend backend;
    HWND main = nullptr;
};

struct MainCase
{
    const char* what;
    std::function<Gesture(HWND main)> gesture;
    bool mainEnabled;
    Gesture result;
    UINT message; // 0: nothing posted
    WPARAM wParam;
};

TEST_F(Gestures, OnTheMainWindowEachIsPostedAsWindowsPostsItOrRefusedWithItsReason)
{
    const MainCase cases[] = {
        {"menu command", [](HWND w) { return portable::ChooseMenuCommand(w, kNewChain); }, true, Gesture::Taken,
         WM_COMMAND, MAKEWPARAM(kNewChain, 0)},
        {"menu command of a disabled window", [](HWND w) { return portable::ChooseMenuCommand(w, kNewChain); }, false,
         Gesture::Disabled, 0, 0},
        {"command the menu does not have", [](HWND w) { return portable::ChooseMenuCommand(w, kNoCommand); }, true,
         Gesture::NotInMenu, 0, 0},
        {"close box", [](HWND w) { return portable::PressCloseBox(w); }, true, Gesture::Taken, WM_SYSCOMMAND, SC_CLOSE},
        {"close box of a disabled window", [](HWND w) { return portable::PressCloseBox(w); }, false, Gesture::Disabled,
         0, 0},
        {"Escape with no dialog", [](HWND w) { return portable::PressEscape(w); }, true, Gesture::NoWindow, 0, 0},
        {"button of no dialog", [](HWND w) { return portable::PressDialogButton(w, IDOK); }, true, Gesture::NoWindow, 0,
         0},
        {"OK of no message box", [](HWND w) { return portable::PressMessageBoxOk(w); }, true, Gesture::NoWindow, 0, 0},
        {"menu command of no window", [](HWND) { return portable::ChooseMenuCommand(nullptr, kNewChain); }, true,
         Gesture::NoWindow, 0, 0},
        {"close box of no window", [](HWND) { return portable::PressCloseBox(nullptr); }, true, Gesture::NoWindow, 0,
         0},
        {"console's close box with no console", [](HWND) { return portable::PressConsoleCloseBox(); }, true,
         Gesture::NoWindow, 0, 0},
    };
    for (const MainCase& each : cases)
    {
        EnableWindow(main, each.mainEnabled ? TRUE : FALSE);
        Dispatched();
        EXPECT_EQ(each.gesture(main), each.result) << each.what;
        const std::vector<RecordedMessage> got = Dispatched();
        if (each.message == 0)
        {
            EXPECT_TRUE(got.empty()) << each.what;
            continue;
        }
        ASSERT_EQ(got.size(), 1u) << each.what;
        EXPECT_EQ(got[0].message, each.message) << each.what;
        EXPECT_EQ(got[0].wParam, each.wParam) << each.what;
        EXPECT_EQ(got[0].lParam, 0) << each.what;
    }
}

struct DialogCase
{
    const char* what;
    std::function<Gesture(HWND main, HWND dialog)> gesture;
    Gesture result;
};

// Each gesture in the open dialog; what reached the dialog procedure is compared at the end.
TEST_F(Gestures, InADialogButtonsEscapeAndTheCloseBoxReachItAndTheDisabledOwnerTakesNothing)
{
    const DialogCase cases[] = {
        {"menu command of the disabled owner", [](HWND m, HWND) { return portable::ChooseMenuCommand(m, kNewChain); },
         Gesture::Disabled},
        {"close box of the disabled owner", [](HWND m, HWND) { return portable::PressCloseBox(m); }, Gesture::Disabled},
        {"an edit is no button", [](HWND, HWND d) { return portable::PressDialogButton(d, 1002); },
         Gesture::NoSuchButton},
        {"a button the template does not have", [](HWND, HWND d) { return portable::PressDialogButton(d, 1234); },
         Gesture::NoSuchButton},
        {"a dialog is no message box", [](HWND, HWND d) { return portable::PressMessageBoxOk(d); }, Gesture::NoWindow},
        {"Cancel", [](HWND, HWND d) { return portable::PressDialogButton(d, IDCANCEL); }, Gesture::Taken},
        {"Escape", [](HWND, HWND d) { return portable::PressEscape(d); }, Gesture::Taken},
        {"close box", [](HWND, HWND d) { return portable::PressCloseBox(d); }, Gesture::Taken},
        {"OK, the default button", [](HWND, HWND d) { return portable::PressDialogButton(d, IDOK); }, Gesture::Taken},
    };
    HWND dialog = nullptr;
    HWND cancel = nullptr;
    HWND ok = nullptr;
    for (const DialogCase& each : cases)
    {
        backend.Then(
            [&, this]
            {
                dialog = portable::ActiveModalWindow();
                cancel = GetDlgItem(dialog, IDCANCEL);
                ok = GetDlgItem(dialog, IDOK);
                EXPECT_EQ(each.gesture(main, dialog), each.result) << each.what;
            });
    }
    // A disabled button takes no press, and nothing of the refused gestures was posted.
    backend.Then(
        [&]
        {
            EnableWindow(ok, FALSE);
            EXPECT_EQ(portable::PressDialogButton(dialog, IDOK), Gesture::Disabled);
            EXPECT_EQ(portable::PendingMessageCount(), 0u);
            EndDialog(dialog, 7);
        });
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(102), main, RecordingDialog, 0), 7);

    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(ok, nullptr);
    const auto cancelCommand = MAKEWPARAM(IDCANCEL, BN_CLICKED);
    const auto cancelButton = reinterpret_cast<LPARAM>(cancel);
    ASSERT_EQ(g_dialogLog.size(), 5u);
    // Cancel; Escape, which the dialog manager turns into Cancel; the close box, then its Cancel.
    EXPECT_EQ(g_dialogLog[0].wParam, cancelCommand);
    EXPECT_EQ(g_dialogLog[0].lParam, cancelButton);
    EXPECT_EQ(g_dialogLog[1].wParam, cancelCommand);
    EXPECT_EQ(g_dialogLog[1].lParam, cancelButton);
    EXPECT_EQ(g_dialogLog[2].message, static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(g_dialogLog[3].wParam, cancelCommand);
    EXPECT_EQ(g_dialogLog[3].lParam, cancelButton);
    EXPECT_EQ(g_dialogLog[4].wParam, MAKEWPARAM(IDOK, BN_CLICKED));
    EXPECT_EQ(g_dialogLog[4].lParam, reinterpret_cast<LPARAM>(ok)) << "the button's window, whichever backend";
    EXPECT_EQ(TestWindow::Count(WM_COMMAND, main), 0) << "the disabled owner took no command";
}

// A message box's OK carries its button's window; it is no dialog, and a dialog's gestures miss it.
TEST_F(Gestures, AMessageBoxTakesItsOkEscapeAndCloseBox)
{
    const std::function<Gesture(HWND)> endings[] = {
        [](HWND box) { return portable::PressMessageBoxOk(box); },
        [](HWND box) { return portable::PressEscape(box); },
        [](HWND box) { return portable::PressCloseBox(box); },
    };
    for (const auto& ending : endings)
    {
        backend.Then(
            [&]
            {
                const HWND box = portable::ActiveModalWindow();
                ASSERT_TRUE(portable::IsMessageBoxWindow(box));
                EXPECT_EQ(portable::PressDialogButton(box, IDOK), Gesture::NoWindow);
                EXPECT_EQ(ending(box), Gesture::Taken);
            });
        EXPECT_EQ(MessageBoxA(main, "text", "About", MB_ICONINFORMATION), IDOK);
        EXPECT_EQ(portable::ActiveModalWindow(), nullptr);
    }
}
} // namespace
