// timeGetTime and Sleep over a replaceable clock; the default reads the monotonic system clock,
// and sleeps while it is polled in a tight loop (polling_clock.h), so that the program's busy
// frame wait does not keep a processor core busy.
#include "portable/polling_clock.h"
#include "portable/win32_time.h"

#include <cerrno>
#include <time.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// clang-format off
// A sleep of the node program: node can block its one thread on a wait that nobody ends, which
// costs no processor time. Where it cannot (a page's main thread), 0 tells the caller to wait
// its own way.
EM_JS(int, quorvane_block_for, (double milliseconds), {
    if (typeof SharedArrayBuffer === "undefined" || typeof Atomics === "undefined" ||
        typeof process === "undefined") {
        return 0;
    }
    if (!Module.quorvaneSleeper) {
        Module.quorvaneSleeper = new Int32Array(new SharedArrayBuffer(4));
    }
    Atomics.wait(Module.quorvaneSleeper, 0, 0, milliseconds);
    return 1;
});
// clang-format on
#endif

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
#ifdef __EMSCRIPTEN__
        // By lengths, never to an absolute time: emscripten's C library takes an absolute time
        // for a length. Each pass sleeps what is left, so an early end only costs another pass.
        for (uint64_t now = Now(); now < _nanoseconds; now = Now())
        {
            const uint64_t left = _nanoseconds - now;
            if (quorvane_block_for(static_cast<double>(left) / 1e6) == 0)
            {
                const timespec length = {static_cast<time_t>(left / 1000000000u),
                                         static_cast<long>(left % 1000000000u)};
                nanosleep(&length, nullptr);
            }
        }
#else
        const timespec until = {static_cast<time_t>(_nanoseconds / 1000000000u),
                                static_cast<long>(_nanoseconds % 1000000000u)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
        {
        }
#endif
    }
};

// Each thread's polling is its own: a reader on one thread never delays another.
PollingAwareClock& ThreadPolling()
{
    thread_local PollingAwareClock polling;
    return polling;
}

class SystemClock final : public portable::IClock
{
public:
    DWORD Milliseconds() override { return ThreadPolling().Read(m_source); }
    void Sleep(DWORD milliseconds) override
    {
        const uint64_t until = m_source.Now() + static_cast<uint64_t>(milliseconds) * 1000000u;
        m_source.SleepUntil(until);
    }
    void PassStarted() override { ThreadPolling().PassStarted(); }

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

void ClockPassStarted()
{
    g_clock->PassStarted();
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
