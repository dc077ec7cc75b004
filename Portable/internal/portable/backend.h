// The backend: what lies below the portable Win32 layer. A backend supplies the user's input and
// shows what the layer asks it to show; it never sees the program. Three exist: the desktop
// (GTK), the headless one (scripted input, virtual clock, frames to PNG) and the web page's.
//
// Contract
// - The Win32 layer is authoritative. It owns every window, its text, enabled and visible
//   state, the dialogs and their controls, the message queue and the console's attachment. A
//   backend mirrors that state on screen from the notifications below and never changes it
//   behind the layer's back: input goes in only through the functions at the end of this file
//   (a key, a gesture, a typed text), which make the checks Windows makes and post what it
//   posts, so that every backend turns a person's input into the same messages.
// - PumpEvents is the only place where input enters. The layer calls it with wait = false from
//   every PeekMessageA (the backend handles what is pending and returns at once) and with
//   wait = true from modal loops and GetMessageA while the queue is empty (the backend blocks
//   without spinning until it has handled at least one event, and may return having posted
//   nothing). It returns false when no input can ever come again; a waiting loop then gives up.
//   What a backend posts during a pump is the user's input, and what it posts outside one is not
//   (a session recording, QUORVANE_RECORD, is made of the former).
// - Notifications are calls on the program's thread, made after the layer's own state has
//   changed; a backend must not re-enter the layer's window functions from inside them
//   (PostMessageA is fine).
// - The console: OpenConsole returns a descriptor that the layer hands to the program as the
//   console's output; the backend shows whatever is written to it, in order, and must keep
//   accepting writes (a pipe must be drained). The layer closes its copies; CloseConsole follows.
// - Frames and time are not part of this interface: a backend installs its presenter with
//   portable::SetPresenter (presenter.h) and, if it wants virtual time, its clock with
//   portable::SetClock (win32_time.h) when it is installed, and removes both when it goes.
#pragma once

#include "portable/resource_script.h"
#include "portable/win32_types.h"

#include <string>
#include <vector>

namespace portable
{
// A top-level window (not a dialog, message box or control).
struct WindowInfo
{
    HWND window = nullptr;
    std::string className;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0; // outer size in pixels; x, y may be CW_USEDEFAULT
    const resources::Menu* menu = nullptr;   // the class menu, or nullptr
};

// A modal dialog built from a template; controls[i] is the window of layout->controls[i].
struct DialogInfo
{
    HWND dialog = nullptr;
    HWND owner = nullptr;
    const resources::DialogTemplate* layout = nullptr;
    std::vector<HWND> controls;
};

// A message box; it has one OK button (IDOK).
struct MessageBoxInfo
{
    HWND box = nullptr;
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0; // MB_* flags as given
};

class IBackend
{
public:
    virtual ~IBackend() = default;

    virtual bool PumpEvents(bool wait) = 0;

    virtual void WindowCreated(const WindowInfo&) {}
    virtual void WindowShown(HWND, bool /*visible*/) {}
    virtual void WindowTextChanged(HWND, const std::string&) {} // any window, controls included
    virtual void WindowEnabled(HWND, bool /*enabled*/) {}
    virtual void WindowDestroyed(HWND) {} // a window of WindowCreated
    virtual void DialogOpened(const DialogInfo&) {}
    virtual void DialogClosed(HWND /*dialog*/) {}
    virtual void MessageBoxOpened(const MessageBoxInfo&) {}
    virtual void MessageBoxClosed(HWND /*box*/) {}

    // Makes the backend's own output files, the last step of the start: called once the
    // platform's records have started, so that a start refused before makes and empties none.
    // False with one sentence in error; the start is then refused.
    virtual bool StartOutputs(std::string& /*error*/) { return true; }

    // -1 when no console can be shown.
    virtual int OpenConsole() = 0;
    virtual void ConsoleTitleChanged(const std::string&) {}
    virtual void CloseConsole() {}
};

// Installs backend (not owned); nullptr restores the built-in null backend, which has no input
// (PumpEvents returns false) and shows the console nowhere.
void SetBackend(IBackend* backend);
IBackend* GetBackend();

// ---- input from a backend ------------------------------------------------------------------

enum class KeyAction
{
    Down,   // the key went down
    Repeat, // the keyboard's auto-repeat while it is held
    Up
};

// Where input comes from: a person at the keyboard now, or a script whose every line must reach
// the queue as it is (so that a recording replays message for message).
enum class InputPace
{
    Live,
    Scripted
};

// Posts the key message Windows would send for vk (1..254) to window: WM_KEYDOWN / WM_KEYUP, or
// WM_SYSKEYDOWN / WM_SYSKEYUP for F10, for Alt itself and for keys while Alt is held (the layer
// follows Alt from VK_MENU, VK_LMENU and VK_RMENU). lParam carries a repeat count of 1, the
// context bit (Alt), the previous-state bit and the transition bit. When window is disabled
// (a modal dialog is open), the key goes to the active dialog, as the keyboard focus would.
// The layer keeps which keys are down: a Down of a key that is down already is a repeat, as is
// Repeat. A live repeat while a key-down of the same key still waits in the queue, unread, is
// folded into that message (its repeat count goes up), as Windows folds auto-repeat for a
// program that falls behind: the key's release then never waits behind a backlog of repeats.
// True when the key was posted or folded; false when vk is out of range or no window can take
// the key.
bool PostKeyEvent(HWND window, UINT vk, KeyAction action, InputPace pace = InputPace::Live);

// ---- the other gestures a person makes -----------------------------------------------------
// Each posts what Windows posts for the gesture, after the checks Windows makes of the windows'
// state; when one fails, nothing is posted and the answer says why.
enum class Gesture
{
    Taken,        // posted (or, for the console's close box, the process ends)
    NoWindow,     // no live window of the kind the gesture needs (no dialog, no message box)
    Disabled,     // the window, or the button, is disabled
    NotInMenu,    // the window's menu has no such command
    NoSuchButton, // the dialog has no push button with that id
};

// A command chosen from window's menu: WM_COMMAND (id, 0) with lParam 0. Needs an enabled
// top-level window whose menu has the command.
Gesture ChooseMenuCommand(HWND window, UINT id);
// A push button of a dialog pressed (clicked, or Enter on the default one): WM_COMMAND
// (id, BN_CLICKED) to the dialog with the button's window as lParam. Needs an enabled dialog
// whose template has that push button, and the button enabled.
Gesture PressDialogButton(HWND dialog, int id);
// The OK button of a message box: WM_COMMAND (IDOK, BN_CLICKED) with the button's window.
Gesture PressMessageBoxOk(HWND box);
// Escape in a dialog or message box: its WM_KEYDOWN, which the modal loop turns into Cancel.
Gesture PressEscape(HWND modal);
// The close box of a window: WM_CLOSE for a dialog or message box, WM_SYSCOMMAND SC_CLOSE for
// a top-level window. Needs the window enabled (a dialog's owner cannot be closed).
Gesture PressCloseBox(HWND window);
// The close box of the console window: ends the process as ConsoleClosedByUser does, and so
// returns only when no console is open (NoWindow).
Gesture PressConsoleCloseBox();

// The user changed a control's text on screen (typing into an edit): the layer takes it without
// notifying the backend back.
bool SetControlTextFromUser(HWND control, const std::string& text);

// The user closed the console window. Ends the process at once, without teardown (as Windows'
// default console control handler does), with kConsoleClosedExitCode (exit_codes.h).
[[noreturn]] void ConsoleClosedByUser();

// ---- what a backend may ask ----------------------------------------------------------------

// The innermost open modal dialog or message box, or nullptr.
HWND ActiveModalWindow();
bool IsMessageBoxWindow(HWND window);
// Messages waiting in the thread's queue, a posted quit counted.
size_t PendingMessageCount();
// Whether the window's class menu has a command item with this id.
bool MenuHasCommand(HWND window, UINT id);

// ---- backends the program can run on (Portable/backends) ------------------------------------

// The headless backend, configured from QUORVANE_SCRIPT, QUORVANE_OUT and QUORVANE_CLOCK. It
// installs itself, its presenter, debugger output file and clock. nullptr with a message in
// error when the settings are unusable (a script that does not read, an output folder that
// cannot be made).
IBackend* StartHeadlessBackend(std::string& error);
// The desktop backend (built when GTK is available: QUORVANE_HAVE_DESKTOP_BACKEND is then
// defined for Portable/entry). nullptr with a message in error when no display can be opened.
IBackend* StartDesktopBackend(std::string& error);
// The web page's backend (built for the page's WebAssembly module: QUORVANE_HAVE_BROWSER_BACKEND
// is then defined for Portable/entry, where it takes the desktop's place). Never fails.
IBackend* StartBrowserBackend(std::string& error);
} // namespace portable
