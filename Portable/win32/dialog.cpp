// Modal dialogs from resource templates: DialogBoxParamA with its modal loop, the dialog
// manager's default processing, EndDialog and GetDlgItem.
#include "window_state.h"

#include <algorithm>

using namespace portable::win32;

namespace
{
// Dialog units to pixels for the dialog font ("MS Shell Dlg", 8 points at 96 dots per inch),
// whose average character is 6 by 13 pixels: x * 6 / 4 and y * 13 / 8.
int HorizontalPixels(int units)
{
    return units * 6 / 4;
}
int VerticalPixels(int units)
{
    return units * 13 / 8;
}

HWND TopLevelOf(HWND handle)
{
    const Window* window = LookupWindow(handle);
    while (window != nullptr && window->kind == WindowKind::Child)
    {
        handle = window->parent;
        window = LookupWindow(handle);
    }
    return window != nullptr ? handle : nullptr;
}

HWND FirstTabStop(HWND dialog)
{
    for (const auto& entry : GetState().windows)
    {
        if (entry.second.parent == dialog && (entry.second.style & WS_TABSTOP) != 0)
        {
            return entry.first;
        }
    }
    return nullptr;
}

// The id Enter chooses: the default push button's, else IDOK.
int DefaultButtonId(const Window& dialog)
{
    if (dialog.layout != nullptr)
    {
        for (const auto& control : dialog.layout->controls)
        {
            if (control.kind == portable::resources::ControlKind::DefPushButton)
            {
                return control.id;
            }
        }
    }
    return IDOK;
}

// Sends the command of a button as its click would, unless the button exists and is disabled.
void PressButton(HWND modal, int id)
{
    const HWND button = GetDlgItem(modal, id);
    if (button != nullptr && !IsWindowEnabled(button))
    {
        return;
    }
    SendMessageA(modal, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}
} // namespace

namespace portable::win32
{
LRESULT CALLBACK DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const Window* record = LookupWindow(window);
    if (record == nullptr)
    {
        return 0;
    }
    if (record->kind == WindowKind::MessageBox)
    {
        return MessageBoxWindowProc(window, message, wParam, lParam);
    }
    if (record->dialogProc != nullptr)
    {
        const DLGPROC proc = record->dialogProc;
        const INT_PTR handled = proc(window, message, wParam, lParam);
        if (handled != 0 || LookupWindow(window) == nullptr)
        {
            return handled;
        }
    }
    switch (message)
    {
    case WM_CLOSE:
        // The close box stands for Cancel, as long as Cancel is not disabled.
        if (const HWND cancel = GetDlgItem(window, IDCANCEL); cancel == nullptr || IsWindowEnabled(cancel))
        {
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        }
        return 0;
    case WM_INITDIALOG:
    case WM_COMMAND:
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void EndModal(HWND modal, INT_PTR result)
{
    Window* window = LookupWindow(modal);
    if (window == nullptr || window->ended)
    {
        return;
    }
    window->ended = true;
    window->result = result;
    window->visible = false;
}

bool HandleModalKeys(HWND modal, const MSG& message)
{
    if (message.hwnd != modal && !IsChild(modal, message.hwnd))
    {
        return false;
    }
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST)
    {
        return false;
    }
    if (message.message == WM_KEYDOWN)
    {
        const Window* window = LookupWindow(modal);
        if (message.wParam == VK_RETURN && window != nullptr)
        {
            PressButton(modal, DefaultButtonId(*window));
        }
        else if (message.wParam == VK_ESCAPE)
        {
            PressButton(modal, IDCANCEL);
        }
    }
    // Every key message for the dialog is the dialog manager's; other keys do nothing here
    // (edits take their text from the backend).
    return true;
}

INT_PTR RunModal(HWND modal, HWND owner, const ModalSteps& steps)
{
    // The owner is disabled for as long as the window is up.
    const bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
    if (ownerWasEnabled)
    {
        EnableWindow(owner, FALSE);
    }
    if (steps.beforeShown)
    {
        steps.beforeShown();
    }
    INT_PTR result = -1;
    if (Window* live = LookupWindow(modal); live != nullptr)
    {
        live->visible = true;
        live->backendKnows = true;
        State& state = GetState();
        state.modalStack.push_back(modal);
        steps.opened();
        RunModalLoop(modal);
        state.modalStack.erase(std::remove(state.modalStack.begin(), state.modalStack.end(), modal),
                               state.modalStack.end());
        if (const Window* ended = LookupWindow(modal); ended != nullptr)
        {
            result = ended->result;
        }
        steps.closed();
    }
    if (ownerWasEnabled)
    {
        EnableWindow(owner, TRUE);
    }
    DestroyWindow(modal);
    return result;
}

void RunModalLoop(HWND modal)
{
    for (;;)
    {
        const Window* window = LookupWindow(modal);
        if (window == nullptr || window->ended)
        {
            return;
        }
        MSG message{};
        const int got = WaitForMessage(message);
        if (got == 0)
        {
            // The quit message ends the modal loop and is left for the loop outside.
            PostQuitMessage(static_cast<int>(message.wParam));
            EndModal(modal, 0);
            return;
        }
        if (got < 0)
        {
            EndModal(modal, -1); // no input can ever come: give up rather than wait forever
            return;
        }
        if (!HandleModalKeys(modal, message))
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}
} // namespace portable::win32

INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam)
{
    (void)hInstance; // every resource is the program's own
    if (lpTemplateName == nullptr || !IS_INTRESOURCE(lpTemplateName))
    {
        return -1;
    }
    const int templateId = static_cast<int>(reinterpret_cast<uintptr_t>(lpTemplateName));
    const portable::resources::DialogTemplate* layout = portable::resources::ProgramResources().FindDialog(templateId);
    if (layout == nullptr)
    {
        return -1;
    }
    HWND owner = nullptr;
    if (hWndParent != nullptr && hWndParent != DesktopHandle())
    {
        owner = TopLevelOf(hWndParent);
        if (owner == nullptr)
        {
            return -1;
        }
    }

    const WindowClass* dialogClass = FindClass("#32770");
    Window& record = AddWindow(WindowKind::Dialog);
    const HWND dialog = record.handle;
    record.classAtom = dialogClass->atom;
    record.proc = dialogClass->record.lpfnWndProc;
    record.dialogProc = lpDialogFunc;
    record.layout = layout;
    record.text = layout->caption;
    record.style = layout->style & ~(WS_VISIBLE | WS_DISABLED);
    record.exStyle = layout->exStyle;
    record.x = HorizontalPixels(layout->x);
    record.y = VerticalPixels(layout->y);
    record.width = HorizontalPixels(layout->cx);
    record.height = VerticalPixels(layout->cy);
    record.owner = owner;
    record.instance = hInstance;

    portable::DialogInfo info;
    info.dialog = dialog;
    info.owner = owner;
    info.layout = layout;
    for (const auto& control : layout->controls)
    {
        const HWND child =
            CreateWindowExA(control.exStyle, control.className.c_str(), control.text.c_str(), control.style | WS_CHILD,
                            HorizontalPixels(control.x), VerticalPixels(control.y), HorizontalPixels(control.cx),
                            VerticalPixels(control.cy), dialog,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(control.id)), hInstance, nullptr);
        info.controls.push_back(child);
    }

    ModalSteps steps;
    steps.beforeShown = [&]
    { SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(FirstTabStop(dialog)), dwInitParam); };
    steps.opened = [&] { Backend().DialogOpened(info); };
    steps.closed = [&] { Backend().DialogClosed(dialog); };
    return RunModal(dialog, owner, steps);
}

BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult)
{
    const Window* window = LookupWindow(hDlg);
    if (window == nullptr || window->kind != WindowKind::Dialog)
    {
        return FALSE;
    }
    EndModal(hDlg, nResult);
    return TRUE;
}

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    if (LookupWindow(hDlg) == nullptr)
    {
        return nullptr;
    }
    for (const auto& entry : GetState().windows)
    {
        if (entry.second.kind == WindowKind::Child && entry.second.parent == hDlg && entry.second.id == nIDDlgItem)
        {
            return entry.first;
        }
    }
    return nullptr;
}
