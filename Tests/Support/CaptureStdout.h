// Capturing the process's standard output, for the tests of what the program prints (the solve
// trace, the algorithm time, the New Chain line) and of the debug console that takes it over.
#pragma once

#include <string>

namespace test_support
{
// Captures everything written to the process's standard output (file descriptor 1, so printf
// through any stream bound to it) between construction and Take().
class CaptureStdout
{
public:
    CaptureStdout();
    ~CaptureStdout();
    CaptureStdout(const CaptureStdout&) = delete;
    CaptureStdout& operator=(const CaptureStdout&) = delete;

    // Stops capturing and returns what was written. Later calls return an empty string.
    std::string Take();

private:
    int m_savedFd = -1;
    int m_captureFd = -1;
    bool m_active = false;
};
} // namespace test_support
