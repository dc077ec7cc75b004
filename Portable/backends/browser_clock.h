// Browser backend: the millisecond clock while the program runs in the page. The program's frame
// wait spins on timeGetTime; in a page, spinning would keep the page from painting and from
// handling input. This clock reads the page's clock and, once a reader polls it (the window
// system's polling guard, portable/polling_clock.h), sleeps in the page's event loop, so
// the page runs during every frame wait. The reader sees true times, never earlier than by
// spinning, at most later.
//
// How long to sleep: the page wakes a sleeper a little late (a timer, then a task of its own), so
// waking at every millisecond would end many frame waits a millisecond or two late. The clock
// therefore learns, from the main loop's passes (PassStarted, once before each frame), how long
// after a pass's first reading its reader stopped polling. It then sleeps on the timer to the
// millisecond before that moment, and from there wakes precisely at each millisecond (the page
// spends that last stretch in short turns of its event loop). A reader that stops earlier stops
// at that first reading, and the next pass learns the shorter wait; one that polls on past the
// moment is woken at every millisecond, on the timer, again. Sleep sleeps there too.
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

    // The main loop starts a pass: its frame's first reading comes next.
    void PassStarted();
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

    void SleepWhilePolled(uint64_t nanoseconds);

    static constexpr uint64_t kNone = UINT64_MAX;

    PageSource m_source{*this};
    win32::PollingAwareClock m_polling;
    bool m_slept = false;
    uint64_t m_passFirst = kNone; // this pass's first reading, in milliseconds
    uint64_t m_passLast = kNone;  // and its latest
    bool m_passPolled = false;    // its reader polled
    uint64_t m_learnedWait = 0;   // from a pass's first reading to its last, polled; 0 unknown
};
} // namespace portable::browser
