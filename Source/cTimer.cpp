#include "cTimer.h"

cTimer::cTimer() : m_startTime(0), m_elapsedAtStop(0), m_started(false), m_stopped(false) {}

void cTimer::Start()
{
    m_started = true;
    m_stopped = false;
    m_startTime = timeGetTime();
}

DWORD cTimer::Elapsed() const
{
    if (!m_started)
    {
        return 0;
    }
    if (m_stopped)
    {
        return m_elapsedAtStop;
    }
    // Unsigned subtraction: a wrap of the clock between the two readings still gives the true span.
    return static_cast<DWORD>(timeGetTime() - m_startTime);
}
