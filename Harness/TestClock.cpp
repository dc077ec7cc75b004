// The virtual clock of the tests and benchmarks (TestClock.h).
#include "TestClock.h"

namespace harness
{
DWORD TestClock::Milliseconds()
{
    ++readings;
    if (m_jumpReading != 0 && readings == m_jumpReading)
    {
        m_jumpReading = 0;
        now += m_jumpAdvance;
    }
    else
    {
        now += step;
    }
    return now;
}

void TestClock::Sleep(DWORD milliseconds)
{
    sleeps.push_back(milliseconds);
    now += milliseconds;
}

void TestClock::JumpOnReading(int reading, DWORD advance)
{
    m_jumpReading = reading;
    m_jumpAdvance = advance;
}
} // namespace harness
