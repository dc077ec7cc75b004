// The session recorder below the program: what a backend hands over becomes script lines in the
// turns the program takes it, with the steps between counted as the headless backend counts
// them. Mostly cases a headless run cannot make: several inputs in one pump, a key that waits
// while a dialog disables its window, edits typed and typed back; and the main window's close
// box under a message box.
#include "ScriptedBackend.h"
#include "TestWindow.h"
#include "TextFile.h"

#include "portable/recording.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The script lines recorded so far, without the header line.
std::vector<std::string> Recorded(const std::string& path)
{
    std::vector<std::string> lines;
    std::string text = test_support::ReadTextFile(path);
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line != "# Quorvane test")
        {
            lines.push_back(line);
        }
        if (end == std::string::npos)
        {
            break;
        }
        start = end + 1;
    }
    return lines;
}

INT_PTR CALLBACK EndsOnOkOrCancel(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
    {
        EndDialog(dialog, LOWORD(wParam));
    }
    return 0;
}

class SessionRecorder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = "session-recorder-" + std::to_string(::getpid()) + ".script";
        std::string error;
        ASSERT_TRUE(portable::StartSessionRecording(path, {"Quorvane test"}, error)) << error;
        main = TestWindow::Create();
        ASSERT_NE(main, nullptr);
        backend.mainWindow = main;
    }
    void TearDown() override { std::remove(path.c_str()); }

    // Runs main-loop passes: one PeekMessageA (and dispatch) each.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            MSG message{};
            if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            {
                DispatchMessageA(&message);
            }
        }
    }
    void Key(UINT vk, portable::KeyAction action, portable::InputPace pace = portable::InputPace::Live)
    {
        portable::PostKeyEvent(main, vk, action, pace);
    }

    ScriptedBackend backend;
    HWND main = nullptr;
    std::string path;
};

TEST_F(SessionRecorder, InputsOfOnePumpAreCommandsOfTheFramesThatTakeThemAndTheProgramsOwnMessagesAreNot)
{
    backend.Then([] {});
    backend.Then(
        [this]
        {
            // Scripted, so that the repeat is a message of its own (a live one folds into the
            // waiting key-down, and the recording then has no line for it).
            Key('A', portable::KeyAction::Down, portable::InputPace::Scripted);
            Key('A', portable::KeyAction::Repeat, portable::InputPace::Scripted);
            Key('A', portable::KeyAction::Up, portable::InputPace::Scripted);
        });
    backend.Then([] {}); // pumps while the repeat and the up still wait: not steps of a replay
    backend.Then([] {});
    Frames(4);
    PostMessageA(main, WM_USER, 0, 0); // the program's own: not input, and its turn not a step either
    backend.Then([] {});
    backend.Then([] {});
    backend.Then([this] { PostMessageA(main, WM_COMMAND, 40001, 0); });
    Frames(3);

    EXPECT_EQ(Recorded(path), (std::vector<std::string>{"frames 1", "down A", "repeat A", "up A", "frames 1",
                                                        "menu ID_FILE_NEWCHAIN"}));
}

TEST_F(SessionRecorder, AKeyThatWaitedWhileItsWindowWasDisabledIsLeftOutAndItsTurnCounted)
{
    backend.Then(
        [this]
        {
            Key(VK_RETURN, portable::KeyAction::Down);
            Key(VK_RETURN, portable::KeyAction::Up);
        });
    Frames(1);
    EnableWindow(main, FALSE); // as a dialog opened by the first key would
    Frames(2);
    EnableWindow(main, TRUE);
    backend.Then([this] { Key('J', portable::KeyAction::Down); });
    Frames(1);

    const std::vector<std::string> lines = Recorded(path);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "down RETURN");
    EXPECT_EQ(lines[1].rfind("# left out: up RETURN", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "frames 2");
    EXPECT_EQ(lines[3], "down J");
}

TEST_F(SessionRecorder, EditsAreWrittenAsTheyStandWhenTheDialogsButtonIsPressed)
{
    backend.Then(
        [this]
        {
            const HWND dialog = backend.dialogs.back().dialog;
            portable::SetControlTextFromUser(GetDlgItem(dialog, 1002), "2");
            portable::SetControlTextFromUser(GetDlgItem(dialog, 1002), "2.5\n7"); // pasted with a break
        });
    backend.Then([this] { portable::SetControlTextFromUser(GetDlgItem(backend.dialogs.back().dialog, 1003), "x"); });
    backend.Then([this] { portable::SetControlTextFromUser(GetDlgItem(backend.dialogs.back().dialog, 1003), ""); });
    backend.Then([] {});
    backend.Then(
        [this]
        {
            const HWND dialog = backend.dialogs.back().dialog;
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        });
    ASSERT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(102), main, EndsOnOkOrCancel, 0), IDOK);

    // Five turns: one "type" (1003 was typed back to what it held), three without input, the click.
    EXPECT_EQ(Recorded(path), (std::vector<std::string>{"frames 3", "type IDC_LINK1LENGTH 2.5 7", "click 1"}));
}

TEST_F(SessionRecorder, TheMainWindowsCloseBoxWhileAMessageBoxIsOpenIsItsOwnCommand)
{
    backend.Then([this] { Key('A', portable::KeyAction::Down); }); // the main window still takes keys
    backend.Then([this] { PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0); });
    backend.Then([] {});
    backend.Then([this] { PostMessageA(backend.boxes.back().box, WM_CLOSE, 0, 0); });
    MessageBoxA(nullptr, "text", "caption", MB_OK);

    const std::vector<std::string> lines = Recorded(path);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "down A");
    EXPECT_EQ(lines[1], "close-main");
    EXPECT_EQ(lines[2], "frames 1");
    EXPECT_EQ(lines[3], "close");
}
} // namespace
