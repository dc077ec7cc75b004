// Browser backend: the calls into the page's script (Web/page/session.js), which hands
// the module its page session as Module.quorvanePage. Implements portable::browser::page of
// browser_parts.h. Strings cross as bytes: the program's 8-bit texts are Windows-1252, which
// the page decodes with its TextDecoder and encodes back for what the user types.
#include "browser_parts.h"

#include <emscripten.h>

#include <vector>

// clang-format off
EM_JS(void, quorvane_page_start, (), {
    const decoder = new TextDecoder("windows-1252");
    Module.quorvaneText = (pointer, length) => decoder.decode(HEAPU8.subarray(pointer, pointer + length));
    // Wakes the program from a wait. When the program ends while it runs (exit, or the console's
    // close box), the runtime throws its exit status to end the call: the page has been told
    // already (Module.onExit), so that is the program's normal end, not an error.
    Module.quorvaneResume = (wakeUp) => {
        try {
            wakeUp();
        } catch (thrown) {
            if (!(thrown instanceof ExitStatus) && thrown !== "unwind") {
                Module.quorvanePage.programFailed(thrown);
            }
        }
    };
});
EM_JS(void, quorvane_page_window_created, (uintptr_t window, const char* title, int titleLength, const char* menu,
                                           int menuLength), {
    Module.quorvanePage.windowCreated(window >>> 0, Module.quorvaneText(title, titleLength),
                                      JSON.parse(Module.quorvaneText(menu, menuLength)));
});
EM_JS(void, quorvane_page_window_title, (uintptr_t window, const char* title, int length), {
    Module.quorvanePage.windowTitle(window >>> 0, Module.quorvaneText(title, length));
});
EM_JS(void, quorvane_page_window_enabled, (uintptr_t window, int enabled), {
    Module.quorvanePage.windowEnabled(window >>> 0, enabled !== 0);
});
EM_JS(void, quorvane_page_window_destroyed, (uintptr_t window), {
    Module.quorvanePage.windowDestroyed(window >>> 0);
});
EM_JS(void, quorvane_page_dialog_opened, (uintptr_t dialog, const char* json, int length), {
    Module.quorvanePage.dialogOpened(dialog >>> 0, JSON.parse(Module.quorvaneText(json, length)));
});
EM_JS(void, quorvane_page_dialog_closed, (uintptr_t dialog), {
    Module.quorvanePage.dialogClosed(dialog >>> 0);
});
EM_JS(void, quorvane_page_control_text, (uintptr_t control, const char* text, int length), {
    Module.quorvanePage.controlText(control >>> 0, Module.quorvaneText(text, length));
});
EM_JS(void, quorvane_page_message_box_opened, (uintptr_t box, const char* text, int textLength, const char* caption,
                                               int captionLength, unsigned type), {
    Module.quorvanePage.messageBoxOpened(box >>> 0, Module.quorvaneText(text, textLength),
                                         Module.quorvaneText(caption, captionLength), type >>> 0);
});
EM_JS(void, quorvane_page_message_box_closed, (uintptr_t box), {
    Module.quorvanePage.messageBoxClosed(box >>> 0);
});
EM_JS(void, quorvane_page_console_opened, (const char* title, int length), {
    Module.quorvanePage.consoleOpened(Module.quorvaneText(title, length));
});
EM_JS(void, quorvane_page_console_title, (const char* title, int length), {
    Module.quorvanePage.consoleTitle(Module.quorvaneText(title, length));
});
EM_JS(void, quorvane_page_console_text, (const char* bytes, int length), {
    Module.quorvanePage.consoleText(Module.quorvaneText(bytes, length));
});
EM_JS(void, quorvane_page_console_closed, (), {
    Module.quorvanePage.consoleClosed();
});
EM_JS(void, quorvane_page_present, (const uint8_t* rgba, int width, int height, const int* boxes, int boxCount,
                                     double startedAt), {
    Module.quorvanePage.present(HEAPU8.buffer, rgba, width, height, HEAP32.subarray(boxes >> 2, (boxes >> 2) + boxCount * 4),
                                startedAt);
});
// fields: kind, window, a, b, text length. The text goes to text (at most capacity bytes).
EM_JS(int, quorvane_page_take_input, (uint32_t* fields, uint8_t* text, int capacity), {
    const event = Module.quorvanePage.takeInput();
    if (!event) {
        return 0;
    }
    const bytes = Module.quorvanePage.encodeText(event.text || "");
    const length = Math.min(bytes.length, capacity);
    HEAPU8.set(bytes.subarray(0, length), text);
    const at = fields >>> 2;
    HEAPU32[at] = event.kind;
    HEAPU32[at + 1] = event.window || 0;
    HEAPU32[at + 2] = event.a || 0;
    HEAPU32[at + 3] = event.b || 0;
    HEAPU32[at + 4] = length;
    return event.kind;
});
// The two waits: the program sleeps (its stack unwound by Asyncify) and the page runs until it
// wakes it. Both are in the page module's ASYNCIFY_IMPORTS.
EM_JS(void, quorvane_page_wait_for_input, (), {
    Asyncify.handleSleep((wakeUp) => Module.quorvanePage.waitForInput(() => Module.quorvaneResume(wakeUp)));
});
EM_JS(void, quorvane_page_sleep_until, (double milliseconds), {
    Asyncify.handleSleep((wakeUp) => Module.quorvanePage.sleepUntil(milliseconds, () => Module.quorvaneResume(wakeUp)));
});
// clang-format on

namespace portable::browser::page
{
namespace
{
int Length(const std::string& text)
{
    return static_cast<int>(text.size());
}

} // namespace

void Start()
{
    quorvane_page_start();
}

void WindowCreated(uintptr_t window, const std::string& title, const std::string& menuJson)
{
    quorvane_page_window_created(window, title.data(), Length(title), menuJson.data(), Length(menuJson));
}
void WindowTitle(uintptr_t window, const std::string& title)
{
    quorvane_page_window_title(window, title.data(), Length(title));
}
void WindowEnabled(uintptr_t window, bool enabled)
{
    quorvane_page_window_enabled(window, enabled ? 1 : 0);
}
void WindowDestroyed(uintptr_t window)
{
    quorvane_page_window_destroyed(window);
}
void DialogOpened(uintptr_t dialog, const std::string& json)
{
    quorvane_page_dialog_opened(dialog, json.data(), Length(json));
}
void DialogClosed(uintptr_t dialog)
{
    quorvane_page_dialog_closed(dialog);
}
void ControlText(uintptr_t control, const std::string& text)
{
    quorvane_page_control_text(control, text.data(), Length(text));
}
void MessageBoxOpened(uintptr_t box, const std::string& text, const std::string& caption, unsigned type)
{
    quorvane_page_message_box_opened(box, text.data(), Length(text), caption.data(), Length(caption), type);
}
void MessageBoxClosed(uintptr_t box)
{
    quorvane_page_message_box_closed(box);
}
void ConsoleOpened(const std::string& title)
{
    quorvane_page_console_opened(title.data(), Length(title));
}
void ConsoleTitle(const std::string& title)
{
    quorvane_page_console_title(title.data(), Length(title));
}
void ConsoleText(const char* bytes, int length)
{
    quorvane_page_console_text(bytes, length);
}
void ConsoleClosed()
{
    quorvane_page_console_closed();
}
void Present(const uint8_t* rgba, int width, int height, const int* boxes, int boxCount, double startedAt)
{
    quorvane_page_present(rgba, width, height, boxes, boxCount, startedAt);
}

bool TakeInput(InputEvent& out)
{
    // Long enough for the longest text an edit takes, in Windows-1252 bytes.
    static std::vector<uint8_t> text(kDefaultEditLimit);
    uint32_t fields[5] = {};
    const int kind = quorvane_page_take_input(fields, text.data(), static_cast<int>(text.size()));
    if (kind == 0)
    {
        return false;
    }
    out.kind = kind;
    out.window = fields[1];
    out.a = fields[2];
    out.b = fields[3];
    out.text.assign(reinterpret_cast<const char*>(text.data()), fields[4] < text.size() ? fields[4] : text.size());
    return true;
}

void WaitForInput()
{
    quorvane_page_wait_for_input();
}

void SleepUntil(double milliseconds)
{
    quorvane_page_sleep_until(milliseconds);
}

double Now()
{
    return emscripten_get_now();
}
} // namespace portable::browser::page
