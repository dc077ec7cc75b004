// One way of timing a frame, shared by the native and the WebAssembly side of the web benchmark
// (bench/bench_web.cpp, bench/web/bench_frames.cpp), so that both programs measure alike: two
// untimed frames (one into each of the device's buffers), then rounds of a batch of frames, each
// round timed whole; the result is the median round's time per frame, in microseconds.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench
{
template <typename Frame> double MedianFrameMicroseconds(Frame frame, int rounds = 15, int batch = 20)
{
    using Clock = std::chrono::steady_clock;
    frame();
    frame();
    std::vector<double> perFrame;
    for (int round = 0; round < rounds; ++round)
    {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < batch; ++i)
        {
            frame();
        }
        perFrame.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / batch);
    }
    std::nth_element(perFrame.begin(), perFrame.begin() + rounds / 2, perFrame.end());
    return perFrame[static_cast<size_t>(rounds / 2)];
}
} // namespace bench
