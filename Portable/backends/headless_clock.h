// The headless backend's virtual millisecond clock (QUORVANE_CLOCK=virtual): every reading
// advances it by 1 ms and Sleep advances it by the time asked, so waits cost no real time and a
// run does the same every time. The frame pace (17 readings) and the lost-device Sleep pass at
// once; a solve timed between two readings reports 1 ms.
#pragma once

#include "portable/win32_time.h"

namespace portable::headless
{
class VirtualClock final : public IClock
{
public:
    DWORD Milliseconds() override { return m_now++; } // wraps like the real one
    void Sleep(DWORD milliseconds) override { m_now += milliseconds; }

private:
    DWORD m_now = 0;
};
} // namespace portable::headless
