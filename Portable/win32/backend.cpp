// The installed backend, and the null backend used when none is: no input, no console to show.
#include "window_state.h"

#include <fcntl.h>
#include <unistd.h>

namespace portable
{
namespace
{
class NullBackend final : public IBackend
{
public:
    bool PumpEvents(bool) override { return false; }
    int OpenConsole() override { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); }
};

NullBackend g_nullBackend;
IBackend* g_backend = &g_nullBackend;
} // namespace

void SetBackend(IBackend* backend)
{
    g_backend = backend != nullptr ? backend : &g_nullBackend;
}

IBackend* GetBackend()
{
    return g_backend;
}

namespace win32
{
IBackend& Backend()
{
    return *g_backend;
}
} // namespace win32
} // namespace portable
