// Starting Xvfb on a display of its own choosing (PrivateXServer.h): Xvfb writes the number it
// took, then a line break, to the descriptor given with -displayfd once it accepts connections.
#include "PrivateXServer.h"

#include <cstring>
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
    // The child inherits both ends; only the write end is named to it.
    m_server = ChildProcess({"Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                             "tcp", "-noreset"});
    ::close(ends[1]);
    char number[32] = {};
    size_t got = 0;
    // Read until the line break; the end of the pipe (Xvfb gone, or never started) stops it too.
    while (m_server.Started() && got + 1 < sizeof number)
    {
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
}
} // namespace harness
