// Browser backend: the clock of browser_clock.h, over the page's clock and sleeps.
#include "browser_clock.h"

#include "browser_parts.h"

namespace portable::browser
{
namespace
{
constexpr double kNanosecondsPerMillisecond = 1e6;
} // namespace

void BrowserClock::Install()
{
    SetClock(this);
}

DWORD BrowserClock::Milliseconds()
{
    return m_polling.Read(m_source);
}

void BrowserClock::Sleep(DWORD milliseconds)
{
    page::SleepUntil(page::Now() + milliseconds);
    m_slept = true;
}

void BrowserClock::PassStarted()
{
    m_polling.PassStarted();
}

bool BrowserClock::SleptSinceLastAsk()
{
    const bool slept = m_slept;
    m_slept = false;
    return slept;
}

uint64_t BrowserClock::PageSource::Now()
{
    return static_cast<uint64_t>(page::Now() * kNanosecondsPerMillisecond);
}

void BrowserClock::PageSource::SleepUntil(uint64_t nanoseconds)
{
    m_clock.m_slept = true;
    page::SleepUntil(static_cast<double>(nanoseconds) / kNanosecondsPerMillisecond);
}
} // namespace portable::browser
