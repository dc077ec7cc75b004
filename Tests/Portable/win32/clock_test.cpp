// The millisecond clock under a tight polling loop: it sleeps instead of answering the same value
// thousands of times, yet every reader sees values that spinning would give, a stopwatch read a
// few times within one millisecond is never delayed, and the count wraps at 32 bits. Told where
// the main loop's passes begin, it sleeps once a frame straight to the end of the frame's wait,
// never ending a wait later than a sleep to each next millisecond would, and a stall teaches it
// nothing.
#include "portable/polling_clock.h"

#include "portable/win32_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace
{
using portable::win32::INanosecondSource;
using portable::win32::PollingAwareClock;

constexpr uint64_t kMs = 1000000;

// Time moves by a fixed step per reading (the cost of a reading) and a sleep wakes late by a
// fixed delay, as a real system's timer does.
class FakeSource final : public INanosecondSource
{
public:
    explicit FakeSource(uint64_t _start, uint64_t _readingCost = 25, uint64_t _wakeDelay = 60000)
        : m_now(_start), m_readingCost(_readingCost), m_wakeDelay(_wakeDelay)
    {
    }
    uint64_t Now() override
    {
        m_now += m_readingCost;
        return m_now;
    }
    void SleepUntil(uint64_t _until) override
    {
        ++m_sleeps;
        if (_until > m_now)
        {
            m_sleptNs += _until + m_wakeDelay - m_now;
            m_now = _until + m_wakeDelay;
        }
    }
    void Work(uint64_t _ns) { m_now += _ns; }

    uint64_t m_now;
    uint64_t m_readingCost;
    uint64_t m_wakeDelay;
    int m_sleeps = 0;
    uint64_t m_sleptNs = 0;
};

// The program's frame pace: read until 17 ms have passed since the first reading.
struct Wait
{
    std::vector<DWORD> readings;
};
Wait BusyWait17(PollingAwareClock& clock, INanosecondSource& source)
{
    Wait wait;
    const DWORD start = clock.Read(source);
    wait.readings.push_back(start);
    DWORD now;
    do
    {
        now = clock.Read(source);
        wait.readings.push_back(now);
    } while (static_cast<DWORD>(now - start) < 17);
    return wait;
}

TEST(PollingClock, BusyWaitSleepsThroughEachMillisecondAndSeesEveryValueInTurn)
{
    FakeSource source(1000 * kMs + 300000);
    PollingAwareClock clock;
    const Wait wait = BusyWait17(clock, source);

    ASSERT_GE(wait.readings.size(), 2u);
    for (size_t i = 1; i < wait.readings.size(); ++i)
    {
        const DWORD step = wait.readings[i] - wait.readings[i - 1];
        EXPECT_LE(step, 1u) << "a millisecond was skipped at reading " << i;
    }
    EXPECT_EQ(wait.readings.back() - wait.readings.front(), 17u); // ends on the first value that is due
    EXPECT_LE(source.m_sleeps, 17);
    EXPECT_GE(source.m_sleeps, 16);
    // Almost all of the wait was slept, not spun.
    EXPECT_LE(wait.readings.size(), 18u * PollingAwareClock::kPollingReadings);
    EXPECT_GT(source.m_sleptNs, 16 * kMs);
}

TEST(PollingClock, StopwatchReadAFewTimesWithinAMillisecondIsNeverDelayed)
{
    FakeSource source(5000 * kMs);
    PollingAwareClock clock;
    BusyWait17(clock, source); // the clock has just been polled hard
    for (int frame = 0; frame < 3; ++frame)
    {
        const int sleepsBefore = source.m_sleeps;
        const DWORD frameStart = clock.Read(source);
        const DWORD solveStart = clock.Read(source);
        source.Work(20000); // a solve of 20 microseconds
        const DWORD solveEnd = clock.Read(source);
        EXPECT_EQ(solveEnd - solveStart, 0u) << "a solve under a millisecond reports 0 milliseconds";
        EXPECT_EQ(source.m_sleeps, sleepsBefore);
        EXPECT_EQ(solveStart, frameStart);
        BusyWait17(clock, source);
    }
}

TEST(PollingClock, ReadingsBelowTheThresholdAnswerAtOnceAndTheNextOneWaits)
{
    FakeSource source(7 * kMs, 1, 0);
    PollingAwareClock clock;
    for (unsigned i = 1; i < PollingAwareClock::kPollingReadings; ++i)
    {
        EXPECT_EQ(clock.Read(source), 7u);
    }
    EXPECT_EQ(source.m_sleeps, 0);
    EXPECT_EQ(clock.Read(source), 8u) << "the polling reading answers with the next millisecond";
    EXPECT_EQ(source.m_sleeps, 1);
}

TEST(PollingClock, CountWrapsAt32Bits)
{
    FakeSource source((uint64_t{1} << 32) * kMs - kMs + 500000);
    PollingAwareClock clock;
    EXPECT_EQ(clock.Read(source), 0xFFFFFFFFu);
    const Wait wait = BusyWait17(clock, source);
    EXPECT_EQ(wait.readings.back(), 16u);
}

// A frame of the program's main loop: the pass begins, the frame's first reading, its work, then
// the busy wait until `waitMs` have passed since that first reading.
struct Frame
{
    DWORD first = 0;
    DWORD last = 0;
    uint64_t endNs = 0; // the source's time when the wait ended
    int sleeps = 0;
};
Frame RunFrame(PollingAwareClock& clock, FakeSource& source, uint64_t workNs, DWORD waitMs = 17)
{
    Frame frame;
    const int sleepsBefore = source.m_sleeps;
    clock.PassStarted();
    frame.first = clock.Read(source);
    source.Work(workNs);
    do
    {
        frame.last = clock.Read(source);
    } while (static_cast<DWORD>(frame.last - frame.first) < waitMs);
    frame.endNs = source.m_now;
    frame.sleeps = source.m_sleeps - sleepsBefore;
    return frame;
}

// The latest a wait may end: a clock that sleeps to each next millisecond wakes, late by the
// source's delay, on the boundary of the first due reading.
uint64_t LatestEnd(const Frame& frame, const FakeSource& source, DWORD waitMs = 17)
{
    return (static_cast<uint64_t>(frame.first) + waitMs) * kMs + source.m_wakeDelay + 2 * source.m_readingCost;
}

TEST(FramePace, AtRestEachWaitSleepsOnceStraightToItsEndAndEndsNoLaterThanBefore)
{
    FakeSource source(3000 * kMs + 400000);
    PollingAwareClock clock;
    constexpr int kFrames = 100;
    int checks = 0;
    for (int i = 0; i < kFrames; ++i)
    {
        const Frame frame = RunFrame(clock, source, 2 * kMs + 300000);
        EXPECT_EQ(frame.last - frame.first, 17u) << "frame " << i;
        EXPECT_LE(frame.endNs, LatestEnd(frame, source)) << "frame " << i << " ended late";
        if (i >= 2)
        {
            EXPECT_LE(frame.sleeps, 2) << "frame " << i;
            EXPECT_GE(frame.sleeps, 1) << "frame " << i;
            checks += frame.sleeps == 2 ? 1 : 0;
        }
    }
    EXPECT_EQ(clock.LearnedWait(), 17u);
    // One frame in every so many checks the learned end a millisecond early; the others wake once.
    const int most = kFrames / static_cast<int>(PollingAwareClock::kPassesBetweenChecks) + 1;
    EXPECT_GE(checks, most - 1);
    EXPECT_LE(checks, most);
}

// The wait's length as the reader sees it changes: a longer one costs nothing, a shorter one is
// found at the next check and costs at most the difference in the frames before it.
TEST(FramePace, AWaitThatChangesIsLearnedAgain)
{
    struct Case
    {
        const char* name;
        DWORD waitMs;
    };
    const Case cases[] = {{"longer", 25}, {"shorter", 12}, {"a millisecond shorter", 16}};
    for (const Case& c : cases)
    {
        FakeSource source(9000 * kMs + 100000);
        PollingAwareClock clock;
        for (int i = 0; i < 12; ++i)
        {
            RunFrame(clock, source, 1 * kMs);
        }
        int late = 0;
        const int frames = 2 * static_cast<int>(PollingAwareClock::kPassesBetweenChecks) + 4;
        for (int i = 0; i < frames; ++i)
        {
            const Frame frame = RunFrame(clock, source, 1 * kMs, c.waitMs);
            if (frame.endNs > LatestEnd(frame, source, c.waitMs))
            {
                ++late;
                EXPECT_LE(frame.last - frame.first, 17u) << c.name;
            }
            if (i >= static_cast<int>(PollingAwareClock::kPassesBetweenChecks) + 2)
            {
                EXPECT_EQ(frame.last - frame.first, c.waitMs) << c.name << ", frame " << i;
                EXPECT_LE(frame.endNs, LatestEnd(frame, source, c.waitMs)) << c.name << ", frame " << i;
            }
        }
        EXPECT_EQ(clock.LearnedWait(), c.waitMs) << c.name;
        EXPECT_LE(late, c.waitMs < 17 ? static_cast<int>(PollingAwareClock::kPassesBetweenChecks) + 1 : 0) << c.name;
    }
}

// A frame whose work outlasts its wait does not poll; one whose sleep the system ended late (a
// long task in the page, a hidden tab, a loaded machine) ends late. Neither changes the next
// frames' waits: the frame after is on time and wakes once or twice.
TEST(FramePace, LateFramesAndStallsTeachNothing)
{
    struct Case
    {
        const char* name;
        uint64_t workNs;
        uint64_t stallNs; // how late the stalled frames' sleeps end
        int frames;
    };
    const Case cases[] = {{"work longer than the wait", 30 * kMs, 0, 1},
                          {"work longer than the wait, many frames", 40 * kMs, 0, 20},
                          {"a long task of 500 ms", 1 * kMs, 500 * kMs, 1},
                          {"a hidden tab's timers, once a second", 1 * kMs, 1000 * kMs, 15},
                          {"a loaded machine, 2 ms late", 1 * kMs, 2 * kMs, 30}};
    for (const Case& c : cases)
    {
        FakeSource source(100 * kMs + 700000);
        PollingAwareClock clock;
        for (int i = 0; i < 12; ++i)
        {
            RunFrame(clock, source, 3 * kMs);
        }
        const uint64_t usualDelay = source.m_wakeDelay;
        source.m_wakeDelay = usualDelay + c.stallNs;
        for (int i = 0; i < c.frames; ++i)
        {
            RunFrame(clock, source, c.workNs);
        }
        source.m_wakeDelay = usualDelay;
        EXPECT_EQ(clock.LearnedWait(), 17u) << c.name;
        for (int i = 0; i < 3; ++i)
        {
            const Frame frame = RunFrame(clock, source, 3 * kMs);
            EXPECT_EQ(frame.last - frame.first, 17u) << c.name << ", frame " << i << " after";
            EXPECT_LE(frame.endNs, LatestEnd(frame, source)) << c.name << ", frame " << i << " after";
            EXPECT_LE(frame.sleeps, 2) << c.name << ", frame " << i << " after";
        }
    }
}

// Without passes (a reader outside a main loop) the clock learns nothing and sleeps a
// millisecond at a time, as a plain polling guard.
TEST(FramePace, WithoutPassesEveryPollSleepsToTheNextMillisecond)
{
    FakeSource source(42 * kMs);
    PollingAwareClock clock;
    for (int i = 0; i < 3; ++i)
    {
        const Wait wait = BusyWait17(clock, source);
        EXPECT_EQ(wait.readings.back() - wait.readings.front(), 17u);
    }
    EXPECT_EQ(clock.LearnedWait(), 0u);
    EXPECT_GE(source.m_sleeps, 3 * 16);
}

// The real clock behind timeGetTime: a 17 ms busy wait on it lasts at least 17 ms and sees a
// monotonic count.
TEST(SystemClock, BusyWaitOnTimeGetTimeLastsItsTime)
{
    const auto began = std::chrono::steady_clock::now();
    const DWORD start = timeGetTime();
    DWORD previous = start;
    DWORD now;
    do
    {
        now = timeGetTime();
        EXPECT_LE(static_cast<DWORD>(now - previous), 17u);
        previous = now;
    } while (static_cast<DWORD>(now - start) < 17);
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(16));
}
} // namespace
