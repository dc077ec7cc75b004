// The millisecond clock's guard against a reader that polls it in a tight loop (polling_clock.h).
#include "portable/polling_clock.h"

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
        // Nothing can change before the next boundary: wait for it there instead of here. The
        // source may wake early only by its own fault; the loop keeps the reading monotonic.
        do
        {
            source.SleepUntil((m_lastMillisecond + 1) * kNanosecondsPerMillisecond);
            millisecond = source.Now() / kNanosecondsPerMillisecond;
        } while (millisecond == m_lastMillisecond);
    }
    if (millisecond != m_lastMillisecond)
    {
        m_lastMillisecond = millisecond;
        m_readingsOfLast = 1;
    }
    return static_cast<DWORD>(millisecond); // keeps the low 32 bits: wraps like the real one
}
} // namespace portable::win32
