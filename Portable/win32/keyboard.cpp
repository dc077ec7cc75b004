// Input from a backend: key events turned into key messages, texts typed into controls, and
// what a backend may ask about the modal state and the menu. The other gestures are in
// gestures.cpp.
#include "window_state.h"

namespace portable
{
namespace
{
bool IsAlt(UINT vk)
{
    return vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU;
}

bool MenuItemsHave(const std::vector<resources::MenuItem>& items, UINT id)
{
    for (const resources::MenuItem& item : items)
    {
        if (item.popup ? MenuItemsHave(item.children, id) : (!item.separator && static_cast<UINT>(item.id) == id))
        {
            return true;
        }
    }
    return false;
}

// Folds a repeat of vk into the newest waiting message about the key when that is a key-down: a
// release (or nothing waiting) leaves the repeat to be posted. True when folded.
bool FoldIntoWaitingKeyDown(UINT vk)
{
    std::deque<win32::QueuedMessage>& queue = win32::GetState().queue;
    for (auto queued = queue.rbegin(); queued != queue.rend(); ++queued)
    {
        MSG& message = queued->message;
        const bool keyDown = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
        const bool keyUp = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
        if ((!keyDown && !keyUp) || message.wParam != vk)
        {
            continue;
        }
        if (keyUp)
        {
            return false;
        }
        const LPARAM count = message.lParam & 0xFFFF;
        if (count < 0xFFFF)
        {
            message.lParam = (message.lParam & ~LPARAM(0xFFFF)) | (count + 1);
        }
        return true;
    }
    return false;
}
} // namespace

bool PostKeyEvent(HWND window, UINT vk, KeyAction action, InputPace pace)
{
    if (vk < 1 || vk > 254)
    {
        return false;
    }
    win32::State& state = win32::GetState();
    HWND target = window;
    if (IsWindow(target) == FALSE || target == GetDesktopWindow())
    {
        return false;
    }
    if (IsWindowEnabled(target) == FALSE)
    {
        target = ActiveModalWindow(); // the keyboard focus is in the open dialog
        if (target == nullptr)
        {
            return false;
        }
    }

    const bool up = action == KeyAction::Up;
    const bool wasDown = state.keyDown[vk] != 0;
    const bool repeat = !up && (wasDown || action == KeyAction::Repeat);
    if (repeat && pace == InputPace::Live && FoldIntoWaitingKeyDown(vk))
    {
        return true;
    }
    // Alt is held while its own key is down: Alt itself and keys pressed with it are system keys.
    const bool altHeld = state.altDown || (IsAlt(vk) && !up);
    const bool system = altHeld || vk == VK_F10;
    UINT message = 0;
    if (up)
    {
        message = system ? WM_SYSKEYUP : WM_KEYUP;
    }
    else
    {
        message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
    }
    LPARAM flags = 1; // repeat count
    if (altHeld)
    {
        flags |= LPARAM(1) << 29;
    }
    if (up || repeat)
    {
        flags |= LPARAM(1) << 30; // the key was down before
    }
    if (up)
    {
        flags |= LPARAM(1) << 31;
    }
    state.keyDown[vk] = up ? 0 : 1;
    if (IsAlt(vk))
    {
        state.altDown = !up;
    }
    win32::Recorder().KeyEventStarting();
    const bool posted = PostMessageA(target, message, vk, flags) != FALSE;
    win32::Recorder().KeyEventEnded();
    return posted;
}

bool SetControlTextFromUser(HWND control, const std::string& text)
{
    win32::Window* window = win32::LookupWindow(control);
    if (window == nullptr)
    {
        return false;
    }
    win32::Recorder().TextTyped(control, window->text, text);
    window->text = text;
    return true;
}

HWND ActiveModalWindow()
{
    const std::vector<HWND>& stack = win32::GetState().modalStack;
    return stack.empty() ? nullptr : stack.back();
}

bool IsMessageBoxWindow(HWND window)
{
    const win32::Window* record = win32::LookupWindow(window);
    return record != nullptr && record->kind == win32::WindowKind::MessageBox;
}

size_t PendingMessageCount()
{
    const win32::State& state = win32::GetState();
    return state.queue.size() + (state.quitPosted ? 1 : 0);
}

bool MenuHasCommand(HWND window, UINT id)
{
    const win32::Window* record = win32::LookupWindow(window);
    return record != nullptr && record->menu != nullptr && MenuItemsHave(record->menu->items, id);
}
} // namespace portable
