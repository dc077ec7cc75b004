// The millisecond clock under a tight polling loop: it sleeps to the next millisecond instead of
// answering the same value thousands of times, yet every reader sees the values that spinning
// would give, a stopwatch read a few times within one millisecond is never delayed, and the count
// wraps at 32 bits.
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
