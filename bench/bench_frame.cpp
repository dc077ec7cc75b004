// The program's start-up frame through the engine at 1024 by 768, presented into the headless
// presenter (which keeps every frame by holding the device's buffer, not by copying it), beside
// its floor measured in the same run: the bare clear of the back buffer and the depth-stencil
// buffer on the same device. The frame is the controls text queued (and measured), then
// cEngine::RenderFrame: cooperative level, projection, camera basis and view, clear and states,
// three axes, the first chain's four spheres and two links, the text drawn and the queue
// emptied, end of scene and present.
#include "cApplication.h"
#include "cChain.h"
#include "cEngine.h"

#include "portable/headless_presenter.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// The engine is a process-wide singleton: it is started once, as the application starts it, and
// both benchmarks use its device.
struct Program
{
    portable::HeadlessPresenter presenter;
    cEngine* engine = nullptr;
    cChain* chain = nullptr;

    Program()
    {
        portable::SetPresenter(&presenter);
        engine = cEngine::GetInstance();
        engine->Initialize(reinterpret_cast<HWND>(1));
        const float angle = -0x1.921fb6p+0f; // -pi/2 in single precision
        const D3DXVECTOR3 eye(2.0f * static_cast<float>(std::cos(static_cast<double>(angle))), 0.0f,
                              2.0f * static_cast<float>(std::sin(static_cast<double>(angle))));
        engine->m_camera->m_position = eye;
        engine->m_camera->m_look = D3DXVECTOR3(-eye.x, 0.0f, -eye.z);
        chain = new cChain(1.0f, 1.0f);
        engine->m_chain = chain;
    }
};

Program& TheProgram()
{
    static Program program;
    return program;
}

void BM_ClearBothBuffers(benchmark::State& state)
{
    IDirect3DDevice9* device = TheProgram().engine->m_renderer->m_D3DDevice;
    for (auto _ : state)
    {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000032, 1.0f, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearBothBuffers)->Unit(benchmark::kMicrosecond);

void BM_StartUpFrame(benchmark::State& state)
{
    Program& program = TheProgram();
    const D3DXCOLOR white(255.0f, 255.0f, 255.0f, 255.0f);
    for (auto _ : state)
    {
        program.engine->AddText(cApplication::kControlsText, "Arial", 0, white);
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
    const D3DXCOLOR white(255.0f, 255.0f, 255.0f, 255.0f);
    portable::SetPresenter(nullptr);
    for (auto _ : state)
    {
        program.engine->AddText(cApplication::kControlsText, "Arial", 0, white);
        program.engine->RenderFrame();
        benchmark::ClobberMemory();
    }
    portable::SetPresenter(&program.presenter);
}
BENCHMARK(BM_StartUpFrameUnpresented)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
