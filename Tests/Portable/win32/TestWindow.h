// A window class for tests of the window system whose procedure records every message it gets
// and passes it on to DefWindowProcA.
#pragma once

#include "portable/win32_api.h"

#include <functional>
#include <vector>

struct RecordedMessage
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class TestWindow
{
public:
    static std::vector<RecordedMessage>& Log()
    {
        static std::vector<RecordedMessage> log;
        return log;
    }
    // Called for each message before the default processing; return true to skip it.
    static std::function<bool(HWND, UINT, WPARAM, LPARAM)>& Hook()
    {
        static std::function<bool(HWND, UINT, WPARAM, LPARAM)> hook;
        return hook;
    }

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        Log().push_back({window, message, wParam, lParam});
        if (Hook() && Hook()(window, message, wParam, lParam))
        {
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }

    static WNDCLASSEXA Class(const char* name)
    {
        WNDCLASSEXA record{};
        record.cbSize = sizeof(WNDCLASSEXA);
        record.style = CS_HREDRAW | CS_VREDRAW;
        record.lpfnWndProc = Proc;
        record.hInstance = GetModuleHandleA(nullptr);
        record.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
        record.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        record.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_MENU + 1));
        record.lpszMenuName = MAKEINTRESOURCEA(101);
        record.lpszClassName = name;
        return record;
    }

    // Registers the class "Test" (once per process) and makes a main window like the program's.
    static HWND Create()
    {
        static const ATOM atom = []
        {
            const WNDCLASSEXA record = Class("Test");
            return RegisterClassExA(&record);
        }();
        (void)atom;
        const HWND window =
            CreateWindowExA(0, "Test", "Main", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT, CW_USEDEFAULT,
                            1024, 768, GetDesktopWindow(), nullptr, GetModuleHandleA(nullptr), nullptr);
        return window;
    }

    static int Count(UINT message, HWND window = nullptr)
    {
        int count = 0;
        for (const RecordedMessage& each : Log())
        {
            if (each.message == message && (window == nullptr || each.window == window))
            {
                ++count;
            }
        }
        return count;
    }
};
