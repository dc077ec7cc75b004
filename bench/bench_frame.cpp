// The program's start-up frame through the engine at 1024 by 768, presented into the headless
// presenter (which keeps every frame by holding the device's buffer, not by copying it), beside
// its floor measured in the same run: the bare full clear of the back buffer and the
// depth-stencil buffer on the same device, in the device's reference mode, which fills the whole
// of both every time (the device otherwise fills only what was drawn since the last clear). The
// frame is the controls text queued (and measured), then cEngine::RenderFrame: cooperative
// level, projection, camera basis and view, clear and states, three axes, the first chain's four
// spheres and two links, the text drawn and the queue emptied, end of scene and present. The
// paired benchmarks time the frame and the floor in alternating batches and report their ratio.
#include "StartedProgram.h"

#include "portable/software_device.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
using bench::Program;
using bench::TheProgram;

void FullClear(IDirect3DDevice9* device)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000032, 1.0f, 0);
    benchmark::ClobberMemory();
}

void BM_ClearBothBuffers(benchmark::State& state)
{
    IDirect3DDevice9* device = TheProgram().engine->m_renderer->m_D3DDevice;
    portable::SetReferenceMode(device, true);
    for (auto _ : state)
    {
        FullClear(device);
    }
    portable::SetReferenceMode(device, false);
}
BENCHMARK(BM_ClearBothBuffers)->Unit(benchmark::kMicrosecond);

void BM_StartUpFrame(benchmark::State& state)
{
    Program& program = TheProgram();
    for (auto _ : state)
    {
        program.QueueControlsText();
        program.engine->RenderFrame();
        benchmark::ClobberMemory();
    }
    if (program.presenter.FrameCount() == 0)
    {
        state.SkipWithError("no frame was presented");
    }
}
BENCHMARK(BM_StartUpFrame)->Unit(benchmark::kMicrosecond);

// The same frame with no presenter installed: what presenting into the headless presenter costs
// shows as the difference.
void BM_StartUpFrameUnpresented(benchmark::State& state)
{
    Program& program = TheProgram();
    portable::SetPresenter(nullptr);
    for (auto _ : state)
    {
        program.QueueControlsText();
        program.engine->RenderFrame();
        benchmark::ClobberMemory();
    }
    portable::SetPresenter(&program.presenter);
}
BENCHMARK(BM_StartUpFrameUnpresented)->Unit(benchmark::kMicrosecond);

// Batches of frames and of bare full clears in turn, so that a change of machine load between
// two benchmarks cannot pass for a change of their ratio. Each batch of frames starts after two
// untimed frames, one into each of the device's two buffers, so that every timed frame clears
// what the frame before it in the same buffer drew. Counters in microseconds per frame.
template <typename Frame> void PairedWithFullClear(benchmark::State& state, Frame frame)
{
    constexpr int kBatch = 16;
    using Clock = std::chrono::steady_clock;
    IDirect3DDevice9* device = TheProgram().engine->m_renderer->m_D3DDevice;
    Clock::duration framing{}, clearing{};
    for (auto _ : state)
    {
        frame();
        frame();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kBatch; ++i)
        {
            frame();
        }
        const Clock::time_point framed = Clock::now();
        portable::SetReferenceMode(device, true);
        const Clock::time_point clearStart = Clock::now();
        for (int i = 0; i < kBatch; ++i)
        {
            FullClear(device);
        }
        const Clock::time_point cleared = Clock::now();
        portable::SetReferenceMode(device, false);
        framing += framed - start;
        clearing += cleared - clearStart;
    }
    const double count = static_cast<double>(state.iterations()) * kBatch;
    const double frameUs = std::chrono::duration<double, std::micro>(framing).count() / count;
    const double clearUs = std::chrono::duration<double, std::micro>(clearing).count() / count;
    state.counters["frame_us"] = frameUs;
    state.counters["full_clear_us"] = clearUs;
    state.counters["frame_over_clear"] = frameUs / clearUs;
}

void BM_StartUpFrameOverFullClear(benchmark::State& state)
{
    Program& program = TheProgram();
    PairedWithFullClear(state,
                        [&]
                        {
                            program.QueueControlsText();
                            program.engine->RenderFrame();
                            benchmark::ClobberMemory();
                        });
}
BENCHMARK(BM_StartUpFrameOverFullClear)->Unit(benchmark::kMicrosecond);

// The same frame without the controls text: the scene alone.
void BM_FrameWithoutTextOverFullClear(benchmark::State& state)
{
    Program& program = TheProgram();
    PairedWithFullClear(state,
                        [&]
                        {
                            program.engine->RenderFrame();
                            benchmark::ClobberMemory();
                        });
}
BENCHMARK(BM_FrameWithoutTextOverFullClear)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
