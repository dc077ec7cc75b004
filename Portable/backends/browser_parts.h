// The pieces of the browser backend, shared between its browser_*.cpp files only. The backend
// runs inside the page's WebAssembly module: what the window system shows goes to the page's
// script (Web/page/session.js) through the calls below, and what the user does there
// comes back as input events that the backend takes from the page's queue while it pumps.
#pragma once

#include "portable/backend.h"
#include "portable/resource_script.h"

#include <cstdint>
#include <string>

namespace portable::browser
{
// ---- browser_describe.cpp: what the page is told, as JSON ----------------------------------

// A string as a JSON string literal in the program's own 8-bit text: quotes, backslashes and
// control characters escaped, every other byte as it is. Like every text that crosses to the
// page, the page reads it as Windows-1252 (browser_page.cpp), the one decoding of both ways.
std::string JsonString(const std::string& text);
// The menu bar: [{"text":"File","items":[{"text":"New Chain","id":40001},{"separator":true},...]}].
// Texts are as the script writes them ('&' marks a mnemonic).
std::string DescribeMenu(const resources::Menu& menu);
// A dialog built from its template; controls[i] is the window of layout.controls[i]:
// {"caption","width","height","fontFace","fontSize","controls":[{"kind","id","window","text",
//  "x","y","width","height","tabStop","default","limit","labelFor"}]}, sizes in dialog units.
// An edit's "limit" is the most characters the user can type into it; a label's "labelFor" is
// the window of the edit it names (the edit on its row, to its right), or 0.
std::string DescribeDialog(const DialogInfo& info);

// The most characters a user can type into an edit that the program never limited (Windows'
// default for an edit control).
constexpr int kDefaultEditLimit = 32767;

// ---- browser_page.cpp: calls into the page (each returns at once, except the two waits) ------

namespace page
{
// Readies the calls below; once, before any of them.
void Start();
void WindowCreated(uintptr_t window, const std::string& title, const std::string& menuJson);
void WindowTitle(uintptr_t window, const std::string& title);
void WindowEnabled(uintptr_t window, bool enabled);
void WindowDestroyed(uintptr_t window);
void DialogOpened(uintptr_t dialog, const std::string& json);
void DialogClosed(uintptr_t dialog);
void ControlText(uintptr_t control, const std::string& text);
void MessageBoxOpened(uintptr_t box, const std::string& text, const std::string& caption, unsigned type);
void MessageBoxClosed(uintptr_t box);
void ConsoleOpened(const std::string& title);
void ConsoleTitle(const std::string& title);
void ConsoleText(const char* bytes, int length);
void ConsoleClosed();
// A presented frame. rgba: width * height pixels, 4 bytes each (red, green, blue, alpha), rows
// top to bottom; boxes: boxCount boxes (left, top, width, height) where it differs from the frame
// on the canvas, the only pixels put there (none: the frame is unchanged). startedAt: the page's
// clock (Now) when the backend began with the frame.
void Present(const uint8_t* rgba, int width, int height, const int* boxes, int boxCount, double startedAt);

// One input event from the page's queue; false when the queue is empty. Kind and KeyCode are the
// page's protocol: Web/CMakeLists.txt writes them into the page's protocol.js, under the names
// written here with a small first letter, so this is the one place they are kept.
struct InputEvent
{
    enum Kind
    {
        Key = 1,          // a: virtual-key code, b: a KeyCode
        Menu = 2,         // a: command id
        Button = 3,       // window: the dialog, a: button id, b: the button's window
        DialogEscape = 4, // window: the dialog or message box
        DialogClose = 5,  // window: the dialog or message box (its close box)
        EditText = 6,     // window: the edit; text: its whole new text
        MessageBoxOk = 7, // window: the message box
        ConsoleClose = 8, // the console's close box
        CloseMain = 9     // the page asks the main window to close (it is going away)
    };
    enum KeyCode
    {
        Down = 0,
        Repeat = 1,
        Up = 2
    };
    int kind = 0;
    uintptr_t window = 0;
    uint32_t a = 0;
    uint32_t b = 0;
    std::string text;
};
bool TakeInput(InputEvent& out);
// Waits, letting the page run, until an input event is queued.
void WaitForInput();
// Lets the page run (paint, handle events) until the page's clock reads at least this many
// milliseconds, and for one turn of its event loop in any case: one hand-back of the program's
// stack to the page, woken as soon after that moment as the page's timers allow.
void SleepUntil(double milliseconds);
// The page's clock: milliseconds since the page started, with sub-millisecond fractions.
double Now();
} // namespace page
} // namespace portable::browser
