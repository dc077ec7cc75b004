// The cost of cChain::Solve beside its floor: the bare formatting of its six trace lines, the same
// calls with the same values. Both write to a discarded standard output, so the difference is what
// the solve costs beyond its trace (aim: under 150 ns).
#include "cChain.h"
#include "FloatMath.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Points file descriptor 1 at another file (by default /dev/null) while it lives, so that the
// report of the benchmark library, written to the same descriptor between runs, still reaches the
// terminal.
class RedirectStdout
{
public:
    explicit RedirectStdout(int _fd = -1)
    {
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        const int target = _fd >= 0 ? _fd : open("/dev/null", O_WRONLY);
        if (target >= 0)
        {
            dup2(target, STDOUT_FILENO);
            if (_fd < 0)
            {
                close(target);
            }
        }
    }
    ~RedirectStdout()
    {
        std::fflush(stdout);
        if (m_saved >= 0)
        {
            dup2(m_saved, STDOUT_FILENO);
            close(m_saved);
        }
    }
    RedirectStdout(const RedirectStdout&) = delete;
    RedirectStdout& operator=(const RedirectStdout&) = delete;

private:
    int m_saved = -1;
};

// The chain as the program constructs it, before its first solve.
const D3DXVECTOR3 kConstructedTarget(0.5f, 0.0f, 0.5f);

void BM_Solve(benchmark::State& _state)
{
    cChain chain(1.0f, 1.0f);
    const RedirectStdout discard;
    for (auto _ : _state)
    {
        chain.m_target = kConstructedTarget; // the first solve of the constructed chain, every time
        chain.Solve();
        benchmark::DoNotOptimize(chain.m_end);
    }
}
BENCHMARK(BM_Solve);

// The values that the constructed chain's first solve prints, widened from float as it widens
// them. Its angles are locals of the solve, so they are recomputed here the way it computes them
// for that target (no turn is needed: it already lies in the first quadrant of the XZ plane).
struct TraceValues
{
    double phi, theta1, theta2;
    double start[3], joint[3], end[3];
};

TraceValues ConstructedChainTrace()
{
    const float theta2 = AcosF(-0.75f);
    const double partial = (static_cast<double>(CosF(theta2)) + 1.0) * 0.5;
    const float theta1 = AsinF(static_cast<float>((partial - 0.5 * SinF(theta2)) / 0.5));
    cChain chain(1.0f, 1.0f);
    {
        const RedirectStdout discard;
        chain.Solve();
    }
    return {0.0,
            theta1,
            theta2,
            {chain.m_start.x, chain.m_start.y, chain.m_start.z},
            {chain.m_joint.x, chain.m_joint.y, chain.m_joint.z},
            {chain.m_end.x, chain.m_end.y, chain.m_end.z}};
}

void PrintTrace(const TraceValues& _v)
{
    printf("First rotation angle onto XZ plane: %f\n", _v.phi);
    printf("Rotation of first link along Y axis: %f\n", _v.theta1);
    printf("Rotation of second link from first along Y axis: %f\n", _v.theta2);
    printf("Position of Link 1 Start: (%f, %f, %f)\n", _v.start[0], _v.start[1], _v.start[2]);
    printf("Position of Link 1 End and Link 2 Start: (%f, %f, %f)\n", _v.joint[0], _v.joint[1], _v.joint[2]);
    printf("Position of Link 2 End: (%f, %f, %f)\n", _v.end[0], _v.end[1], _v.end[2]);
}

void BM_TraceFormattingOnly(benchmark::State& _state)
{
    TraceValues values = ConstructedChainTrace();
    const RedirectStdout discard;
    for (auto _ : _state)
    {
        benchmark::DoNotOptimize(&values);
        PrintTrace(values);
    }
}
BENCHMARK(BM_TraceFormattingOnly);

// The same two figures taken in alternating batches within each iteration, so that a change of
// machine load between the two benchmarks above cannot pass for a cost of the solve. Reported as
// counters in nanoseconds per solve: solve, trace_only and their difference, beyond_trace.
void BM_SolveBeyondTracePaired(benchmark::State& _state)
{
    constexpr int kBatch = 32;
    using Clock = std::chrono::steady_clock;
    cChain chain(1.0f, 1.0f);
    TraceValues values = ConstructedChainTrace();
    const RedirectStdout discard;
    Clock::duration solving{}, formatting{};
    for (auto _ : _state)
    {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kBatch; ++i)
        {
            chain.m_target = kConstructedTarget;
            chain.Solve();
            benchmark::DoNotOptimize(chain.m_end);
        }
        const Clock::time_point solved = Clock::now();
        for (int i = 0; i < kBatch; ++i)
        {
            benchmark::DoNotOptimize(&values);
            PrintTrace(values);
        }
        const Clock::time_point formatted = Clock::now();
        solving += solved - start;
        formatting += formatted - solved;
    }
    const double solves = static_cast<double>(_state.iterations()) * kBatch;
    const double solveNs = std::chrono::duration<double, std::nano>(solving).count() / solves;
    const double traceNs = std::chrono::duration<double, std::nano>(formatting).count() / solves;
    _state.counters["solve"] = solveNs;
    _state.counters["trace_only"] = traceNs;
    _state.counters["beyond_trace"] = solveNs - traceNs;
}
BENCHMARK(BM_SolveBeyondTracePaired);

// What the given writer prints, caught in a temporary file.
template <typename Writer> std::string Captured(Writer _write)
{
    std::FILE* file = std::tmpfile();
    if (file == nullptr)
    {
        return {};
    }
    {
        const RedirectStdout redirect(fileno(file));
        _write();
    }
    std::string text;
    std::rewind(file);
    char buffer[512];
    for (size_t count; (count = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
    {
        text.append(buffer, count);
    }
    std::fclose(file);
    return text;
}

// The floor is only a floor if it prints exactly what the solve prints.
bool FloorMatchesTheSolve()
{
    const std::string solved = Captured(
        []
        {
            cChain chain(1.0f, 1.0f);
            chain.Solve();
        });
    const TraceValues values = ConstructedChainTrace();
    const std::string formatted = Captured([&] { PrintTrace(values); });
    if (solved != formatted || solved.empty())
    {
        std::fprintf(stderr, "The formatting floor differs from the solve's trace:\n%s---\n%s", solved.c_str(),
                     formatted.c_str());
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // Standard output fully buffered whatever it is attached to, as a discarded file stream is:
    // otherwise a terminal's line buffering would add one write per trace line to both figures.
    setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv) || !FloorMatchesTheSolve())
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
