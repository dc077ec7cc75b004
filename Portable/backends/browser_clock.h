// Browser backend: the millisecond clock while the program runs in the page. The program's frame
// wait spins on timeGetTime; in a page, spinning would keep the page from painting and from
// handling input. This clock reads the page's clock and, once a reader polls it, sleeps in the
// page's event loop (the program's stack handed back to the browser), so the page runs during
// every frame wait. How far it sleeps is the window system's polling guard's rule
// (portable/polling_clock.h): at rest straight to the reading that ends the frame's wait,
// learned from the passes of the main loop (PassStarted, from every PeekMessageA), so the page
// gets the program's stack back once a frame. The reader sees true times, never earlier than
// by spinning, at most later. A stall of the page (a long task, a hidden tab) ends that frame's
// wait late and teaches nothing: the next frame waits its usual time again.
#pragma once

#include "portable/polling_clock.h"

#include "portable/win32_time.h"

#include <cstdint>

namespace portable::browser
{
class BrowserClock final : public IClock
{
public:
    // Puts this clock behind timeGetTime and Sleep.
    void Install();

    DWORD Milliseconds() override;
    void Sleep(DWORD milliseconds) override;
    void PassStarted() override;

    // Whether the clock slept (let the page run) since the previous call.
    bool SleptSinceLastAsk();

private:
    class PageSource final : public win32::INanosecondSource
    {
    public:
        explicit PageSource(BrowserClock& clock) : m_clock(clock) {}
        uint64_t Now() override;
        // Only the polling guard sleeps through here.
        void SleepUntil(uint64_t nanoseconds) override;

    private:
        BrowserClock& m_clock;
    };

    PageSource m_source{*this};
    win32::PollingAwareClock m_polling;
    bool m_slept = false;
};
} // namespace portable::browser
