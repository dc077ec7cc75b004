// Running the real program, as a user would run it headless, from the tests: its script, its
// settings and its folder in, its exit status and the files it wrote out.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test_support
{
// One run of the real program on the headless backend, in a fresh folder of its own.
struct ProgramRunOptions
{
    std::string script;                                   // written to script.txt: QUORVANE_SCRIPT
    std::vector<std::pair<std::string, std::string>> env; // extra or replaced environment values
    int timeoutMs = 60000;                                // the program is killed after this long
    bool virtualClock = true;                             // QUORVANE_CLOCK=virtual
    // Asked while the program runs, with the run's folder: true kills it (SIGKILL) there and then.
    std::function<bool(const std::string& folder)> killWhen;
};

struct ProgramRunResult
{
    bool started = false;   // the program could be spawned at all
    bool timedOut = false;  // killed after the time limit
    bool killed = false;    // killed because killWhen said so
    bool exited = false;    // ended by exit (rather than by a signal)
    int exitCode = 0;       // the low byte of the exit status, sign-extended (-1 reads as -1)
    int signal = 0;         // the signal that ended it, when not exited
    std::string folder;     // the run's folder, QUORVANE_OUT; kept for inspection
    std::string console;    // console.txt, empty when absent
    std::string debug;      // debug.txt, empty when absent
    std::string stdoutText; // what the program wrote to its own standard output and error
    std::string stderrText;

    std::string ReadFile(const std::string& name) const; // a file of the folder, empty when absent
    bool HasFile(const std::string& name) const;
    std::string Describe() const; // exit status and the program's error output, for failure messages
};

// Path of the program (QUORVANE_EXECUTABLE, which the build always defines).
std::string ProgramPath();

// How the program is started: QUORVANE_TEST_PROGRAM from the environment when it is set, split
// into words at spaces (e.g. "node build/web/node/quorvane.js": the same tests against the
// WebAssembly program, as the web test preset runs them), else the one word ProgramPath(). The
// first word is looked up on PATH when it has no slash.
std::vector<std::string> ProgramCommand();

// Makes a fresh folder below the tests' output folder (prefix names the scenario), writes the
// script, spawns the program (ProgramCommand()) with QUORVANE_PLATFORM=headless, QUORVANE_SCRIPT,
// QUORVANE_OUT and QUORVANE_CLOCK, waits at most options.timeoutMs and reads back what it left.
ProgramRunResult RunProgram(const std::string& prefix, const ProgramRunOptions& options);

// The lines of a text, without their line breaks; a last line without a break counts.
std::vector<std::string> SplitLines(const std::string& text);
} // namespace test_support
