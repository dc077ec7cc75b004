// Starting, watching and ending a child process (ChildProcess.h): fork and execve with everything
// the child needs (arguments, environment, paths) prepared before the fork, so that the child
// itself only opens, duplicates and executes.
#include "ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace harness
{
namespace
{
// The program's path: as given when it holds a '/', else the first executable of that name on
// PATH; empty when there is none.
std::string FindProgram(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
    {
        return name;
    }
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
    {
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        struct stat info;
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
        {
            return candidate;
        }
    }
    return {};
}

// This process's environment with the options' changes, as NAME=value texts in name order.
std::vector<std::string> ChildEnvironment(const LaunchOptions& options)
{
    std::map<std::string, std::string> values;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos)
        {
            values[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    for (const std::string& name : options.removed)
    {
        values.erase(name);
    }
    for (const auto& setting : options.settings)
    {
        values[setting.first] = setting.second;
    }
    std::vector<std::string> texts;
    for (const auto& value : values)
    {
        texts.push_back(value.first + "=" + value.second);
    }
    return texts;
}

std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
    {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Closes every descriptor from first to last (both included). In the child between fork and
// execve: system calls only, no allocation.
void CloseDescriptors(int first, int last)
{
    if (first > last)
    {
        return;
    }
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, static_cast<unsigned>(first), static_cast<unsigned>(last), 0u) == 0)
    {
        return;
    }
#endif
    // A kernel without close_range: one by one, up to the descriptor limit.
    const long limit = ::sysconf(_SC_OPEN_MAX);
    const int end = limit > 0 && limit - 1 < last ? static_cast<int>(limit - 1) : last;
    for (int descriptor = first; descriptor <= end; ++descriptor)
    {
        ::close(descriptor);
    }
}

// Leaves the child with its standard three and the descriptors passed on (sorted, above 2): the
// parent's other descriptors (pipes, files, sockets opened without close-on-exec) would keep
// their other ends open for as long as the child runs.
void CloseAllBut(const std::vector<int>& passedOn)
{
    int next = STDERR_FILENO + 1;
    for (const int kept : passedOn)
    {
        CloseDescriptors(next, kept - 1);
        next = kept + 1;
    }
    CloseDescriptors(next, INT_MAX);
}

double Seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}
} // namespace

ChildProcess::ChildProcess(const LaunchOptions& options)
{
    if (options.command.empty())
    {
        return;
    }
    const std::string program = FindProgram(options.command[0]);
    if (program.empty())
    {
        return;
    }
    std::vector<std::string> arguments = options.command;
    std::vector<std::string> environment = ChildEnvironment(options);
    const std::vector<char*> argv = Pointers(arguments);
    const std::vector<char*> envp = Pointers(environment);
    const std::string output = options.outputPath.empty() ? "/dev/null" : options.outputPath;
    const std::string error = options.errorPath.empty() ? "/dev/null" : options.errorPath;
    std::vector<int> passedOn;
    for (const int descriptor : options.passedOn)
    {
        if (descriptor > STDERR_FILENO)
        {
            passedOn.push_back(descriptor);
        }
    }
    std::sort(passedOn.begin(), passedOn.end());
    passedOn.erase(std::unique(passedOn.begin(), passedOn.end()), passedOn.end());

    const pid_t child = ::fork();
    if (child < 0)
    {
        return;
    }
    if (child == 0)
    {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || (!options.folder.empty() && ::chdir(options.folder.c_str()) != 0))
        {
            ::_exit(126);
        }
        // The descriptors just opened are never one passed on (that one was open already), so
        // the closing takes them too once they are duplicated.
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        CloseAllBut(passedOn);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    m_pid = child;
}

ChildProcess::ChildProcess(const std::vector<std::string>& command, const Settings& settings)
{
    LaunchOptions options;
    options.command = command;
    options.settings = settings;
    *this = ChildProcess(options);
}

ChildProcess::~ChildProcess()
{
    Stop();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
{
    *this = std::move(other);
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other)
    {
        Stop();
        m_pid = other.m_pid;
        m_ended = other.m_ended;
        m_statusKnown = other.m_statusKnown;
        m_status = other.m_status;
        m_finalSeconds = other.m_finalSeconds;
        other.m_pid = -1;
        other.m_ended = false;
    }
    return *this;
}

void ChildProcess::Reaped(int status, double processorSeconds)
{
    m_ended = true;
    m_statusKnown = true;
    m_status = status;
    m_finalSeconds = processorSeconds;
}

bool ChildProcess::Running()
{
    if (!Started() || m_ended)
    {
        return false;
    }
    int status = 0;
    rusage usage = {};
    const pid_t done = ::wait4(m_pid, &status, WNOHANG, &usage);
    if (done == m_pid)
    {
        Reaped(status, Seconds(usage.ru_utime) + Seconds(usage.ru_stime));
        return false;
    }
    if (done < 0 && errno != EINTR)
    {
        // Not ours to wait for any more (reaped elsewhere): ended, but neither exited nor signalled
        // as far as we can tell, so that it never reads as a success.
        Reaped(0, -1.0);
        m_statusKnown = false;
        return false;
    }
    return true;
}

WaitOutcome ChildProcess::WaitUntil(Clock::time_point deadline, const std::function<bool()>& giveUp,
                                    std::chrono::milliseconds poll)
{
    for (;;)
    {
        if (!Running())
        {
            return WaitOutcome::Ended;
        }
        if (giveUp && giveUp())
        {
            return WaitOutcome::GaveUp;
        }
        if (Clock::now() >= deadline)
        {
            return WaitOutcome::TimedOut;
        }
        std::this_thread::sleep_for(poll);
    }
}

void ChildProcess::Kill()
{
    if (!Running())
    {
        return;
    }
    ::kill(m_pid, SIGKILL);
    int status = 0;
    rusage usage = {};
    pid_t done;
    do
    {
        done = ::wait4(m_pid, &status, 0, &usage);
    } while (done < 0 && errno == EINTR);
    Reaped(status, done == m_pid ? Seconds(usage.ru_utime) + Seconds(usage.ru_stime) : -1.0);
    m_statusKnown = done == m_pid;
}

void ChildProcess::Stop(std::chrono::milliseconds grace)
{
    if (!Running())
    {
        return;
    }
    ::kill(m_pid, SIGTERM);
    if (WaitUntil(Clock::now() + grace, {}, std::chrono::milliseconds(20)) != WaitOutcome::Ended)
    {
        Kill();
    }
}

bool ChildProcess::Exited() const
{
    return m_ended && m_statusKnown && WIFEXITED(m_status);
}

int ChildProcess::ExitCode() const
{
    return Exited() ? WEXITSTATUS(m_status) : -1;
}

int ChildProcess::Signal() const
{
    return m_ended && m_statusKnown && WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0;
}

double ChildProcess::ProcessorSeconds() const
{
    if (!Started())
    {
        return -1.0;
    }
    return m_ended ? m_finalSeconds : harness::ProcessorSeconds(m_pid);
}

double ProcessorSeconds(pid_t process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')'); // the command name may hold spaces and brackets
    if (close == std::string::npos || close + 2 > text.size())
    {
        return -1.0;
    }
    // After the name: field 3 (state) onwards; user time is field 14, system time field 15.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index)
    {
        if (index == 14)
        {
            user = std::strtoull(field.c_str(), nullptr, 10);
        }
        else if (index == 15)
        {
            system = std::strtoull(field.c_str(), nullptr, 10);
            return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
        }
    }
    return -1.0;
}
} // namespace harness
