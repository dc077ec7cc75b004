// Running the real program headless in a folder of its own (ProgramRun.h): the folder, the
// script, the program's settings, the bounded wait and what it left, each a step of its own.
#include "ProgramRun.h"

#include "ChildProcess.h"
#include "TextFile.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <system_error>

namespace test_support
{
namespace
{
// A fresh folder for one run, below the tests' output folder; empty when it cannot be made.
std::string MakeRunFolder(const std::string& prefix)
{
    const std::string root = std::string(QUORVANE_TEST_OUTPUT_DIR) + "/app";
    std::error_code error;
    std::filesystem::create_directories(root, error);
    if (error)
    {
        return {};
    }
    std::string pattern = root + "/" + prefix + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return ::mkdtemp(buffer.data()) != nullptr ? std::string(buffer.data()) : std::string();
}

// The headless program's launch in the run's folder: its settings on top of this environment,
// then the options' extras on top of those.
harness::LaunchOptions HeadlessLaunch(const std::string& folder, const ProgramRunOptions& options)
{
    harness::LaunchOptions launch;
    launch.command = ProgramCommand();
    launch.folder = folder;
    launch.outputPath = folder + "/stdout.txt";
    launch.errorPath = folder + "/stderr.txt";
    launch.settings = {
        {"QUORVANE_PLATFORM", "headless"}, {"QUORVANE_SCRIPT", folder + "/script.txt"}, {"QUORVANE_OUT", folder}};
    if (options.virtualClock)
    {
        launch.settings.emplace_back("QUORVANE_CLOCK", "virtual");
    }
    else
    {
        launch.removed.push_back("QUORVANE_CLOCK");
    }
    launch.settings.insert(launch.settings.end(), options.env.begin(), options.env.end());
    return launch;
}

// Waits for the program within the time limit, killing it when the limit or killWhen says so,
// and notes how it ended.
void AwaitEnd(harness::ChildProcess& program, const ProgramRunOptions& options, ProgramRunResult& result)
{
    const auto deadline = harness::ChildProcess::Clock::now() + std::chrono::milliseconds(options.timeoutMs);
    const auto outcome = program.WaitUntil(deadline, [&options, &result]
                                           { return options.killWhen && options.killWhen(result.folder); });
    if (outcome != harness::WaitOutcome::Ended)
    {
        program.Kill();
        result.killed = outcome == harness::WaitOutcome::GaveUp;
        result.timedOut = outcome == harness::WaitOutcome::TimedOut;
        return;
    }
    result.exited = program.Exited();
    result.exitCode = result.exited ? static_cast<signed char>(program.ExitCode()) : 0;
    result.signal = program.Signal();
}

// What the run left in its folder.
void ReadOutputs(ProgramRunResult& result)
{
    result.console = result.ReadFile("console.txt");
    result.debug = result.ReadFile("debug.txt");
    result.stdoutText = result.ReadFile("stdout.txt");
    result.stderrText = result.ReadFile("stderr.txt");
}
} // namespace

std::string ProgramPath()
{
    return QUORVANE_EXECUTABLE;
}

std::vector<std::string> ProgramCommand()
{
    const char* command = std::getenv("QUORVANE_TEST_PROGRAM");
    if (command == nullptr)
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
    result.folder = MakeRunFolder(prefix);
    if (result.folder.empty())
    {
        return result;
    }
    {
        std::ofstream script(result.folder + "/script.txt", std::ios::binary);
        script << options.script;
    }
    harness::ChildProcess program(HeadlessLaunch(result.folder, options));
    result.started = program.Started();
    if (!result.started)
    {
        return result;
    }
    AwaitEnd(program, options, result);
    ReadOutputs(result);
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
