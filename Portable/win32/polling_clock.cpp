// The millisecond clock's guard against a reader that polls it in a tight loop (polling_clock.h).
#include "portable/polling_clock.h"

#include <algorithm>

namespace portable::win32
{
namespace
{
constexpr uint64_t kNanosecondsPerMillisecond = 1000000;
}

DWORD PollingAwareClock::Read(INanosecondSource& source)
{
    uint64_t millisecond = source.Now() / kNanosecondsPerMillisecond;
    if (millisecond == m_lastMillisecond && ++m_readingsOfLast >= kPollingReadings)
    {
        // Nothing can change before the next boundary: wait there instead of here. The source
        // may wake early only by its own fault; the loop keeps the reading monotonic.
        m_passPolled = true;
        const uint64_t wakeAt = WakeAt(millisecond);
        do
        {
            source.SleepUntil(wakeAt * kNanosecondsPerMillisecond);
            millisecond = source.Now() / kNanosecondsPerMillisecond;
        } while (millisecond == m_lastMillisecond);
    }
    if (millisecond != m_lastMillisecond)
    {
        if (m_passFirst != kNone)
        {
            m_passBefore = m_lastMillisecond;
        }
        m_lastMillisecond = millisecond;
        m_readingsOfLast = 1;
    }
    if (m_passFirst == kNone)
    {
        m_passFirst = millisecond;
    }
    return static_cast<DWORD>(millisecond); // keeps the low 32 bits: wraps like the real one
}

uint64_t PollingAwareClock::WakeAt(uint64_t millisecond) const
{
    const uint64_t next = millisecond + 1;
    if (m_wait == 0 || m_passFirst == kNone)
    {
        return next;
    }
    const uint64_t due = m_passFirst + m_wait;
    const bool check = !m_waitExact || m_passesSinceCheck >= kPassesBetweenChecks;
    return std::max(check ? due - 1 : due, next);
}

void PollingAwareClock::PassStarted()
{
    if (m_passPolled && m_passFirst != kNone && m_lastMillisecond >= m_passFirst)
    {
        LearnFromPass();
    }
    m_passFirst = kNone;
    m_passBefore = kNone;
    m_passPolled = false;
}

void PollingAwareClock::LearnFromPass()
{
    const uint64_t end = m_lastMillisecond;
    const uint64_t span = end - m_passFirst;
    const bool before = m_passBefore != kNone;
    ++m_passesSinceCheck;
    if (before && m_passBefore + 1 == end)
    {
        // Read the millisecond before and went on, stopped at this one: exactly its wait.
        m_wait = span;
        m_waitExact = true;
        m_passesSinceCheck = 0;
    }
    else if (span < m_wait)
    {
        // Stopped before the learned reading: shorter by an unknown amount. The next pass sleeps
        // a millisecond at a time and so sees it exactly.
        m_wait = 0;
        m_waitExact = false;
    }
    else if (m_wait != 0 && before && m_passBefore - m_passFirst >= m_wait)
    {
        // Still polling at a reading past the learned one: the wait is longer.
        m_wait = m_passBefore - m_passFirst + 1;
        m_waitExact = false;
    }
    // Otherwise it ended on the learned reading, or late because the clock woke late: no news.
}
} // namespace portable::win32
