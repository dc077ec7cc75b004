#pragma once

#include "Platform.h"

// A millisecond stopwatch over the platform's wrapping 32-bit clock (timeGetTime).
class cTimer
{
public:
    cTimer();

    void Start();          // started, not stopped, start time := now
    DWORD Elapsed() const; // 0 before Start; while stopped the value at the stop; otherwise now - start
                           // in wrapping 32-bit arithmetic

    DWORD m_startTime;
    // The stop state is part of the stopwatch's record: while m_stopped is set, Elapsed reports
    // m_elapsedAtStop. Nothing in this program stops a timer (Start clears the flag and nothing
    // sets it), so that value is never reported here; the two fields are kept with the record.
    DWORD m_elapsedAtStop;
    bool m_started;
    bool m_stopped;
};
