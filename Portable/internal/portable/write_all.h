// Writing a whole buffer to a file descriptor, as every writer of the platform's own files does
// (the session recording, the debugger output file).
#pragma once

#include <cstddef>
#include <string>

namespace portable
{
// Writes size bytes with write(2), going on after a partial write or an interrupted call. False
// when the descriptor takes no more (a full disk, a closed pipe), with the reason in *why when
// given; *written (when given) then says how many bytes did reach the file.
bool WriteAll(int fd, const void* data, size_t size, std::string* why = nullptr, size_t* written = nullptr);
inline bool WriteAll(int fd, const std::string& text, std::string* why = nullptr, size_t* written = nullptr)
{
    return WriteAll(fd, text.data(), text.size(), why, written);
}
} // namespace portable
