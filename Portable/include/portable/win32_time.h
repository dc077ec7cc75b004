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
};

// Puts clock behind timeGetTime and Sleep (not owned); nullptr restores the system clock.
void SetClock(IClock* clock);
} // namespace portable
