// The gestures a person makes besides keys (portable/backend.h): each checked against the
// windows' state as Windows checks it, then posted as Windows posts it.
#include "window_state.h"

namespace portable
{
namespace
{
bool IsModal(const win32::Window& window)
{
    return window.kind == win32::WindowKind::Dialog || window.kind == win32::WindowKind::MessageBox;
}

// Checks the dialog's layout, not its live child windows, so an id belonging to another kind of
// control is refused. A dialog without a layout has no push buttons here.
bool LayoutHasPushButton(const win32::Window& dialog, int id)
{
    if (dialog.layout == nullptr)
    {
        return false;
    }
    for (const resources::DialogControl& control : dialog.layout->controls)
    {
        if (control.id == id && (control.kind == resources::ControlKind::PushButton ||
                                 control.kind == resources::ControlKind::DefPushButton))
        {
            return true;
        }
    }
    return false;
}

// PostMessageA refuses a handle that no longer names a window, which becomes NoWindow. Taken means
// queued, not yet handled.
Gesture Posted(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessageA(window, message, wParam, lParam) != FALSE ? Gesture::Taken : Gesture::NoWindow;
}
} // namespace

// The enabled check comes before the menu lookup, so a disabled window answers Disabled even for
// an id its menu lacks.
Gesture ChooseMenuCommand(HWND window, UINT id)
{
    const win32::Window* record = win32::LookupWindow(window);
    if (record == nullptr || record->kind != win32::WindowKind::TopLevel)
    {
        return Gesture::NoWindow;
    }
    if (!record->enabled)
    {
        return Gesture::Disabled;
    }
    if (!MenuHasCommand(window, id))
    {
        return Gesture::NotInMenu;
    }
    // A zero high word and a zero lParam mark a menu command rather than a control's notification:
    // id 5 gives wParam 5.
    return Posted(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

Gesture PressDialogButton(HWND dialog, int id)
{
    const win32::Window* record = win32::LookupWindow(dialog);
    if (record == nullptr || record->kind != win32::WindowKind::Dialog)
    {
        return Gesture::NoWindow;
    }
    if (!LayoutHasPushButton(*record, id))
    {
        return Gesture::NoSuchButton;
    }
    // The layout can list a button whose window does not exist, and the message must carry the
    // real handle in lParam.
    const HWND button = GetDlgItem(dialog, id);
    if (button == nullptr)
    {
        return Gesture::NoSuchButton;
    }
    if (!record->enabled || !IsWindowEnabled(button))
    {
        return Gesture::Disabled;
    }
    return Posted(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

Gesture PressMessageBoxOk(HWND box)
{
    const win32::Window* record = win32::LookupWindow(box);
    if (record == nullptr || record->kind != win32::WindowKind::MessageBox)
    {
        return Gesture::NoWindow;
    }
    if (!record->enabled)
    {
        return Gesture::Disabled;
    }
    // MessageBoxWindowProc looks only at the low word of wParam, so IDOK is what ends the box.
    return Posted(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

Gesture PressEscape(HWND modal)
{
    const win32::Window* record = win32::LookupWindow(modal);
    if (record == nullptr || !IsModal(*record))
    {
        return Gesture::NoWindow;
    }
    if (!record->enabled)
    {
        return Gesture::Disabled;
    }
    // An lParam of 1 is a repeat count of one with the previous-state bit clear, a fresh press.
    // Posting directly leaves PostKeyEvent's keyDown table untouched, and no key-up follows.
    return Posted(modal, WM_KEYDOWN, VK_ESCAPE, 1);
}

Gesture PressCloseBox(HWND window)
{
    const win32::Window* record = win32::LookupWindow(window);
    if (record == nullptr || record->kind == win32::WindowKind::Child)
    {
        return Gesture::NoWindow;
    }
    if (!record->enabled)
    {
        return Gesture::Disabled;
    }
    // A modal window gets WM_CLOSE itself, which ends a message box; other windows get SC_CLOSE,
    // so their procedure sees the system command first.
    if (IsModal(*record))
    {
        return Posted(window, WM_CLOSE, 0, 0);
    }
    return Posted(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}
} // namespace portable
