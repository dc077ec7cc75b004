// The cost of cChain::Solve beside its floor: the bare formatting of its six trace lines, the trace
// that Solve itself writes, of the same solution. Both write to a discarded standard output, so the
// difference is what the solve costs beyond its trace (aim: under 150 ns).
#include "cChain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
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

void BM_Solve(benchmark::State& state)
{
    cChain chain(1.0f, 1.0f);
    const RedirectStdout discard;
    for (auto _ : state)
    {
        chain.m_target = kConstructedTarget; // the first solve of the constructed chain, every time
        chain.Solve();
        benchmark::DoNotOptimize(chain.m_end);
    }
}
BENCHMARK(BM_Solve);

// The floor: the six trace lines of the same solution, formatted and written alone.
void BM_TraceFormattingOnly(benchmark::State& state)
{
    const cChain chain(1.0f, 1.0f);
    cChainSolution solution = chain.ComputeSolution();
    const RedirectStdout discard;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&solution);
        cChain::TraceSolution(chain.m_start, solution);
    }
}
BENCHMARK(BM_TraceFormattingOnly);

// The computation alone, for the record: what the two figures above differ by.
void BM_ComputeOnly(benchmark::State& state)
{
    const cChain chain(1.0f, 1.0f);
    for (auto _ : state)
    {
        cChainSolution solution = chain.ComputeSolution();
        benchmark::DoNotOptimize(solution);
    }
}
BENCHMARK(BM_ComputeOnly);

// The solve and its floor taken in alternating batches within each iteration, so that a change of
// machine load between the benchmarks above cannot pass for a cost of the solve. Reported as
// counters in nanoseconds per solve: solve, trace_only and their difference, beyond_trace.
void BM_SolveBeyondTracePaired(benchmark::State& state)
{
    constexpr int kBatch = 32;
    using Clock = std::chrono::steady_clock;
    cChain chain(1.0f, 1.0f);
    cChainSolution solution = chain.ComputeSolution();
    const RedirectStdout discard;
    Clock::duration solving{}, formatting{};
    for (auto _ : state)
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
            benchmark::DoNotOptimize(&solution);
            cChain::TraceSolution(chain.m_start, solution);
        }
        const Clock::time_point formatted = Clock::now();
        solving += solved - start;
        formatting += formatted - solved;
    }
    const double solves = static_cast<double>(state.iterations()) * kBatch;
    const double solveNs = std::chrono::duration<double, std::nano>(solving).count() / solves;
    const double traceNs = std::chrono::duration<double, std::nano>(formatting).count() / solves;
    state.counters["solve"] = solveNs;
    state.counters["trace_only"] = traceNs;
    state.counters["beyond_trace"] = solveNs - traceNs;
}
BENCHMARK(BM_SolveBeyondTracePaired);
} // namespace

int main(int argc, char** argv)
{
    // Standard output fully buffered whatever it is attached to, as a discarded file stream is:
    // otherwise a terminal's line buffering would add one write per trace line to both figures.
    setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
