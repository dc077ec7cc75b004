// Writing a whole buffer (portable/write_all.h).
#include "portable/write_all.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace portable
{
// Loops because write may accept only part of the buffer. A size of 0 succeeds without calling
// write, and *written gets the bytes that went out even on failure.
bool WriteAll(int fd, const void* data, size_t size, std::string* why, size_t* written)
{
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    bool whole = true;
    while (done < size)
    {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        // Zero ends the loop as well, since retrying it might never make progress; errno describes
        // the failure only when n is negative.
        if (n <= 0)
        {
            if (why != nullptr)
            {
                *why = n < 0 ? std::strerror(errno) : "nothing could be written";
            }
            whole = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (written != nullptr)
    {
        *written = done;
    }
    return whole;
}
} // namespace portable
