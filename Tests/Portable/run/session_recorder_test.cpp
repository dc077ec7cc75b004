// The session recorder on its own, watching windows that a test makes up: each message taken
// becomes the script command that posts it again in the windows' state when it was taken, or a
// comment saying why no command can, whatever window system answers the recorder's questions.
#include "TextFile.h"

#include "portable/session_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace
{
using portable::recording::MessageOrigin;
using portable::recording::RecordedWindows;
using portable::recording::SessionRecorder;
using Role = RecordedWindows::Role;

// The made-up windows only compare handles and never look behind them, so any distinct nonzero
// numbers do; 0 would equal the nullptr that stands for no window.
HWND Handle(uintptr_t number)
{
    return reinterpret_cast<HWND>(number);
}

const HWND kMain = Handle(1);
const HWND kDialog = Handle(2);
const HWND kButton = Handle(3);

// A main window with menu command 40001, and optionally a dialog over it with push button 1.
class MadeUpWindows final : public RecordedWindows
{
public:
    // Both flags are read anew at each question, so a test sets them before it hands the recorder
    // a message.
    bool dialogOpen = false;
    bool buttonEnabled = true;

    HWND ActiveModal() const override { return dialogOpen ? kDialog : nullptr; }
    // The dialog and its button exist only while dialogOpen is set; before that their handles get
    // Role::None, like a handle nobody made.
    Role RoleOf(HWND window) const override
    {
        if (window == kMain)
        {
            return Role::TopLevel;
        }
        if (dialogOpen && window == kDialog)
        {
            return Role::Dialog;
        }
        return dialogOpen && window == kButton ? Role::Child : Role::None;
    }
    HWND ParentOf(HWND window) const override { return window == kButton ? kDialog : nullptr; }
    int ControlIdOf(HWND window) const override { return window == kButton ? 1 : 0; }
    bool IsEnabled(HWND window) const override
    {
        // An open dialog disables the main window, as a modal dialog does its owner. The button
        // follows its own flag, and a handle without a role counts as disabled.
        return window == kMain ? !dialogOpen : window == kButton ? buttonEnabled : RoleOf(window) != Role::None;
    }
    bool MenuHasCommand(HWND window, unsigned id) const override { return window == kMain && id == 40001; }
    bool DialogHasEdit(HWND, int) const override { return false; }
    HWND DialogButton(HWND dialog, int id) const override { return dialog == kDialog && id == 1 ? kButton : nullptr; }
    std::string IdName(unsigned id, const std::string& prefix) const override
    {
        // Only the menu command has a name, and only under the prefix "ID_". Button 1 gets an
        // empty one, which is why its case expects the bare number in "click 1".
        return id == 40001 && prefix == "ID_" ? "ID_FILE_NEWCHAIN" : "";
    }
};

MSG Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG made{};
    made.hwnd = window;
    made.message = message;
    made.wParam = wParam;
    made.lParam = lParam;
    return made;
}

TEST(SessionRecorderAlone, EachMessageTakenIsTheCommandThatPostsItInTheWindowsStateThen)
{
    struct Case
    {
        const char* what;
        bool dialogOpen;
        bool buttonEnabled;
        MSG message;
        MessageOrigin origin;
        std::string line;
    };
    // Cases that no command can repeat are checked by this beginning alone, so the wording of the
    // reason may change freely.
    const std::string leftOut = "# left out: ";
    // The two key cases differ only in bit 30 of lParam, which Windows sets when the key was
    // already down: 1 is a first press, 0x40000001 a repeat.
    const Case cases[] = {
        {"a key for the main window", false, true, Message(kMain, WM_KEYDOWN, 'A', 1), MessageOrigin::BackendKey,
         "down A"},
        {"a key's repeat", false, true, Message(kMain, WM_KEYDOWN, 'A', 1 | (LPARAM(1) << 30)),
         MessageOrigin::BackendKey, "repeat A"},
        {"a menu command, by its name", false, true, Message(kMain, WM_COMMAND, 40001, 0), MessageOrigin::Backend,
         "menu ID_FILE_NEWCHAIN"},
        {"a menu command of the disabled main window", true, true, Message(kMain, WM_COMMAND, 40001, 0),
         MessageOrigin::Backend, leftOut},
        {"the dialog's button, by its number", true, true,
         Message(kDialog, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(kButton)),
         MessageOrigin::Backend, "click 1"},
        {"a disabled button", true, false,
         Message(kDialog, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(kButton)),
         MessageOrigin::Backend, leftOut},
        {"Escape in the dialog", true, true, Message(kDialog, WM_KEYDOWN, VK_ESCAPE, 1), MessageOrigin::Backend,
         "escape"},
        {"the dialog's close box", true, true, Message(kDialog, WM_CLOSE, 0, 0), MessageOrigin::Backend, "close"},
        {"the main window's close box", false, true, Message(kMain, WM_SYSCOMMAND, SC_CLOSE, 0), MessageOrigin::Backend,
         "close"},
    };
    const std::string folder = std::string(QUORVANE_TEST_OUTPUT_DIR) + "/session-recorder-alone";
    std::filesystem::create_directories(folder);
    int run = 0;
    for (const Case& each : cases)
    {
        // Windows, recorder and file are new for each case, so nothing a former message left
        // behind can shape the next line.
        MadeUpWindows windows;
        windows.dialogOpen = each.dialogOpen;
        windows.buttonEnabled = each.buttonEnabled;
        SessionRecorder recorder(windows);
        const std::string path = folder + "/" + std::to_string(run++) + ".script";
        std::string error;
        ASSERT_TRUE(recorder.Start(path, {"header"}, error)) << error;
        recorder.TopLevelCreated(kMain);
        recorder.MessageTaken(each.message, each.origin);
        // The recorder is still alive and was not told to stop, so the line has to be in the file
        // by the time MessageTaken returns.
        const std::string text = test_support::ReadTextFile(path);
        // Drops the header line. Without any line break find gives npos, and npos + 1 wraps to 0,
        // so the whole text is compared and shown.
        const std::string recorded = text.substr(text.find('\n') + 1);
        if (each.line == leftOut)
        {
            // Searching backwards from position 0 can match only at the very start, so 0 means the
            // text begins with the prefix.
            EXPECT_EQ(recorded.rfind(leftOut, 0), 0u) << each.what << ": " << recorded;
        }
        else
        {
            // Comparing the whole rest also shows that the message gave one line and nothing more.
            EXPECT_EQ(recorded, each.line + "\n") << each.what;
        }
    }
}
} // namespace
