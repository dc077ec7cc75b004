// timeGetTime and Sleep over a replaceable clock; the default reads the monotonic system clock,
// and sleeps to the next millisecond when it is polled in a tight loop (polling_clock.h), so that
// the program's busy frame wait does not keep a processor core busy.
#include "portable/polling_clock.h"
#include "portable/win32_time.h"

#include <cerrno>
#include <time.h>

namespace
{
using portable::win32::INanosecondSource;
using portable::win32::PollingAwareClock;

class MonotonicSource final : public INanosecondSource
{
public:
    uint64_t Now() override
    {
        timespec now = {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
    }
    void SleepUntil(uint64_t _nanoseconds) override
    {
        const timespec until = {static_cast<time_t>(_nanoseconds / 1000000000u),
                                static_cast<long>(_nanoseconds % 1000000000u)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
        {
        }
    }
};

class SystemClock final : public portable::IClock
{
public:
    DWORD Milliseconds() override
    {
        // Each thread's polling is its own: a reader on one thread never delays another.
        thread_local PollingAwareClock polling;
        return polling.Read(m_source);
    }
    void Sleep(DWORD milliseconds) override
    {
        const uint64_t until = m_source.Now() + static_cast<uint64_t>(milliseconds) * 1000000u;
        m_source.SleepUntil(until);
    }

private:
    MonotonicSource m_source;
};

SystemClock g_systemClock;
portable::IClock* g_clock = &g_systemClock;
} // namespace

namespace portable
{
void SetClock(IClock* clock)
{
    g_clock = clock != nullptr ? clock : &g_systemClock;
}
} // namespace portable

DWORD WINAPI timeGetTime()
{
    return g_clock->Milliseconds();
}

void WINAPI Sleep(DWORD dwMilliseconds)
{
    g_clock->Sleep(dwMilliseconds);
}
