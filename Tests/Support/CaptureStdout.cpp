// Standard output captured through a temporary file put in place of descriptor 1 (CaptureStdout.h).
#include "CaptureStdout.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace test_support
{
CaptureStdout::CaptureStdout()
{
    std::fflush(stdout);
    char path[] = "/tmp/quorvane-stdout-XXXXXX";
    m_captureFd = mkstemp(path);
    if (m_captureFd < 0)
    {
        throw std::runtime_error("cannot create a capture file");
    }
    unlink(path);
    m_savedFd = dup(STDOUT_FILENO);
    dup2(m_captureFd, STDOUT_FILENO);
    m_active = true;
}

CaptureStdout::~CaptureStdout()
{
    Take();
    if (m_captureFd >= 0)
    {
        close(m_captureFd);
    }
}

std::string CaptureStdout::Take()
{
    if (!m_active)
    {
        return {};
    }
    std::fflush(stdout);
    dup2(m_savedFd, STDOUT_FILENO);
    close(m_savedFd);
    m_active = false;

    std::string text;
    lseek(m_captureFd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t count;
    while ((count = read(m_captureFd, buffer, sizeof(buffer))) > 0)
    {
        text.append(buffer, static_cast<size_t>(count));
    }
    return text;
}
} // namespace test_support
