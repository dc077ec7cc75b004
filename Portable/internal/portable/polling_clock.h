// The millisecond clock's guard against a reader that polls it in a tight loop (the program's
// frame pace spins on the clock until 17 ms have passed since the frame's first reading). Many
// consecutive readings of the same millisecond mean that nobody can use the rest of it: the clock
// then sleeps before it answers, and the reader sees only values it would have seen by spinning,
// later by at most the system's wake-up delay. A handful of readings in one millisecond (a
// stopwatch started and read around a short piece of work) never sleeps.
//
// How far it sleeps: the main loop tells the clock where each of its passes (frames) begins
// (PassStarted, from PeekMessageA). From the passes whose reader polled, the clock learns the
// reading at which the polling stopped, counted from the pass's first reading, and in the next
// passes it sleeps straight to that reading: one wake-up per frame, ending the wait when a sleep
// to each next millisecond would. It knows that reading exactly once the reader was seen reading
// the millisecond before it and going on, so once in kPassesBetweenChecks passes, and whenever
// what it learned is in doubt, it sleeps to the millisecond before only and from there a
// millisecond at a time: a wait that became longer costs nothing but wake-ups, and one that
// became shorter is found at the next such pass (the passes before it end late by at most the
// difference). Before anything is learned, and once the learned reading has passed, it sleeps to
// the next millisecond boundary. A pass that the reader did not poll (its work took longer than
// its wait) or whose wait ended late (the system woke the clock late, the page stalled) teaches
// nothing, so a stall never shortens or stretches the next waits.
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
    // Passes slept straight to the learned reading between two that check it a millisecond early.
    static constexpr unsigned kPassesBetweenChecks = 32;

    // The low 32 bits of the source's milliseconds, wrapping as timeGetTime does.
    DWORD Read(INanosecondSource& source);

    // The reader's main loop begins a pass: the pass's first reading comes next.
    void PassStarted();

    // From a pass's first reading to the reading at which its reader stopped polling, in
    // milliseconds, as learned so far; 0 while unknown.
    uint64_t LearnedWait() const { return m_wait; }

private:
    static constexpr uint64_t kNone = UINT64_MAX;

    // The millisecond boundary to sleep to when the reader polls at `millisecond`.
    uint64_t WakeAt(uint64_t millisecond) const;
    void LearnFromPass();

    uint64_t m_lastMillisecond = kNone;
    unsigned m_readingsOfLast = 0;

    uint64_t m_passFirst = kNone;  // this pass's first reading
    uint64_t m_passBefore = kNone; // its latest reading before the millisecond it reads now
    bool m_passPolled = false;

    uint64_t m_wait = 0;
    bool m_waitExact = false; // seen exactly, and not contradicted since
    unsigned m_passesSinceCheck = 0;
};
} // namespace portable::win32
