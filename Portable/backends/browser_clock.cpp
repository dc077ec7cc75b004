// Browser backend: the clock of browser_clock.h, over the page's clock and sleeps.
#include "browser_clock.h"

#include "browser_parts.h"

namespace portable::browser
{
namespace
{
constexpr double kNanosecondsPerMillisecond = 1e6;
}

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
    m_source.SleepUntil(m_source.Now() + static_cast<uint64_t>(milliseconds) * 1000000u);
}

bool BrowserClock::SleptSinceLastAsk()
{
    const bool slept = m_source.slept;
    m_source.slept = false;
    return slept;
}

uint64_t BrowserClock::PageSource::Now()
{
    return static_cast<uint64_t>(page::Now() * kNanosecondsPerMillisecond);
}

void BrowserClock::PageSource::SleepUntil(uint64_t nanoseconds)
{
    page::SleepUntil(static_cast<double>(nanoseconds) / kNanosecondsPerMillisecond);
    slept = true;
}
} // namespace portable::browser
