// DefWindowProcA: what Windows does with a message the program passes on.
#include "window_state.h"

#include <algorithm>
#include <cstring>

using namespace portable::win32;

namespace
{
constexpr LPARAM kAltContextBit = LPARAM(1) << 29;

void StoreText(HWND handle, LPCSTR text)
{
    Window* window = LookupWindow(handle);
    if (window == nullptr)
    {
        return;
    }
    window->text = text != nullptr ? text : "";
    if (window->backendKnows || window->kind == WindowKind::Child)
    {
        Backend().WindowTextChanged(handle, window->text);
    }
}

LRESULT CopyText(HWND handle, WPARAM capacity, LPARAM buffer)
{
    const Window* window = LookupWindow(handle);
    char* out = reinterpret_cast<char*>(buffer);
    if (window == nullptr || out == nullptr || capacity == 0)
    {
        return 0;
    }
    const size_t count = std::min<size_t>(window->text.size(), capacity - 1);
    std::memcpy(out, window->text.data(), count);
    out[count] = '\0';
    return static_cast<LRESULT>(count);
}
} // namespace

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (LookupWindow(hWnd) == nullptr)
    {
        return 0;
    }
    switch (Msg)
    {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0)
        {
        case SC_CLOSE:
            SendMessageA(hWnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hWnd, SW_MINIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(hWnd, SW_RESTORE);
            break;
        default:
            break; // SC_KEYMENU (F10, Alt): the menu bar's keyboard mode is the backend's
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the window; F10 and the other keys held with Alt do nothing here.
        if (wParam == VK_F4 && (lParam & kAltContextBit) != 0)
        {
            SendMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SETTEXT:
        StoreText(hWnd, reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        return CopyText(hWnd, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(LookupWindow(hWnd)->text.size());
    default:
        return 0;
    }
}
