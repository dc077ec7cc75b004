// The thread's message queue: posting, sending, peeking, waiting, dispatching and quitting.
#include "window_state.h"

#include "portable/win32_time.h"

using namespace portable::win32;

namespace
{
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

bool MatchesWindow(HWND filter, HWND target)
{
    if (filter == nullptr)
    {
        return true;
    }
    if (filter == kThreadMessagesOnly)
    {
        return target == nullptr;
    }
    return target == filter || IsChild(filter, target);
}

bool MatchesRange(UINT first, UINT last, UINT message)
{
    return (first == 0 && last == 0) || (message >= first && message <= last);
}
} // namespace

namespace portable::win32
{
bool TakeMessage(MSG& out, HWND filter, UINT first, UINT last, bool remove)
{
    State& state = GetState();
    for (auto it = state.queue.begin(); it != state.queue.end(); ++it)
    {
        if (MatchesWindow(filter, it->message.hwnd) && MatchesRange(first, last, it->message.message))
        {
            out = it->message;
            if (remove)
            {
                const MessageOrigin origin = it->origin;
                state.queue.erase(it);
                Recorder().MessageTaken(out, origin);
            }
            return true;
        }
    }
    // The quit message comes only once nothing else is waiting.
    if (state.quitPosted && (filter == nullptr || filter == kThreadMessagesOnly) && MatchesRange(first, last, WM_QUIT))
    {
        out = MSG{};
        out.message = WM_QUIT;
        out.wParam = static_cast<WPARAM>(static_cast<intptr_t>(state.quitCode));
        if (remove)
        {
            state.quitPosted = false;
        }
        return true;
    }
    return false;
}

bool PumpBackend(bool wait)
{
    Recorder().PumpStarting(PendingMessageCount() == 0);
    const bool more = Backend().PumpEvents(wait);
    Recorder().PumpEnded();
    return more;
}

int WaitForMessage(MSG& out)
{
    for (;;)
    {
        if (TakeMessage(out, nullptr, 0, 0, true))
        {
            return out.message == WM_QUIT ? 0 : 1;
        }
        if (!PumpBackend(true))
        {
            // No input can come any more; what the backend posted last still counts.
            if (TakeMessage(out, nullptr, 0, 0, true))
            {
                return out.message == WM_QUIT ? 0 : 1;
            }
            return -1;
        }
    }
}
} // namespace portable::win32

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd != nullptr && LookupWindow(hWnd) == nullptr)
    {
        return FALSE;
    }
    QueuedMessage queued;
    queued.message.hwnd = hWnd;
    queued.message.message = Msg;
    queued.message.wParam = wParam;
    queued.message.lParam = lParam;
    queued.origin = Recorder().OriginOfNewPost();
    GetState().queue.push_back(queued);
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    const Window* window = LookupWindow(hWnd);
    if (window == nullptr || window->proc == nullptr)
    {
        return 0;
    }
    const WNDPROC proc = window->proc; // the record may go while the procedure runs
    return proc(hWnd, Msg, wParam, lParam);
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    if (lpMsg == nullptr)
    {
        return FALSE;
    }
    portable::ClockPassStarted();
    PumpBackend(false);
    MSG taken{};
    if (!TakeMessage(taken, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0))
    {
        return FALSE; // the record keeps what it held
    }
    *lpMsg = taken;
    return TRUE;
}

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    if (lpMsg == nullptr)
    {
        return -1;
    }
    for (;;)
    {
        MSG taken{};
        if (TakeMessage(taken, hWnd, wMsgFilterMin, wMsgFilterMax, true))
        {
            *lpMsg = taken;
            return taken.message == WM_QUIT ? FALSE : TRUE;
        }
        if (!PumpBackend(true) && !TakeMessage(taken, hWnd, wMsgFilterMin, wMsgFilterMax, false))
        {
            return -1;
        }
    }
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg)
{
    // No character messages are made: the program reads none, and edit texts come from the
    // backend as whole texts.
    if (lpMsg == nullptr)
    {
        return FALSE;
    }
    return lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_SYSKEYDOWN ? TRUE : FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg)
{
    if (lpMsg == nullptr || lpMsg->hwnd == nullptr)
    {
        return 0;
    }
    return SendMessageA(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

void WINAPI PostQuitMessage(int nExitCode)
{
    State& state = GetState();
    state.quitPosted = true;
    state.quitCode = nExitCode;
}
