// The program over a long run: one million frames of the whole program on the headless backend
// and its virtual clock (so the frame pace costs no real time), with the debug console open, a
// solve (Enter) every 100 frames and File, New Chain every 10,000. The frames of the start
// (the 100,000 after a warm-up of 10,000) are set beside the last 100,000 of the same run, and the
// memory after the warm-up beside the memory at the end: both ratios should stay near 1.
//
// The run is the program's own WinMain on a generated script, in this process; a presenter put in
// front of the headless one times each frame from one Present to the next.
#include "Installed.h"

#include "portable/backend.h"
#include "portable/platform.h"
#include "portable/presenter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr long kFrames = 1000000;
constexpr long kSolveEvery = 100;
constexpr long kNewChainEvery = 10000;
constexpr long kWarmUpFrames = 10000;
constexpr long kWindowFrames = 100000;

// The script: every line in the main loop is one frame; the dialog's lines are taken inside the
// dialog and add none. The console opens in the first frame; each block of 100 frames has Enter
// going down and up; every 100th block opens New Chain, types two lengths and presses OK.
std::string LongRunScript()
{
    std::ostringstream script;
    script << "# " << kFrames << " frames, a solve every " << kSolveEvery << ", New Chain every " << kNewChainEvery
           << "\n";
    for (long block = 0; block < kFrames / kSolveEvery; ++block)
    {
        long rest = kSolveEvery - 2;
        if (block == 0)
        {
            script << "menu ID_FILE_OPENDEBUGCONSOLE\n";
            --rest;
        }
        script << "down RETURN\nup RETURN\n";
        if (block % (kNewChainEvery / kSolveEvery) == kNewChainEvery / kSolveEvery - 1)
        {
            const bool longer = (block / (kNewChainEvery / kSolveEvery)) % 2 == 0;
            script << "menu ID_FILE_NEWCHAIN\ntype IDC_LINK1LENGTH " << (longer ? "1.25" : "1")
                   << "\ntype IDC_LINK2LENGTH " << (longer ? "0.75" : "1") << "\nclick 1\n";
            --rest;
        }
        script << "frames " << rest << "\n";
    }
    return script.str();
}

// Resident and peak resident memory, in megabytes.
double ProcStatusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
    {
        if (line.rfind(field, 0) == 0)
        {
            return std::strtod(line.c_str() + std::char_traits<char>::length(field), nullptr) / 1024.0; // kB
        }
    }
    return 0.0;
}

struct MemoryReading
{
    double resident = 0.0;
    double peak = 0.0;
};

MemoryReading ReadMemory()
{
    return {ProcStatusMegabytes("VmRSS:"), ProcStatusMegabytes("VmHWM:")};
}

// In front of the headless backend's presenter: times every frame from the Present before it,
// keeps the times of the start and end windows (storage made and touched before the run, so
// that keeping them does not show as growth), and reads the memory once the warm-up is over.
class TimingPresenter final : public portable::IPresenter
{
public:
    explicit TimingPresenter(portable::IPresenter* inner)
        : m_start(kWindowFrames, 0.0f), m_end(kWindowFrames, 0.0f), m_inner(inner)
    {
    }

    void Present(HWND window, const portable::FrameView& frame) override
    {
        Note();
        if (m_inner != nullptr)
        {
            m_inner->Present(window, frame);
        }
    }
    void PresentShared(HWND window, const portable::FrameView& frame, const std::shared_ptr<const void>& owner) override
    {
        Note();
        if (m_inner != nullptr)
        {
            m_inner->PresentShared(window, frame, owner);
        }
    }

    long m_frames = 0;
    std::vector<float> m_start; // microseconds per frame of frames kWarmUpFrames + 1 ...
    std::vector<float> m_end;   // ... and of the last kWindowFrames, as a ring
    MemoryReading m_afterWarmUp;
    MemoryReading m_atEnd;

private:
    void Note()
    {
        const Clock::time_point now = Clock::now();
        if (m_frames > 0)
        {
            const float micros = std::chrono::duration<float, std::micro>(now - m_last).count();
            const long index = m_frames - kWarmUpFrames - 1;
            if (index >= 0 && index < kWindowFrames)
            {
                m_start[static_cast<size_t>(index)] = micros;
            }
            m_end[static_cast<size_t>(m_frames % kWindowFrames)] = micros;
        }
        if (m_frames == kWarmUpFrames)
        {
            m_afterWarmUp = ReadMemory();
        }
        if (m_frames == kFrames - 1)
        {
            m_atEnd = ReadMemory(); // the last frame, before the teardown gives memory back
        }
        m_last = now;
        ++m_frames;
    }

    portable::IPresenter* m_inner;
    Clock::time_point m_last;
};

double Median(std::vector<float> samples)
{
    std::nth_element(samples.begin(), samples.begin() + static_cast<long>(samples.size() / 2), samples.end());
    return samples[samples.size() / 2];
}

double Mean(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float sample : samples)
    {
        sum += sample;
    }
    return sum / static_cast<double>(samples.size());
}

size_t CountLines(const std::string& path, const std::string& prefix)
{
    std::ifstream file(path);
    size_t count = 0;
    for (std::string line; std::getline(file, line);)
    {
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
}

void BM_MillionFramesWithSolvesAndNewChains(benchmark::State& state)
{
    char folder[] = "/tmp/quorvane-long-run-XXXXXX";
    if (mkdtemp(folder) == nullptr)
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string scriptPath = std::string(folder) + "/long-run.script";
    std::ofstream(scriptPath) << LongRunScript();
    setenv("QUORVANE_SCRIPT", scriptPath.c_str(), 1);
    setenv("QUORVANE_OUT", folder, 1);
    setenv("QUORVANE_CLOCK", "virtual", 1);

    for (auto _ : state)
    {
        std::string error;
        portable::IBackend* backend = portable::StartHeadlessBackend(error);
        if (backend == nullptr)
        {
            state.SkipWithError(error.c_str());
            return;
        }
        TimingPresenter presenter(portable::GetPresenter());
        const harness::InstalledPresenter installed(&presenter);
        // The program binds the console to descriptor 1 and, on detaching, points it at
        // /dev/null: the report's own output is kept aside meanwhile.
        std::fflush(stdout);
        const int savedOutput = dup(STDOUT_FILENO);

        const Clock::time_point begin = Clock::now();
        const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOWDEFAULT);
        const Clock::time_point end = Clock::now();
        const MemoryReading& atEnd = presenter.m_atEnd;

        std::fflush(stdout);
        dup2(savedOutput, STDOUT_FILENO);
        close(savedOutput);
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        if (exitCode != 0 || presenter.m_frames < kFrames)
        {
            state.SkipWithError("the program did not run its million frames");
            return;
        }

        const double startMedian = Median(presenter.m_start);
        const double endMedian = Median(presenter.m_end);
        const double startMean = Mean(presenter.m_start);
        const double endMean = Mean(presenter.m_end);
        state.counters["frames"] = static_cast<double>(presenter.m_frames);
        state.counters["solves"] =
            static_cast<double>(CountLines(std::string(folder) + "/console.txt", "Position of Link 2 End"));
        state.counters["new_chains"] =
            static_cast<double>(CountLines(std::string(folder) + "/console.txt", "New Chain;"));
        state.counters["start_median_us"] = startMedian;
        state.counters["end_median_us"] = endMedian;
        state.counters["end_over_start_median"] = startMedian > 0.0 ? endMedian / startMedian : 0.0;
        state.counters["start_mean_us"] = startMean;
        state.counters["end_mean_us"] = endMean;
        state.counters["end_over_start_mean"] = startMean > 0.0 ? endMean / startMean : 0.0;
        state.counters["rss_after_warmup_mb"] = presenter.m_afterWarmUp.resident;
        state.counters["rss_end_mb"] = atEnd.resident;
        state.counters["rss_end_over_warmup"] =
            presenter.m_afterWarmUp.resident > 0.0 ? atEnd.resident / presenter.m_afterWarmUp.resident : 0.0;
        state.counters["peak_rss_after_warmup_mb"] = presenter.m_afterWarmUp.peak;
        state.counters["peak_rss_end_mb"] = atEnd.peak;
        state.counters["peak_end_over_warmup"] =
            presenter.m_afterWarmUp.peak > 0.0 ? atEnd.peak / presenter.m_afterWarmUp.peak : 0.0;
    }
    std::remove((std::string(folder) + "/console.txt").c_str());
    std::remove((std::string(folder) + "/debug.txt").c_str());
    std::remove(scriptPath.c_str());
    rmdir(folder);
}
// One run: a million frames take a minute or two, and the whole program's singletons live once.
BENCHMARK(BM_MillionFramesWithSolvesAndNewChains)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
} // namespace

BENCHMARK_MAIN();
