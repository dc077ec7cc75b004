// Starting Xvfb on a display of its own choosing (PrivateXServer.h): Xvfb writes the number it
// took, then a line break, to the descriptor given with -displayfd once it accepts connections.
#include "PrivateXServer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace harness
{
PrivateXServer::PrivateXServer()
{
    int ends[2];
    if (::pipe(ends) != 0)
    {
        return;
    }
    // Only the write end reaches the child.
    LaunchOptions options;
    options.command = {"Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                       "tcp",  "-noreset"};
    options.passedOn = {ends[1]};
    m_server = ChildProcess(options);
    ::close(ends[1]);
    char number[32] = {};
    size_t got = 0;
    // Read until the line break; the end of the pipe (Xvfb gone, or never started) stops it too,
    // and so does the deadline (a server that hangs before it names its display).
    const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
    while (m_server.Started() && got + 1 < sizeof number)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
        {
            break;
        }
        pollfd readable = {ends[0], POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
        {
            continue;
        }
        if (ready <= 0)
        {
            break;
        }
        const ssize_t count = ::read(ends[0], number + got, sizeof number - 1 - got);
        if (count <= 0)
        {
            break;
        }
        got += static_cast<size_t>(count);
        if (std::memchr(number, '\n', got) != nullptr)
        {
            break;
        }
    }
    ::close(ends[0]);
    const size_t digits = std::strcspn(number, "\n");
    if (got > 0 && digits > 0 && std::memchr(number, '\n', got) != nullptr)
    {
        m_display = ":" + std::string(number, digits);
    }
    else
    {
        m_server.Stop(); // a server that named no display is of no use and must not linger
    }
}
} // namespace harness
