// What squashing the frame into a client area costs the desktop: the whole 1024 x 768 frame
// scaled by area averaging into the client areas a 1024 x 768 window really has (1022 x 722
// under openbox, 2044 x 1464 at scale 2), beside the same frame scaled into a whole multiple of
// its size (1024 x 768, 2048 x 1536), where each screen pixel is one frame pixel copied: the
// floor any scale pays for touching every screen pixel. A frame's change paints only its region;
// these are the worst case, a frame that changed everywhere.
#include "gtk_parts.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kWidth = 1024, kHeight = 768;

void ScaleWholeFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    std::vector<uint32_t> frame(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < frame.size(); ++i)
    {
        frame[i] = (i % 7 == 0) ? 0x00FFFFFFu : 0x00000032u; // lines and background
    }
    std::vector<uint32_t> screen(static_cast<size_t>(width) * height);
    const portable::gtk::AxisScale across(kWidth, width), down(kHeight, height);
    cairo_region_t* all = portable::gtk::ScreenRegion(portable::gtk::FrameChanges{true, {}}, across, down);
    const portable::FrameView view{frame.data(), kWidth, kHeight, kWidth};
    for (auto _ : state)
    {
        portable::gtk::ScaleFrame(view, across, down, all, screen.data(), width);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    cairo_region_destroy(all);
    state.counters["screen_pixels"] = static_cast<double>(width) * height;
    state.SetLabel(portable::gtk::ScaleFilterName(kWidth, kHeight, width, height));
}
} // namespace

BENCHMARK(ScaleWholeFrame)
    ->Args({1024, 768})
    ->Args({1022, 722})
    ->Args({2048, 1536})
    ->Args({2044, 1464})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
