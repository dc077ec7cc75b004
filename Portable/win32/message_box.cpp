// MessageBoxA: a box with the text, the caption and one OK button, run as a modal loop that
// keeps dispatching the other windows' messages.
#include "window_state.h"

using namespace portable::win32;

namespace portable::win32
{
LRESULT MessageBoxWindowProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COMMAND:
        // OK, Enter, Escape and the close box all end a box that has only OK.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
        {
            EndModal(box, IDOK);
        }
        return 0;
    case WM_CLOSE:
        EndModal(box, IDOK);
        return 0;
    default:
        return DefWindowProcA(box, message, wParam, lParam);
    }
}
} // namespace portable::win32

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    if ((uType & MB_TYPEMASK) != MB_OK)
    {
        return 0; // only boxes with an OK button are made
    }
    HWND owner = nullptr;
    if (hWnd != nullptr && hWnd != DesktopHandle())
    {
        const Window* ownerWindow = LookupWindow(hWnd);
        if (ownerWindow == nullptr)
        {
            return 0;
        }
        owner = ownerWindow->kind == WindowKind::Child ? GetParent(hWnd) : hWnd;
    }

    const WindowClass* dialogClass = FindClass("#32770");
    Window& record = AddWindow(WindowKind::MessageBox);
    const HWND box = record.handle;
    record.classAtom = dialogClass->atom;
    record.proc = dialogClass->record.lpfnWndProc;
    record.text = lpCaption != nullptr ? lpCaption : "Error"; // Windows' caption when none is given
    record.messageText = lpText != nullptr ? lpText : "";
    record.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    record.owner = owner;
    const HWND ok = CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 75,
                                    23, box, reinterpret_cast<HMENU>(static_cast<intptr_t>(IDOK)), nullptr, nullptr);
    (void)ok;

    portable::MessageBoxInfo info;
    info.box = box;
    info.owner = owner;
    info.text = record.messageText;
    info.caption = record.text;
    info.type = uType;

    ModalSteps steps;
    steps.opened = [&] { Backend().MessageBoxOpened(info); };
    steps.closed = [&] { Backend().MessageBoxClosed(box); };
    const INT_PTR result = RunModal(box, owner, steps);
    return result > 0 ? static_cast<int>(result) : 0;
}
