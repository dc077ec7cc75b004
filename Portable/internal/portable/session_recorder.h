// The session recorder (QUORVANE_RECORD): writes what reaches the program from the backend as a
// headless script, so that the headless backend replays the session frame for frame. The window
// system (Portable/win32) owns the one recorder of the run, tells it what happens and answers its
// questions about the windows through RecordedWindows; the recording is started through
// portable/recording.h.
//
// How a replay counts, and so how the recording counts: the headless backend takes one script
// command per pump of the backend made with no message waiting (one per frame in the main loop,
// one per turn of a modal loop), and the message a command posts is taken in the same turn. The
// recorder therefore watches the same two places:
// - every pump (PumpStarting / PumpEnded): a pump with nothing waiting at its start that posts
//   nothing is a step with no input, counted into the next "frames N";
// - every message taken for the program whose origin is the backend (MessageTaken): it becomes
//   the command that posts the same message from a script ("down A", "menu ID_FILE_NEWCHAIN",
//   "click 1", "close", "close-main" ...), in the turn it is taken. A backend that posts several messages in one pump
//   thus gives one command per later turn, exactly as the program takes them.
// Texts typed into a dialog's edits are kept and written as "type ID TEXT" just before the next
// command, taking the steps they need from the count of steps without input (the program reads
// them only when the dialog's buttons are pressed, and a modal turn more or less is not seen).
// Input that no script command can post the same way (a key queued for a window that a dialog
// disabled before the key was taken) is written as a comment and counted as a step without input,
// so the frames after it stay in step.
//
// Every line is written with one write as it happens, so a program that is killed leaves a
// script that replays up to its last whole line; a line cut short (a full disk) is cut back off
// the file, and the recording stops there with a message on standard error (and the failure
// exit code at the end), so that it still replays up to that line. It also stops, the same way,
// before it would grow beyond what a script may hold.
#pragma once

#include "portable/output_files.h"
#include "portable/win32_types.h"
#include "portable/win32_user.h"

#include <cstdint>
#include <string>
#include <vector>

namespace portable::recording
{
// What the recorder asks of the window system about the windows a message went to, when it
// turns the message into a script command. Every question about a handle that is no live window
// has the harmless answer (nullptr, 0, false, Role::None, "").
class RecordedWindows
{
public:
    enum class Role
    {
        None,      // no live window
        TopLevel,  // a window the program made without WS_CHILD
        Child,     // a child window, dialog controls included
        Dialog,    // a modal dialog
        MessageBox // a message box
    };

    virtual ~RecordedWindows() = default;
    // The dialog or message box that has the keyboard now, or nullptr.
    virtual HWND ActiveModal() const = 0;
    virtual Role RoleOf(HWND window) const = 0;
    virtual HWND ParentOf(HWND window) const = 0;
    virtual int ControlIdOf(HWND window) const = 0;
    virtual bool IsEnabled(HWND window) const = 0;
    // Whether the window's class menu has a command item with this id.
    virtual bool MenuHasCommand(HWND window, unsigned id) const = 0;
    // Whether the dialog's layout has an edit with this id.
    virtual bool DialogHasEdit(HWND dialog, int id) const = 0;
    // The dialog's push button (default or not) with this id, as its layout has it, or nullptr.
    virtual HWND DialogButton(HWND dialog, int id) const = 0;
    // The name the program's resource header gives id with this prefix (ID_ for menu commands,
    // IDC_ for controls), or "" when it has none.
    virtual std::string IdName(unsigned id, const std::string& prefix) const = 0;
};

// Who posted a queued message.
enum class MessageOrigin : uint8_t
{
    Program,   // the program or the window system itself
    Backend,   // the backend, with PostMessageA during a pump
    BackendKey // the backend, through PostKeyEvent during a pump
};

class SessionRecorder
{
public:
    // windows must outlive the recorder.
    explicit SessionRecorder(const RecordedWindows& windows) : m_windows(windows) {}

    // Opens path (made, or emptied) and writes the header lines. False with a reason in error when
    // the file cannot be written. Only the first successful start counts.
    bool Start(const std::string& path, const std::vector<std::string>& header, std::string& error);
    bool Recording() const { return m_file.IsOpen(); }

    // Around every pump of the backend. nothingWaiting: no message (the quit included) was waiting.
    void PumpStarting(bool nothingWaiting);
    void PumpEnded();

    // The origin to give a message being posted now (noted: a pump that posts is not a step
    // without input).
    MessageOrigin OriginOfNewPost();
    // Brackets PostKeyEvent's posting, so that its message is known as a key event.
    void KeyEventStarting() { m_inKeyEvent = true; }
    void KeyEventEnded() { m_inKeyEvent = false; }

    // A message removed from the queue for the program, before it is dispatched.
    void MessageTaken(const MSG& message, MessageOrigin origin);
    // The user changed a control's text (SetControlTextFromUser); before is the text it had.
    void TextTyped(HWND control, const std::string& before, const std::string& after);
    // The user closed the console window; the process ends right after.
    void ConsoleClosed();
    // A top-level window was made: the first is the main window, as the headless backend sees it.
    void TopLevelCreated(HWND window);

private:
    struct TypedText
    {
        HWND control;
        int id;
        std::string before; // what the control held before the user's first change
        std::string text;
    };

    // At run end: a recording removed or replaced during the run is lost, and that is a failure.
    void CheckStillOnFile();
    void Command(const std::string& line);
    void LeftOut(const std::string& what);
    void WriteLine(const std::string& line);
    void Stop(const std::string& why);
    void WriteTypedTexts();
    std::string IdWord(unsigned id, const std::string& prefix) const;
    std::string KeyCommand(const MSG& message) const;
    std::string CommandFor(const MSG& message, MessageOrigin origin, std::string& why) const;

    const RecordedWindows& m_windows;
    PieceFile m_file;
    std::string m_path;
    long m_lines = 0; // whole lines on file, the header's included
    bool m_inPump = false;
    bool m_inKeyEvent = false;
    bool m_pumpCounts = false; // this pump started with nothing waiting
    bool m_pumpPosted = false; // and the backend posted something during it
    long long m_stepsWithoutInput = 0;
    HWND m_main = nullptr;
    bool m_mainSeen = false;
    std::vector<TypedText> m_typed; // in the order of the first change
};
} // namespace portable::recording
