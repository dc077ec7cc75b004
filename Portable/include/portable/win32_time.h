// The multimedia millisecond clock and Sleep. Both go through a replaceable clock so that tests
// and the headless backend can run on virtual time; by default they use the system's monotonic
// clock.
#pragma once

#include "portable/win32_types.h"

// Milliseconds since an arbitrary start, as an unsigned 32-bit count that wraps around.
DWORD WINAPI timeGetTime();
void WINAPI Sleep(DWORD dwMilliseconds);

namespace portable
{
class IClock
{
public:
    virtual ~IClock() = default;
    virtual DWORD Milliseconds() = 0;
    virtual void Sleep(DWORD milliseconds) = 0;
    // The program's main loop begins a pass (each PeekMessageA): its frame's first reading comes
    // next. A clock that sleeps while it is polled learns the frame's pace from these; a virtual
    // clock ignores them.
    virtual void PassStarted() {}
};

// Puts clock behind timeGetTime and Sleep (not owned); nullptr restores the system clock.
void SetClock(IClock* clock);
// Tells the installed clock that a pass begins (IClock::PassStarted).
void ClockPassStarted();
} // namespace portable
