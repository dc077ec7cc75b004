// Modal dialogs from the program's template 102 and message boxes: the owner is disabled, the
// dialog procedure gets its messages, Enter, Escape and the close box become commands, other
// windows' messages are still dispatched, and the loops block on the backend.
#include "ScriptedBackend.h"
#include "TestWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// What the dialog procedure saw and read. It is kept in a global because the procedure is a plain
// callback and the tests pass it no context.
struct DialogRecord
{
    std::vector<UINT> messages;
    std::vector<WPARAM> commands;
    // Starts as true so that a WM_INITDIALOG that never arrives fails the check for a disabled
    // owner.
    bool ownerEnabledInside = true;
    HWND owner = nullptr;
    std::string link1;
    std::string link2;
};
DialogRecord g_dialog;

// Like the program's New Chain dialog: OK reads both edits and ends with 0, Cancel ends with -1.
INT_PTR CALLBACK NewChainLike(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    g_dialog.messages.push_back(message);
    if (message == WM_INITDIALOG)
    {
        // Asked from inside the first message, which shows that the owner is disabled before the
        // procedure runs at all. The owner must be stored in the record before the dialog is
        // started.
        g_dialog.ownerEnabledInside = IsWindowEnabled(g_dialog.owner) != FALSE;
    }
    if (message != WM_COMMAND)
    {
        // Zero leaves the message to the dialog's own handling, which is how WM_CLOSE comes back
        // as an IDCANCEL command.
        return 0;
    }
    g_dialog.commands.push_back(wParam);
    // The low word holds the control's identifier and the high word the notification code, such as
    // BN_CLICKED.
    if (LOWORD(wParam) == IDOK)
    {
        char text[256];
        // The texts are copied now because the edits are gone once DialogBoxParamA has returned.
        GetWindowTextA(GetDlgItem(dialog, 1002), text, sizeof text);
        g_dialog.link1 = text;
        GetWindowTextA(GetDlgItem(dialog, 1003), text, sizeof text);
        g_dialog.link2 = text;
        // The second argument becomes the return value of DialogBoxParamA.
        EndDialog(dialog, 0);
    }
    else if (LOWORD(wParam) == IDCANCEL)
    {
        EndDialog(dialog, -1);
    }
    return 0;
}

// The dialog opened last, or null if none was. The backend keeps its record after the dialog
// closes, so the handle may name a destroyed window.
HWND OpenDialog(const ScriptedBackend& backend)
{
    return backend.dialogs.empty() ? nullptr : backend.dialogs.back().dialog;
}

class Dialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main = TestWindow::Create();
        ASSERT_NE(main, nullptr);
        backend.mainWindow = main;
        g_dialog = DialogRecord();
        g_dialog.owner = main;
    }
    // Blocks until the dialog ends, so the steps that drive it must be queued with Then
    // beforehand.
    INT_PTR Run() { return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(102), main, NewChainLike, 0); }

    ScriptedBackend backend;
    HWND main = nullptr;
};

TEST_F(Dialog, OkReturnsTheEndDialogValueWithTheTypedTextsAndTheOwnerDisabledMeanwhile)
{
    // Runs when the modal loop first waits on the backend; by then the dialog and its controls
    // exist.
    backend.Then(
        [this]
        {
            const portable::DialogInfo& info = backend.dialogs.back();
            ASSERT_EQ(info.controls.size(), 6u);
            EXPECT_EQ(info.owner, main);
            // Edits take any text: "2.5abc" must come back unchanged, since nothing here parses it
            // as a number.
            portable::SetControlTextFromUser(GetDlgItem(info.dialog, 1002), "2.5abc");
            portable::SetControlTextFromUser(GetDlgItem(info.dialog, 1003), "-1");
            EXPECT_FALSE(IsWindowEnabled(main));
        });
    backend.Then(
        [this]
        {
            const HWND dialog = OpenDialog(backend);
            // The same message a click on the OK button sends: identifier and BN_CLICKED in
            // wParam, the button's handle in lParam.
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1)));
        });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(g_dialog.link1, "2.5abc");
    EXPECT_EQ(g_dialog.link2, "-1");
    EXPECT_FALSE(g_dialog.ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(main)) << "the owner is enabled again";
    ASSERT_FALSE(g_dialog.messages.empty());
    EXPECT_EQ(g_dialog.messages.front(), static_cast<UINT>(WM_INITDIALOG));
    EXPECT_FALSE(IsWindow(backend.dialogs.back().dialog)) << "the dialog is destroyed";
    // The order matters: the owner is disabled before the dialog shows and enabled only after it
    // has closed.
    EXPECT_EQ(backend.events,
              (std::vector<std::string>{"main disabled", "dialog opened", "dialog closed", "main enabled"}));
}

TEST_F(Dialog, EnterEscapeAndTheCloseBoxBecomeOkAndCancel)
{
    struct Case
    {
        const char* what;
        UINT message;
        WPARAM wParam;
        INT_PTR result;
        WORD command;
    };
    // Escape and the close box both arrive as IDCANCEL, so both end with -1; Enter arrives as IDOK
    // and ends with 0.
    const Case cases[] = {
        {"Enter", WM_KEYDOWN, VK_RETURN, 0, IDOK},
        {"Escape", WM_KEYDOWN, VK_ESCAPE, -1, IDCANCEL},
        {"close box", WM_CLOSE, 0, -1, IDCANCEL},
    };
    for (const Case& each : cases)
    {
        // A fresh record for each case, or the check for exactly one command would count those of
        // the earlier cases.
        g_dialog = DialogRecord();
        g_dialog.owner = main;
        // Keys reach the dialog through the focus while its owner is disabled.
        backend.Then(
            [this, each]
            {
                const HWND dialog = OpenDialog(backend);
                if (each.message == WM_KEYDOWN)
                {
                    // The event is addressed to the disabled main window, yet the command has to
                    // come out of the dialog.
                    ASSERT_TRUE(
                        portable::PostKeyEvent(main, static_cast<UINT>(each.wParam), portable::KeyAction::Down));
                }
                else
                {
                    PostMessageA(dialog, each.message, each.wParam, 0);
                }
            });
        EXPECT_EQ(Run(), each.result) << each.what;
        ASSERT_EQ(g_dialog.commands.size(), 1u) << each.what;
        EXPECT_EQ(LOWORD(g_dialog.commands[0]), each.command) << each.what;
        EXPECT_EQ(HIWORD(g_dialog.commands[0]), BN_CLICKED) << each.what;
        EXPECT_TRUE(IsWindowEnabled(main));
        // Releases the key so that it does not count as held in the next case. For the close box
        // wParam is 0, which is no key, and nothing is posted.
        portable::PostKeyEvent(main, static_cast<UINT>(each.wParam), portable::KeyAction::Up);
        MSG drain{};
        // Empties the queue, so that the release just posted cannot reach the next case's modal
        // loop.
        while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE))
        {
        }
    }
}

TEST_F(Dialog, OtherWindowsMessagesAreDispatchedAndTheLoopBlocksOnTheBackend)
{
    // Being disabled keeps user input from a window, not posted messages, so the main window must
    // still get this one.
    backend.Then([this] { PostMessageA(main, WM_USER + 3, 0, 0); });
    backend.Then([] {}); // an event that posts nothing: the loop waits again, without spinning
    backend.Then([this] { PostMessageA(OpenDialog(backend), WM_CLOSE, 0, 0); });
    TestWindow::Log().clear();
    const int pumpsBefore = backend.pumps;
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(TestWindow::Count(WM_USER + 3, main), 1);
    // If the loop also polled without waiting, pumps would outnumber waits. The total of waits can
    // be used as it stands because nothing waited before Run.
    EXPECT_EQ(backend.pumps - pumpsBefore, backend.waits) << "modal loops only wait";
    // Three steps are queued, so three waits are enough; a loop that spun would go past four.
    EXPECT_LE(backend.pumps - pumpsBefore, 4);
}

TEST_F(Dialog, BadTemplateOrOwnerFailsAndAQuitEndsTheLoopAndIsPostedAgain)
{
    // An unknown number, a template given by name and an owner that is no window are each refused
    // with -1. Cancel in this dialog gives the same value, so the result alone does not tell them
    // apart.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(999), main, NewChainLike, 0), -1);
    EXPECT_EQ(DialogBoxParamA(nullptr, "Named", main, NewChainLike, 0), -1);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(102), reinterpret_cast<HWND>(static_cast<uintptr_t>(0x99)),
                              NewChainLike, 0),
              -1);

    // The modal loop takes the quit message, ends with 0 and posts it again with its code, so the
    // program's outer loop still finds it and can end too.
    backend.Then([] { PostQuitMessage(4); });
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(IsWindowEnabled(main));
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 4u);
}

TEST_F(Dialog, WithNoInputToComeTheLoopGivesUp)
{
    // No step is queued, so the backend has no input to offer. The loop returns -1 instead of
    // hanging, and the owner is enabled again.
    EXPECT_EQ(Run(), -1);
    EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(Dialog, MessageBoxDispatchesTheMainWindowsKeysAndReturnsOk)
{
    backend.Then(
        [this]
        {
            ASSERT_EQ(backend.boxes.size(), 1u);
            EXPECT_EQ(backend.boxes[0].caption, "How To");
            EXPECT_EQ(backend.boxes[0].text, "Line 1\nLine 2");
            EXPECT_EQ(backend.boxes[0].owner, nullptr);
            EXPECT_TRUE(IsWindowEnabled(main)) << "a box without owner leaves the main window enabled";
            // The test runs no message loop of its own, so the key reaches the main window's
            // procedure only if the box's loop dispatches it.
            ASSERT_TRUE(portable::PostKeyEvent(main, 'W', portable::KeyAction::Down));
        });
    backend.Then([this] { ASSERT_TRUE(portable::PostKeyEvent(main, 'W', portable::KeyAction::Up)); });
    backend.Then(
        [this]
        {
            // Message boxes are recorded apart from dialogs, so the window is found as the active
            // modal one and not through OpenDialog.
            const HWND box = portable::ActiveModalWindow();
            ASSERT_TRUE(portable::IsMessageBoxWindow(box));
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
        });
    // Cleared here so that the counts below hold only what was dispatched while the box was open.
    TestWindow::Log().clear();
    EXPECT_EQ(MessageBoxA(nullptr, "Line 1\nLine 2", "How To", MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(TestWindow::Count(WM_KEYDOWN, main), 1);
    EXPECT_EQ(TestWindow::Count(WM_KEYUP, main), 1);
    EXPECT_EQ(portable::ActiveModalWindow(), nullptr);
    EXPECT_EQ(backend.events, (std::vector<std::string>{"box opened", "box closed"}));
}

TEST_F(Dialog, MessageBoxEndsWithOkWhicheverWayItIsClosed)
{
    for (const UINT message : {static_cast<UINT>(WM_CLOSE), static_cast<UINT>(WM_KEYDOWN)})
    {
        backend.Then(
            [message]
            {
                const HWND box = portable::ActiveModalWindow();
                // Escape gives IDOK as well, because a box with a single OK button has no Cancel
                // to report.
                PostMessageA(box, message, message == WM_KEYDOWN ? VK_ESCAPE : 0, 0);
            });
        EXPECT_EQ(MessageBoxA(main, "text", "About", MB_ICONINFORMATION), IDOK);
        EXPECT_TRUE(IsWindowEnabled(main)) << "the owner is enabled again";
    }
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OKCANCEL), 0) << "only OK boxes are made";
}
} // namespace
