// One program started as a child process, for the tests and benchmarks that run the real program
// (or an X server, or a window manager) and watch it from outside. The child gets this process's
// environment with the given settings added, replaced or removed, its standard input from
// /dev/null and its output in the named files (or /dev/null), and no other open descriptor of
// this process but the ones named to be passed on. A ChildProcess owns its child: it
// is reaped exactly once, and one still running when the object goes is stopped (SIGTERM, then
// SIGKILL after a grace time). Move-only.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace harness
{
using Settings = std::vector<std::pair<std::string, std::string>>; // environment names and values

struct LaunchOptions
{
    std::vector<std::string> command; // the program first; a name without '/' is found on PATH
    Settings settings;                // environment values added or replaced
    std::vector<std::string> removed; // environment names left out
    std::string folder;               // its working folder; empty: ours
    std::string outputPath;           // its standard output; empty: /dev/null
    std::string errorPath;            // its standard error; empty: /dev/null
    std::vector<int> passedOn;        // descriptors above 2 the child keeps, under the same numbers
};

// How a wait for the child's end came out.
enum class WaitOutcome
{
    Ended,    // the child ended by itself (Exited() or Signal() tell how)
    GaveUp,   // the caller's giveUp said so; the child still runs
    TimedOut, // the deadline came; the child still runs
};

class ChildProcess
{
public:
    using Clock = std::chrono::steady_clock;

    ChildProcess() = default;
    // Starts the child. Started() is false when the program is not found or cannot be forked;
    // a child that cannot set up its output or folder ends at once with exit code 126, one whose
    // program cannot be executed with 127.
    explicit ChildProcess(const LaunchOptions& options);
    // The common case: a command with some settings, its output to /dev/null.
    explicit ChildProcess(const std::vector<std::string>& command, const Settings& settings = {});
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Id() const { return m_pid; }

    // True while the child runs; reaps it (without waiting) once it has ended.
    bool Running();

    // Waits for the end until the deadline, asking giveUp (when given) between checks, every
    // `poll`. Without a deadline, it waits as long as it takes.
    WaitOutcome WaitUntil(Clock::time_point deadline, const std::function<bool()>& giveUp = {},
                          std::chrono::milliseconds poll = std::chrono::milliseconds(5));
    WaitOutcome Wait() { return WaitUntil(Clock::time_point::max()); }

    // Ends the child now (SIGKILL) and reaps it. Nothing when it has already ended.
    void Kill();
    // Asks the child to end (SIGTERM), waits at most `grace` for it, then kills it.
    void Stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

    // After the end: whether it exited (rather than being ended by a signal), with which code
    // (0 to 255, -1 when it did not exit), or which signal ended it (0 when none). A child that
    // someone else reaped has ended, but neither exited nor was signalled as far as it can tell.
    bool Ended() const { return m_ended; }
    bool Exited() const;
    int ExitCode() const;
    int Signal() const;
    // True when it exited with code 0.
    bool Succeeded() const { return Exited() && ExitCode() == 0; }

    // The child's user and system processor time so far, in seconds: from /proc while it runs,
    // from its final account once reaped; -1 when it cannot be told.
    double ProcessorSeconds() const;

private:
    void Reaped(int status, double processorSeconds);

    pid_t m_pid = -1;
    bool m_ended = false;
    bool m_statusKnown = false; // false when the child was reaped by someone else
    int m_status = 0;
    double m_finalSeconds = -1.0;
};

// User and system processor time of any process so far, in seconds, from /proc/PID/stat (its
// children not included); -1 when it cannot be read.
double ProcessorSeconds(pid_t process);
} // namespace harness
