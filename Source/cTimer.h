#pragma once

#include "Platform.h"

// A millisecond stopwatch over the platform's wrapping 32-bit clock (timeGetTime).
class cTimer
{
public:
    cTimer();

    void Start();          // started, not stopped, start time := now
    DWORD Elapsed() const; // 0 before Start; otherwise now - start in wrapping 32-bit arithmetic

    DWORD m_startTime;
    DWORD m_elapsedAtStop; // reported while stopped; nothing in the program stops a timer
    bool m_started;
    bool m_stopped;
};
