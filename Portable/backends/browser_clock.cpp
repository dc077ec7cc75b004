// Browser backend: the clock of browser_clock.h, over the page's clock and sleeps.
#include "browser_clock.h"

#include "browser_parts.h"

namespace portable::browser
{
namespace
{
constexpr double kNanosecondsPerMillisecond = 1e6;
constexpr uint64_t kWholeNanosecondsPerMillisecond = 1000000;
} // namespace

void BrowserClock::Install()
{
    SetClock(this);
}

DWORD BrowserClock::Milliseconds()
{
    const DWORD now = m_polling.Read(m_source);
    if (m_passFirst == kNone)
    {
        m_passFirst = now;
    }
    m_passLast = now;
    return now;
}

void BrowserClock::Sleep(DWORD milliseconds)
{
    page::SleepUntil(page::Now() + milliseconds, false);
    m_slept = true;
}

void BrowserClock::PassStarted()
{
    // A pass whose reader did not poll (its frame took longer than its wait) teaches nothing.
    if (m_passPolled && m_passFirst != kNone && m_passLast >= m_passFirst)
    {
        m_learnedWait = m_passLast - m_passFirst;
    }
    m_passFirst = kNone;
    m_passLast = kNone;
    m_passPolled = false;
}

bool BrowserClock::SleptSinceLastAsk()
{
    const bool slept = m_slept;
    m_slept = false;
    return slept;
}

void BrowserClock::SleepWhilePolled(uint64_t nanoseconds)
{
    m_passPolled = true;
    m_slept = true;
    const uint64_t boundary = nanoseconds / kWholeNanosecondsPerMillisecond;
    if (m_learnedWait > 0 && m_passFirst != kNone)
    {
        const uint64_t expectedEnd = m_passFirst + m_learnedWait;
        if (boundary + 1 < expectedEnd)
        {
            // On the timer to the millisecond before the expected end: a wait that has become
            // shorter then ends a millisecond early, and the reading there shows whether it has.
            page::SleepUntil(static_cast<double>(expectedEnd - 1), false);
            return;
        }
        if (boundary <= expectedEnd)
        {
            page::SleepUntil(static_cast<double>(boundary), true);
            return;
        }
    }
    page::SleepUntil(static_cast<double>(nanoseconds) / kNanosecondsPerMillisecond, false);
}

uint64_t BrowserClock::PageSource::Now()
{
    return static_cast<uint64_t>(page::Now() * kNanosecondsPerMillisecond);
}

void BrowserClock::PageSource::SleepUntil(uint64_t nanoseconds)
{
    m_clock.SleepWhilePolled(nanoseconds);
}
} // namespace portable::browser
