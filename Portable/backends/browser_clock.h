// Browser backend: the millisecond clock while the program runs in the page. The program's frame
// wait spins on timeGetTime; in a page, spinning would keep the page from painting and from
// handling input. This clock reads the page's clock and, once a reader polls it (the window
// system's polling guard, Portable/win32/polling_clock.h), sleeps to the next millisecond in the
// page's event loop, so the page runs during every frame wait and the reader still sees each
// value it would have seen by spinning. Sleep sleeps there too.
#pragma once

#include "win32/polling_clock.h"

#include "portable/win32_time.h"

namespace portable::browser
{
class BrowserClock final : public IClock
{
public:
    // Puts this clock behind timeGetTime and Sleep.
    void Install();

    DWORD Milliseconds() override;
    void Sleep(DWORD milliseconds) override;

    // Whether the clock slept (let the page run) since the previous call.
    bool SleptSinceLastAsk();

private:
    class PageSource final : public win32::INanosecondSource
    {
    public:
        uint64_t Now() override;
        void SleepUntil(uint64_t nanoseconds) override;
        bool slept = false;
    };

    PageSource m_source;
    win32::PollingAwareClock m_polling;
};
} // namespace portable::browser
