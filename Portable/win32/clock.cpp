// timeGetTime and Sleep over a replaceable clock; the default reads the monotonic system clock.
#include "portable/win32_time.h"

#include <chrono>
#include <thread>

namespace
{
class SystemClock final : public portable::IClock
{
public:
    DWORD Milliseconds() override
    {
        using namespace std::chrono;
        const auto now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        return static_cast<DWORD>(static_cast<uint64_t>(now)); // keeps the low 32 bits: wraps like the real one
    }
    void Sleep(DWORD milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
};

SystemClock g_systemClock;
portable::IClock* g_clock = &g_systemClock;
} // namespace

namespace portable
{
void SetClock(IClock* clock)
{
    g_clock = clock != nullptr ? clock : &g_systemClock;
}
} // namespace portable

DWORD WINAPI timeGetTime()
{
    return g_clock->Milliseconds();
}

void WINAPI Sleep(DWORD dwMilliseconds)
{
    g_clock->Sleep(dwMilliseconds);
}
