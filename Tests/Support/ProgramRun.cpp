#include "ProgramRun.h"

#include "TextFile.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace test_support
{
namespace
{
bool MakeFolders(const std::string& path)
{
    std::string partial;
    std::stringstream parts(path);
    std::string part;
    if (!path.empty() && path[0] == '/')
    {
        partial = "/";
    }
    while (std::getline(parts, part, '/'))
    {
        if (part.empty())
        {
            continue;
        }
        partial += part + "/";
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
        {
            return false;
        }
    }
    return true;
}

std::string OutputRoot()
{
#ifdef QUORVANE_TEST_OUTPUT_DIR
    return std::string(QUORVANE_TEST_OUTPUT_DIR) + "/app";
#else
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr ? tmp : "/tmp") + "/quorvane-app";
#endif
}
} // namespace

std::string ProgramPath()
{
    return QUORVANE_EXECUTABLE;
}

std::vector<std::string> ProgramCommand()
{
    const char* command = std::getenv("QUORVANE_TEST_PROGRAM");
    if (command == nullptr || *command == '\0')
    {
        return {ProgramPath()};
    }
    std::vector<std::string> words;
    std::istringstream in(command);
    std::string word;
    while (in >> word)
    {
        words.push_back(word);
    }
    if (words.empty())
    {
        words.push_back(ProgramPath());
    }
    return words;
}

std::string ProgramRunResult::ReadFile(const std::string& name) const
{
    return ReadTextFile(folder + "/" + name);
}

bool ProgramRunResult::HasFile(const std::string& name) const
{
    struct stat info;
    return ::stat((folder + "/" + name).c_str(), &info) == 0;
}

std::string ProgramRunResult::Describe() const
{
    std::ostringstream text;
    text << "folder " << folder << "; ";
    if (!started)
    {
        text << "not started";
    }
    else if (timedOut)
    {
        text << "timed out";
    }
    else if (killed)
    {
        text << "killed";
    }
    else if (exited)
    {
        text << "exit code " << exitCode;
    }
    else
    {
        text << "signal " << signal;
    }
    text << "\n--- stderr ---\n" << stderrText << "\n--- debug.txt ---\n" << debug;
    return text.str();
}

ProgramRunResult RunProgram(const std::string& prefix, const ProgramRunOptions& options)
{
    ProgramRunResult result;
    const std::string root = OutputRoot();
    if (!MakeFolders(root))
    {
        return result;
    }
    std::string pattern = root + "/" + prefix + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
    {
        return result;
    }
    result.folder = buffer.data();
    const std::string scriptPath = result.folder + "/script.txt";
    {
        std::ofstream script(scriptPath, std::ios::binary);
        script << options.script;
    }

    // The environment: ours, with the run's settings and the extras on top.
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
    values["QUORVANE_PLATFORM"] = "headless";
    values["QUORVANE_SCRIPT"] = scriptPath;
    values["QUORVANE_OUT"] = result.folder;
    if (options.virtualClock)
    {
        values["QUORVANE_CLOCK"] = "virtual";
    }
    else
    {
        values.erase("QUORVANE_CLOCK");
    }
    for (const auto& extra : options.env)
    {
        values[extra.first] = extra.second;
    }
    std::vector<std::string> envText;
    for (const auto& value : values)
    {
        envText.push_back(value.first + "=" + value.second);
    }
    std::vector<char*> envp;
    for (std::string& text : envText)
    {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);

    const std::vector<std::string> command = ProgramCommand();
    std::vector<char*> argv;
    for (const std::string& word : command)
    {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    const std::string stdoutPath = result.folder + "/stdout.txt";
    const std::string stderrPath = result.folder + "/stderr.txt";
    const pid_t child = ::fork();
    if (child < 0)
    {
        return result;
    }
    if (child == 0)
    {
        const int out = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0 || ::chdir(result.folder.c_str()) != 0)
        {
            ::_exit(126);
        }
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    result.started = true;

    // Bounded wait: poll for the end, kill the program when the time is up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
    int status = 0;
    for (;;)
    {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
        {
            break;
        }
        if (done < 0 && errno != EINTR)
        {
            break;
        }
        if (options.killWhen && options.killWhen(result.folder))
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            result.killed = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!result.timedOut && !result.killed && WIFEXITED(status))
    {
        result.exited = true;
        result.exitCode = static_cast<signed char>(WEXITSTATUS(status));
    }
    else if (!result.timedOut && !result.killed && WIFSIGNALED(status))
    {
        result.signal = WTERMSIG(status);
    }
    result.console = result.ReadFile("console.txt");
    result.debug = result.ReadFile("debug.txt");
    result.stdoutText = ReadTextFile(stdoutPath);
    result.stderrText = ReadTextFile(stderrPath);
    return result;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}
} // namespace test_support
