// The processor share of the running program at rest (nothing pressed), over 10 s, beside its
// floor measured in the same run: the program's own work for the same number of frames, taken
// from a run on the virtual clock, where the frame wait costs nothing, spread over the same 10 s.
// Measured headless with the real clock, and on the desktop (the GTK backend in a private Xvfb
// server) when the desktop backend and Xvfb are there. The pace counter is the mean frame time
// of the headless run: the 17 ms floor of a frame, slept instead of spun, plus its wake-up delay.
#include "ChildProcess.h"
#include "PrivateXServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double kWindowSeconds = 10.0;
constexpr int kFramesInWindow = 589; // 10 s of 17 ms frames

// The program started with the given settings added to this process's environment; its own
// output goes to /dev/null.
harness::ChildProcess StartProgram(const harness::Settings& settings)
{
    return harness::ChildProcess({QUORVANE_EXECUTABLE}, settings);
}

// Waits for the program and gives its user and system time in seconds (-1 when it failed).
double Finish(harness::ChildProcess& program)
{
    if (!program.Started() || program.Wait() != harness::WaitOutcome::Ended || !program.Succeeded())
    {
        return -1.0;
    }
    return program.ProcessorSeconds();
}

// A script of the given number of frames, in a fresh temporary file; empty when not written.
std::string WriteScript(int frames)
{
    char path[] = "/tmp/quorvane-rest-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
    {
        return {};
    }
    const std::string text = "frames " + std::to_string(frames) + "\n";
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written ? path : std::string();
}

harness::Settings HeadlessSettings(const std::string& clock, const std::string& script)
{
    return {{"QUORVANE_PLATFORM", "headless"},
            {"QUORVANE_CLOCK", clock},
            {"QUORVANE_SCRIPT", script},
            {"QUORVANE_OUT", "/tmp/quorvane-rest-out"}};
}

// Processor seconds of a headless run of the given frames on the virtual clock.
double VirtualRun(int frames)
{
    const std::string script = WriteScript(frames);
    harness::ChildProcess program = StartProgram(HeadlessSettings("virtual", script));
    const double seconds = Finish(program);
    std::remove(script.c_str());
    return seconds;
}

// The share of one core that the program's own frames take at the 17 ms pace: the processor time
// of the frames of a 10 s window, from virtual-clock runs with and without them.
double WorkShare()
{
    const double withFrames = VirtualRun(kFramesInWindow + 1);
    const double without = VirtualRun(1);
    return withFrames < 0 || without < 0 ? -1.0 : std::max(0.0, withFrames - without) / kWindowSeconds;
}

// The share of one core that the running child takes over the window, after a settling time.
double ShareOver(const harness::ChildProcess& program, double settleSeconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
    const double before = program.ProcessorSeconds();
    const auto began = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kWindowSeconds));
    const double after = program.ProcessorSeconds();
    const double wall = std::chrono::duration<double>(Clock::now() - began).count();
    return before < 0 || after < 0 ? -1.0 : (after - before) / wall;
}

void Report(benchmark::State& state, double share, double floor)
{
    state.counters["share_pct"] = 100.0 * share;
    state.counters["work_floor_pct"] = 100.0 * floor;
    state.counters["share_over_floor"] = floor > 0 ? share / floor : 0.0;
}

void BM_ProcessorShareAtRestHeadless(benchmark::State& state)
{
    for (auto _ : state)
    {
        const int frames = kFramesInWindow + 90; // 1.5 s more than the window
        const std::string script = WriteScript(frames);
        const auto began = Clock::now();
        harness::ChildProcess program = StartProgram(HeadlessSettings("real", script));
        const double share = ShareOver(program, 0.5);
        const double total = Finish(program);
        const double wall = std::chrono::duration<double>(Clock::now() - began).count();
        std::remove(script.c_str());
        if (share < 0 || total < 0)
        {
            state.SkipWithError("the headless program did not run");
            return;
        }
        state.SetIterationTime(kWindowSeconds);
        Report(state, share, WorkShare());
        state.counters["pace_ms"] = 1000.0 * wall / frames;
    }
}
BENCHMARK(BM_ProcessorShareAtRestHeadless)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_ProcessorShareAtRestDesktop(benchmark::State& state)
{
    for (auto _ : state)
    {
        const harness::PrivateXServer server;
        if (!server.Started())
        {
            state.SkipWithError("no Xvfb to run the desktop program in");
            return;
        }
        harness::ChildProcess program =
            StartProgram({{"QUORVANE_PLATFORM", "desktop"}, {"DISPLAY", server.Display()}, {"NO_AT_BRIDGE", "1"}});
        const double share = ShareOver(program, 2.0);
        const bool stillRunning = program.Running();
        program.Stop();
        if (share < 0 || !stillRunning)
        {
            state.SkipWithError("the desktop program did not run (is the desktop backend built?)");
            return;
        }
        state.SetIterationTime(kWindowSeconds);
        Report(state, share, WorkShare());
    }
}
BENCHMARK(BM_ProcessorShareAtRestDesktop)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
} // namespace

BENCHMARK_MAIN();
