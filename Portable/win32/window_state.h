// The window system's state, shared by the files of Portable/win32 only: classes, windows, the
// thread's message queue and the modal loops. The program's single thread owns it all.
#pragma once

#include "portable/session_recorder.h"

#include "portable/backend.h"
#include "portable/resource_script.h"
#include "portable/win32_user.h"

#include <deque>
#include <map>
#include <memory>
#include <functional>
#include <string>
#include <vector>

namespace portable::win32
{
enum class WindowKind
{
    TopLevel,  // a window the program created without WS_CHILD
    Child,     // a window with WS_CHILD, dialog controls included
    Dialog,    // a modal dialog of DialogBoxParamA
    MessageBox // a message box of MessageBoxA
};

struct WindowClass
{
    std::string name;
    HINSTANCE instance = nullptr;
    WNDCLASSEXA record{};
    ATOM atom = 0;
    bool system = false; // BUTTON, EDIT, STATIC and the dialog class: always there
};

struct Window
{
    HWND handle = nullptr;
    WindowKind kind = WindowKind::TopLevel;
    ATOM classAtom = 0;
    WNDPROC proc = nullptr;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    HWND parent = nullptr; // the parent of a child window
    HWND owner = nullptr;  // the owner of a top-level window, dialog or message box
    int id = 0;            // a child's control id
    HINSTANCE instance = nullptr;
    bool visible = false;
    bool enabled = true;
    bool minimized = false;
    bool destroying = false;
    const resources::Menu* menu = nullptr;
    bool backendKnows = false; // WindowCreated, DialogOpened or MessageBoxOpened was sent

    // Dialogs and message boxes
    DLGPROC dialogProc = nullptr;
    const resources::DialogTemplate* layout = nullptr;
    bool ended = false;
    INT_PTR result = 0;
    std::string messageText; // a message box's text (its window text is the caption)
};

using recording::MessageOrigin;

// The run's session recorder, watching the window system (recorded_windows.cpp).
recording::SessionRecorder& Recorder();

// A message waiting in the thread's queue, with who posted it (the session recorder's concern).
struct QueuedMessage
{
    MSG message;
    MessageOrigin origin = MessageOrigin::Program;
};

struct State
{
    std::vector<WindowClass> classes;
    ATOM nextAtom = 0xC000;
    std::map<HWND, Window> windows;
    uintptr_t nextHandleSerial = 1;
    std::deque<QueuedMessage> queue;
    bool quitPosted = false;
    int quitCode = 0;
    std::vector<HWND> modalStack; // innermost last
    bool altDown = false;
    uint8_t keyDown[256] = {};
};

State& GetState();
IBackend& Backend();

// The live window with this handle, or nullptr (destroyed, never made, or the desktop).
Window* LookupWindow(HWND handle);
HWND DesktopHandle();
HINSTANCE ProgramInstance();

// The class registered (or built in) under this name or atom, or nullptr. Names compare without
// regard to case, as on Windows.
WindowClass* FindClass(LPCSTR nameOrAtom);
WindowClass* FindClassByAtom(ATOM atom);

// Makes a window record and its handle; sends no messages. The record's reference is valid
// until the next change of the window table.
Window& AddWindow(WindowKind kind);

// Removes the window's queued messages (and its children's).
void DropQueuedMessages(HWND window);

// Takes the first queued message matching the filter (PeekMessage's rules), without asking the
// backend. False when none is waiting.
bool TakeMessage(MSG& out, HWND filter, UINT first, UINT last, bool remove);

// Lets the backend handle its input (IBackend::PumpEvents), with the session recorder watching.
bool PumpBackend(bool wait);

// Waits on the backend until a message can be taken, then takes it. Returns 1 for a message,
// 0 for WM_QUIT (taken), -1 when the backend says no input can ever come.
int WaitForMessage(MSG& out);

// A modal loop for the dialog or message box: runs until it has ended (or is destroyed, or
// WM_QUIT arrives, which is posted again). Enter and Escape are turned into commands.
void RunModalLoop(HWND modal);

// What differs between the modal windows (a dialog, a message box) around the sequence that
// runs them.
struct ModalSteps
{
    std::function<void()> beforeShown; // with the owner disabled, before the window shows
    std::function<void()> opened;      // the window is up: tell the backend
    std::function<void()> closed;      // the window's loop has ended: tell the backend
};

// Runs a made modal window from start to end, as DialogBoxParamA and MessageBoxA do: disables
// the owner (when it is enabled), runs steps.beforeShown, shows the window on the modal stack,
// runs steps.opened, the modal loop and steps.closed, enables the owner again and destroys the
// window. A window that went away before it showed is not shown. Returns the window's result, or
// -1 when it had none.
INT_PTR RunModal(HWND modal, HWND owner, const ModalSteps& steps);

// Whether window is the modal window or one of its children, and the key handling for it.
bool HandleModalKeys(HWND modal, const MSG& message);

// The message box's handling of a message sent to it (message_box.cpp).
LRESULT MessageBoxWindowProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);

// Ends the modal window's loop with result (EndDialog, and the message box's button).
void EndModal(HWND modal, INT_PTR result);

// Case-insensitive equality of class names.
bool SameClassName(const std::string& a, const std::string& b);
} // namespace portable::win32
