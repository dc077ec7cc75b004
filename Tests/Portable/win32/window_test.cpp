// Window classes and windows: registration, creation messages, the class menu, texts and the
// enabled state.
#include "ScriptedBackend.h"
#include "TestWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
TEST(WindowClass, RegistrationGivesAnAtomAndRefusesBadRecordsAndDuplicates)
{
    const WNDCLASSEXA good = TestWindow::Class("Good");
    const ATOM atom = RegisterClassExA(&good);
    EXPECT_NE(atom, 0);
    EXPECT_EQ(RegisterClassExA(&good), 0) << "a name in use";
    const WNDCLASSEXA otherCase = TestWindow::Class("GOOD");
    EXPECT_EQ(RegisterClassExA(&otherCase), 0) << "class names ignore case";

    struct Case
    {
        const char* what;
        void (*spoil)(WNDCLASSEXA&);
    };
    const Case cases[] = {
        {"wrong size", [](WNDCLASSEXA& r) { r.cbSize = 40; }},
        {"no procedure", [](WNDCLASSEXA& r) { r.lpfnWndProc = nullptr; }},
        {"no name", [](WNDCLASSEXA& r) { r.lpszClassName = nullptr; }},
        {"empty name", [](WNDCLASSEXA& r) { r.lpszClassName = ""; }},
        {"negative extra bytes", [](WNDCLASSEXA& r) { r.cbWndExtra = -1; }},
    };
    for (const Case& each : cases)
    {
        WNDCLASSEXA record = TestWindow::Class("Spoilt");
        each.spoil(record);
        EXPECT_EQ(RegisterClassExA(&record), 0) << each.what;
    }
    EXPECT_EQ(RegisterClassExA(nullptr), 0);
    EXPECT_TRUE(UnregisterClassA("Good", GetModuleHandleA(nullptr)));
    EXPECT_FALSE(UnregisterClassA("Good", GetModuleHandleA(nullptr))) << "already gone";
}

TEST(WindowClass, UnregisterFailsWhileAWindowOfTheClassExists)
{
    ScriptedBackend backend;
    const HWND window = TestWindow::Create();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(UnregisterClassA("Test", GetModuleHandleA(nullptr)));
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_TRUE(UnregisterClassA("Test", GetModuleHandleA(nullptr)));
}

TEST(WindowClass, StockIconAndCursorButNoneFromTheProgramsModule)
{
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), IDI_APPLICATION), nullptr);
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
}

TEST(Window, CreationSendsItsMessagesAndCarriesTheClassMenu)
{
    ScriptedBackend backend;
    TestWindow::Log().clear();
    const HWND window = TestWindow::Create();
    ASSERT_NE(window, nullptr);
    ASSERT_GE(TestWindow::Log().size(), 2u);
    EXPECT_EQ(TestWindow::Log()[0].message, static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(TestWindow::Log()[1].message, static_cast<UINT>(WM_CREATE));
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(TestWindow::Log()[1].lParam);
    EXPECT_EQ(create->cx, 1024);
    EXPECT_EQ(create->cy, 768);

    ASSERT_EQ(backend.created.size(), 1u);
    const portable::WindowInfo& info = backend.created[0];
    EXPECT_EQ(info.window, window);
    EXPECT_EQ(info.className, "Test");
    EXPECT_EQ(info.title, "Main");
    EXPECT_EQ(info.style, static_cast<DWORD>(0x00CA0000));
    ASSERT_NE(info.menu, nullptr);
    EXPECT_EQ(info.menu->id, 101);
    EXPECT_TRUE(portable::MenuHasCommand(window, 40001));
    EXPECT_FALSE(portable::MenuHasCommand(window, 40007));

    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(ShowWindow(window, SW_SHOWNORMAL));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(UpdateWindow(window));
    EXPECT_TRUE(IsWindow(GetDesktopWindow()));
}

TEST(Window, CreationFailsForAnUnknownClassOrWhenTheProcedureRefuses)
{
    ScriptedBackend backend;
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    // A procedure answering -1 to WM_CREATE fails the creation.
    WNDCLASSEXA refusing = TestWindow::Class("Refusing");
    refusing.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT
    { return message == WM_CREATE ? -1 : DefWindowProcA(window, message, wParam, lParam); };
    ASSERT_NE(RegisterClassExA(&refusing), 0);
    EXPECT_EQ(CreateWindowExA(0, "Refusing", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(UnregisterClassA("Refusing", nullptr)) << "no window of it was left behind";
}

TEST(Window, GetWindowTextNeverWritesPastTheBuffer)
{
    ScriptedBackend backend;
    const HWND window = TestWindow::Create();
    const std::string long300(300, 'x');
    ASSERT_TRUE(SetWindowTextA(window, long300.c_str()));
    EXPECT_EQ(GetWindowTextLengthA(window), 300);

    char buffer[1024 + 16];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetWindowTextA(window, buffer, 256), 255);
    EXPECT_EQ(std::string(buffer), std::string(255, 'x'));
    for (size_t i = 256; i < 256 + 16; ++i)
    {
        EXPECT_EQ(buffer[i], '#') << "byte " << i << " was written";
    }

    struct Case
    {
        int count;
        int copied;
    };
    for (const Case each : {Case{1, 0}, Case{2, 1}, Case{301, 300}, Case{1000, 300}})
    {
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(GetWindowTextA(window, buffer, each.count), each.copied) << each.count;
        EXPECT_EQ(buffer[each.copied], '\0');
    }
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetWindowTextA(window, buffer, 0), 0);
    EXPECT_EQ(buffer[0], '#') << "a count of 0 writes nothing";
    EXPECT_EQ(GetWindowTextA(window, nullptr, 10), 0);
    EXPECT_EQ(GetWindowTextA(nullptr, buffer, 10), 0);
    EXPECT_EQ(buffer[0], '\0');
}

TEST(Window, EnableReportsThePreviousState)
{
    ScriptedBackend backend;
    const HWND window = TestWindow::Create();
    backend.mainWindow = window;
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_FALSE(EnableWindow(window, FALSE)) << "was enabled";
    EXPECT_FALSE(IsWindowEnabled(window));
    EXPECT_TRUE(EnableWindow(window, FALSE)) << "was disabled";
    EXPECT_TRUE(EnableWindow(window, TRUE));
    EXPECT_EQ(backend.events, (std::vector<std::string>{"main disabled", "main enabled"}));
}
} // namespace
