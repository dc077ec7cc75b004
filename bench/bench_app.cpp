// The application's frame, headless: the work of cApplication::Update before its pacing wait,
// beside the render-only frame (cEngine::RenderFrame alone, and with the controls text queued as
// Update queues it), measured in the same run over the same frames; the start-up time to the
// first presented frame; and the process's peak resident memory.
//
// The program runs in-process on the platform's built-in null backend (no input, nothing shown).
// A clock that moves 17 ms on every reading makes the pacing wait end at its first test, so the
// time of Update is its own work.
#include "ProgramStart.h"
#include "cApplication.h"
#include "cEngine.h"
#include "cInput.h"

#include "TestClock.h"

#include <portable/presenter.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <sys/resource.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int kFrames = 1000;

// Notes when the first frame reaches the screen.
class FirstFramePresenter : public portable::IPresenter
{
public:
    void Present(HWND, const portable::FrameView&) override
    {
        if (m_frames++ == 0)
        {
            m_first = Clock::now();
        }
    }
    int m_frames = 0;
    Clock::time_point m_first;
};

double Milliseconds(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

double Percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    const size_t index = std::min(samples.size() - 1, static_cast<size_t>(fraction * (samples.size() - 1) + 0.5));
    return samples[index];
}

double PeakResidentMegabytes()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

harness::TestClock g_clock{0, 17}; // every reading one frame after the one before
FirstFramePresenter g_presenter;
double g_firstFrameMs = 0.0;

// Start-up as WinMain does it, then the first frame; the time from before Initialize to the
// first Present is the start-up time.
cApplication* StartProgram()
{
    static cApplication* application = nullptr;
    if (application == nullptr)
    {
        portable::SetClock(&g_clock);
        portable::SetPresenter(&g_presenter);
        const Clock::time_point start = Clock::now();
        application = cApplication::GetInstance();
        application->Initialize(program_start::kWindowTitle, GetModuleHandleA(nullptr));
        application->Update();
        g_firstFrameMs = Milliseconds(g_presenter.m_first - start);
    }
    return application;
}

void BM_UpdateBesideRenderFrame(benchmark::State& state)
{
    cApplication* application = StartProgram();
    cEngine* engine = cEngine::GetInstance();
    // Held movement keys: every key test of the frame goes the long way.
    for (WPARAM key : std::initializer_list<WPARAM>{'S', 'D', 'R', 'J', 'I', VK_NUMPAD6, VK_NUMPAD7})
    {
        cInput::GetInstance()->KeyDown(key);
    }

    std::vector<double> update, render, renderWithText;
    update.reserve(kFrames);
    render.reserve(kFrames);
    renderWithText.reserve(kFrames);
    for (auto _ : state)
    {
        Clock::time_point begin = Clock::now();
        application->Update();
        Clock::time_point end = Clock::now();
        update.push_back(Milliseconds(end - begin));
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());

        begin = Clock::now();
        engine->RenderFrame();
        end = Clock::now();
        render.push_back(Milliseconds(end - begin));

        begin = Clock::now();
        engine->AddText(cApplication::kControlsText, "Arial", 0, D3DXCOLOR(255.0f, 255.0f, 255.0f, 255.0f));
        engine->RenderFrame();
        end = Clock::now();
        renderWithText.push_back(Milliseconds(end - begin));
    }
    const double updateMedian = Percentile(update, 0.5);
    const double renderMedian = Percentile(render, 0.5);
    const double renderWithTextMedian = Percentile(renderWithText, 0.5);
    state.counters["update_median_ms"] = updateMedian;
    state.counters["update_p99_ms"] = Percentile(update, 0.99);
    state.counters["render_median_ms"] = renderMedian;
    state.counters["render_p99_ms"] = Percentile(render, 0.99);
    state.counters["render_with_text_median_ms"] = renderWithTextMedian;
    state.counters["update_over_render"] = renderMedian > 0.0 ? updateMedian / renderMedian : 0.0;
    state.counters["update_over_render_with_text"] =
        renderWithTextMedian > 0.0 ? updateMedian / renderWithTextMedian : 0.0;
    state.counters["first_frame_ms"] = g_firstFrameMs;
    state.counters["peak_rss_mb"] = PeakResidentMegabytes();
}
BENCHMARK(BM_UpdateBesideRenderFrame)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
