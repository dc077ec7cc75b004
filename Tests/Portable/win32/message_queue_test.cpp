// The thread's message queue: at most one message per PeekMessageA, never waiting, WM_QUIT last;
// dispatching and the default processing of closing and system keys.
#include "ScriptedBackend.h"
#include "TestWindow.h"

#include <gtest/gtest.h>

namespace
{
TEST(MessageQueue, PeekTakesAtMostOneMessageAndKeepsTheRecordWhenEmpty)
{
    ScriptedBackend backend;
    const HWND window = TestWindow::Create();
    ASSERT_NE(window, nullptr);
    PostMessageA(window, WM_USER + 1, 10, 0);
    PostMessageA(window, WM_USER + 2, 20, 0);

    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(message.hwnd, window);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 2));

    // Nothing left: returns at once, asks the backend only without waiting, leaves the record.
    const int waitsBefore = backend.waits;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 2));
    EXPECT_EQ(message.wParam, 20u);
    EXPECT_EQ(backend.waits, waitsBefore);
}

TEST(MessageQueue, NoRemoveLeavesTheMessageAndFiltersSelect)
{
    ScriptedBackend backend;
    const HWND window = TestWindow::Create();
    PostMessageA(nullptr, WM_USER, 1, 0); // a thread message
    PostMessageA(window, WM_KEYDOWN, 'W', 0);

    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER));
    ASSERT_TRUE(PeekMessageA(&message, window, 0, 0, PM_REMOVE)); // only the window's
    EXPECT_EQ(message.message, static_cast<UINT>(WM_KEYDOWN));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER));
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageQueue, BackendInputIsTakenInThePeekThatPumpedIt)
{
    ScriptedBackend backend;
    const HWND window = TestWindow::Create();
    backend.Then([window] { PostMessageA(window, WM_USER + 5, 0, 0); });
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 5));
}

TEST(MessageQueue, QuitComesAfterEveryOtherMessageWithItsCode)
{
    ScriptedBackend backend;
    const HWND window = TestWindow::Create();
    PostQuitMessage(7);
    PostMessageA(window, WM_USER, 0, 0);

    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(message.hwnd, nullptr);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));

    PostQuitMessage(3);
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), FALSE);
    EXPECT_EQ(message.wParam, 3u);
}

TEST(MessageQueue, GetMessageWaitsOnTheBackendAndGivesUpWhenNoInputCanCome)
{
    ScriptedBackend backend;
    const HWND window = TestWindow::Create();
    backend.Then([] {}); // an event that posts nothing
    backend.Then([window] { PostMessageA(window, WM_USER + 9, 0, 0); });
    MSG message{};
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 9));
    EXPECT_EQ(backend.waits, 2);
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), -1);
}

TEST(MessageQueue, DispatchCallsTheWindowProcedure)
{
    ScriptedBackend backend;
    const HWND window = TestWindow::Create();
    PostMessageA(window, WM_KEYDOWN, VK_RETURN, 1);
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    TestWindow::Log().clear();
    EXPECT_TRUE(TranslateMessage(&message));
    DispatchMessageA(&message);
    ASSERT_EQ(TestWindow::Log().size(), 1u);
    EXPECT_EQ(TestWindow::Log()[0].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(TestWindow::Log()[0].wParam, static_cast<WPARAM>(VK_RETURN));
    // No character message was made.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234)), WM_USER, 0, 0));
}

TEST(DefaultProcessing, CloseDestroysTheWindowWhichSendsDestroy)
{
    ScriptedBackend backend;
    const HWND window = TestWindow::Create();
    TestWindow::Log().clear();
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); // the close box
    PostMessageA(window, WM_USER, 0, 0);              // dropped with the window

    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    DispatchMessageA(&message);
    EXPECT_FALSE(IsWindow(window));
    std::vector<UINT> order;
    for (const RecordedMessage& each : TestWindow::Log())
    {
        order.push_back(each.message);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(backend.events.back(), "destroyed");
    EXPECT_FALSE(DestroyWindow(window));
}

TEST(DefaultProcessing, AltF4ClosesButF10AndOtherSystemKeysDoNothing)
{
    ScriptedBackend backend;
    const HWND window = TestWindow::Create();
    backend.mainWindow = window;

    // F10 alone and a letter with Alt held arrive as system keys and leave the window alone.
    ASSERT_TRUE(portable::PostKeyEvent(window, VK_F10, portable::KeyAction::Down));
    ASSERT_TRUE(portable::PostKeyEvent(window, VK_F10, portable::KeyAction::Up));
    ASSERT_TRUE(portable::PostKeyEvent(window, VK_MENU, portable::KeyAction::Down));
    ASSERT_TRUE(portable::PostKeyEvent(window, 'W', portable::KeyAction::Down));
    ASSERT_TRUE(portable::PostKeyEvent(window, 'W', portable::KeyAction::Up));
    const UINT expected[] = {WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP};
    TestWindow::Log().clear();
    MSG message{};
    for (UINT each : expected)
    {
        ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(message.message, each);
        DispatchMessageA(&message);
    }
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(TestWindow::Count(WM_KEYDOWN), 0);

    ASSERT_TRUE(portable::PostKeyEvent(window, VK_F4, portable::KeyAction::Down)); // Alt still held
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_SYSKEYDOWN));
    DispatchMessageA(&message);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(TestWindow::Count(WM_DESTROY, window), 1);
}

TEST(KeyEvents, PlainKeysCarryTheirCodeAndStateBits)
{
    ScriptedBackend backend;
    const HWND window = TestWindow::Create();
    struct Case
    {
        UINT vk;
        portable::KeyAction action;
        UINT message;
        bool previouslyDown;
    };
    const Case cases[] = {
        {VK_RETURN, portable::KeyAction::Down, WM_KEYDOWN, false},
        {VK_RETURN, portable::KeyAction::Repeat, WM_KEYDOWN, true},
        {VK_RETURN, portable::KeyAction::Up, WM_KEYUP, true},
        {VK_NUMPAD8, portable::KeyAction::Down, WM_KEYDOWN, false},
        {'A', portable::KeyAction::Down, WM_KEYDOWN, false},
        {'A', portable::KeyAction::Down, WM_KEYDOWN, true}, // a second press without release
    };
    for (const Case& each : cases)
    {
        ASSERT_TRUE(portable::PostKeyEvent(window, each.vk, each.action));
        MSG message{};
        ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(message.message, each.message) << each.vk;
        EXPECT_EQ(message.wParam, each.vk);
        EXPECT_EQ((message.lParam >> 30) & 1, each.previouslyDown ? 1 : 0) << each.vk;
        EXPECT_EQ(message.lParam & 0xFFFF, 1);
    }
    EXPECT_FALSE(portable::PostKeyEvent(window, 0, portable::KeyAction::Down));
    EXPECT_FALSE(portable::PostKeyEvent(window, 300, portable::KeyAction::Down));
}
TEST(KeyEvents, ALiveRepeatFoldsIntoItsWaitingKeyDownButNeverPassesARelease)
{
    ScriptedBackend backend;
    const HWND window = TestWindow::Create();
    MSG message{};

    // A program that falls behind: the repeats go into the waiting key-down, so the release
    // comes right after it, not behind a backlog. A second press without a release is a repeat.
    ASSERT_TRUE(portable::PostKeyEvent(window, VK_NUMPAD8, portable::KeyAction::Down));
    ASSERT_TRUE(portable::PostKeyEvent(window, 'D', portable::KeyAction::Down));
    EXPECT_TRUE(portable::PostKeyEvent(window, VK_NUMPAD8, portable::KeyAction::Repeat));
    EXPECT_TRUE(portable::PostKeyEvent(window, VK_NUMPAD8, portable::KeyAction::Down));
    EXPECT_EQ(portable::PendingMessageCount(), 2u);
    ASSERT_TRUE(portable::PostKeyEvent(window, VK_NUMPAD8, portable::KeyAction::Up));
    EXPECT_EQ(portable::PendingMessageCount(), 3u);

    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(message.wParam, static_cast<WPARAM>(VK_NUMPAD8));
    EXPECT_EQ(message.lParam & 0xFFFF, 3) << "the repeat count holds the folded repeats";
    EXPECT_EQ((message.lParam >> 30) & 1, 0) << "still the first press";
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, static_cast<WPARAM>('D'));
    EXPECT_EQ(message.lParam & 0xFFFF, 1);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(message.wParam, static_cast<WPARAM>(VK_NUMPAD8));
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));

    // After its release, and with the queue read, a repeat is posted as its own message.
    ASSERT_TRUE(portable::PostKeyEvent(window, VK_NUMPAD8, portable::KeyAction::Down));
    ASSERT_TRUE(portable::PostKeyEvent(window, VK_NUMPAD8, portable::KeyAction::Up));
    ASSERT_TRUE(portable::PostKeyEvent(window, VK_NUMPAD8, portable::KeyAction::Repeat));
    EXPECT_EQ(portable::PendingMessageCount(), 3u) << "a repeat never folds past a release";
}

// A script's lines each reach the queue, so that a recording replays message for message.
TEST(KeyEvents, AScriptedRepeatIsAlwaysItsOwnMessage)
{
    ScriptedBackend backend;
    const HWND window = TestWindow::Create();
    const auto scripted = portable::InputPace::Scripted;
    ASSERT_TRUE(portable::PostKeyEvent(window, VK_NUMPAD8, portable::KeyAction::Down, scripted));
    ASSERT_TRUE(portable::PostKeyEvent(window, VK_NUMPAD8, portable::KeyAction::Repeat, scripted));
    ASSERT_TRUE(portable::PostKeyEvent(window, VK_NUMPAD8, portable::KeyAction::Down, scripted));
    EXPECT_EQ(portable::PendingMessageCount(), 3u);
    MSG message{};
    for (int previouslyDown : {0, 1, 1})
    {
        ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(message.message, static_cast<UINT>(WM_KEYDOWN));
        EXPECT_EQ(message.lParam & 0xFFFF, 1);
        EXPECT_EQ((message.lParam >> 30) & 1, previouslyDown);
    }
}
} // namespace
