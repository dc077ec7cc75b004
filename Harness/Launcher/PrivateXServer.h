// A private X server (Xvfb, 1280 by 1024 at 24 bits, no TCP, no reset when the last client
// leaves) on a display number it picks itself, for the benchmarks that run the desktop program
// without the user's display. Owns the server and stops it when it goes.
#pragma once

#include "ChildProcess.h"

#include <chrono>
#include <string>

namespace harness
{
class PrivateXServer
{
public:
    // How long the server may take to name its display.
    static constexpr std::chrono::seconds kStartDeadline{30};

    // Starts the server and waits until it names its display, at most kStartDeadline. Started()
    // is false when Xvfb is not installed or did not come up in time (it is then stopped).
    PrivateXServer();

    bool Started() const { return !m_display.empty(); }
    // The display's name, such as ":3"; empty when the server did not start.
    const std::string& Display() const { return m_display; }
    pid_t Process() const { return m_server.Id(); }

private:
    ChildProcess m_server;
    std::string m_display;
};
} // namespace harness
