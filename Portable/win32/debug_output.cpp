// OutputDebugStringA: the debugger output stream is standard error (unbuffered) unless a sink
// has been installed.
#include "portable/win32_debug.h"

#include <cstdio>
#include <utility>

namespace
{
portable::DebugOutputSink& Sink()
{
    static portable::DebugOutputSink sink;
    return sink;
}
} // namespace

namespace portable
{
void SetDebugOutputSink(DebugOutputSink sink)
{
    Sink() = std::move(sink);
}
} // namespace portable

void WINAPI OutputDebugStringA(LPCSTR lpOutputString)
{
    if (lpOutputString == nullptr)
    {
        return;
    }
    if (Sink())
    {
        Sink()(lpOutputString);
        return;
    }
    std::fputs(lpOutputString, stderr);
    std::fflush(stderr);
}
