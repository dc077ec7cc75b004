// The stopwatch: nothing before it is started, the span since the start, across a wrap of the
// clock. (Its stop state is never entered: nothing in the program stops a timer.)
#include "cTimer.h"

#include "Installed.h"
#include "TestClock.h"

#include <gtest/gtest.h>

namespace
{
class Stopwatch : public ::testing::Test
{
protected:
    harness::TestClock clock; // stands still until the test moves it
    harness::InstalledClock installed{&clock};
};

TEST_F(Stopwatch, NotStartedReportsZero)
{
    const cTimer timer;
    clock.now = 5000;
    EXPECT_EQ(timer.Elapsed(), 0u);
}

TEST_F(Stopwatch, ElapsedCountsFromStart)
{
    cTimer timer;
    clock.now = 1000;
    timer.Start();
    EXPECT_EQ(timer.Elapsed(), 0u);
    clock.now = 1017;
    EXPECT_EQ(timer.Elapsed(), 17u);
    clock.now = 2000;
    timer.Start();
    clock.now = 2003;
    EXPECT_EQ(timer.Elapsed(), 3u) << "a new start counts from the new reading";
}

TEST_F(Stopwatch, WrapOfTheClockBetweenTheReadings)
{
    cTimer timer;
    clock.now = 0xFFFFFFF0u;
    timer.Start();
    clock.now = 0x10u;
    EXPECT_EQ(timer.Elapsed(), 32u);
}
} // namespace
