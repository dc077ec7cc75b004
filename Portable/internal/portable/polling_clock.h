// The millisecond clock's guard against a reader that polls it in a tight loop (the program's
// frame pace spins on the clock until 17 ms have passed). Many consecutive readings of the same
// millisecond mean that nobody can use the rest of it: the clock then sleeps to the next
// millisecond boundary before it answers, and the reader sees exactly the values it would have
// seen by spinning, only later by at most the system's wake-up delay. A handful of readings in
// one millisecond (a stopwatch started and read around a short piece of work) never sleeps.
// Used by the window system's clock (Portable/win32/clock.cpp) and the page's
// (Portable/backends/browser_clock.h); the time source is passed in so that tests can drive it.
#pragma once

#include "portable/win32_types.h"

#include <cstdint>

namespace portable::win32
{
// Where the clock's time comes from: a monotonic count of nanoseconds and a sleep until a given
// count. Sleeping may end later than asked but never earlier.
class INanosecondSource
{
public:
    virtual ~INanosecondSource() = default;
    virtual uint64_t Now() = 0;
    virtual void SleepUntil(uint64_t nanoseconds) = 0;
};

class PollingAwareClock
{
public:
    // Readings of one millisecond beyond which the reader counts as polling. Far more than any
    // caller but a busy wait makes, and few enough that the spinning before the sleep costs a
    // fraction of a percent of the millisecond.
    static constexpr unsigned kPollingReadings = 16;

    // The low 32 bits of the source's milliseconds, wrapping as timeGetTime does.
    DWORD Read(INanosecondSource& source);

private:
    uint64_t m_lastMillisecond = UINT64_MAX;
    unsigned m_readingsOfLast = 0;
};
} // namespace portable::win32
