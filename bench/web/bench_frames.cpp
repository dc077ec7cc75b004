// The WebAssembly side of the web benchmark (bench/bench_web.cpp runs it under node): the
// program's start-up frame and the same frame without the controls text, through the engine
// started as the application starts it (bench/StartedProgram.h), timed as the native side times
// them (bench/FrameTiming.h). Prints one "name=microseconds" line for each, and fails when no
// frame was presented.
#include "FrameTiming.h"
#include "StartedProgram.h"

#include <cstdio>

int main()
{
    bench::Program& program = bench::TheProgram();
    const double startUp = bench::MedianFrameMicroseconds(
        [&]
        {
            program.QueueControlsText();
            program.engine->RenderFrame();
        });
    const double withoutText = bench::MedianFrameMicroseconds([&] { program.engine->RenderFrame(); });
    if (program.presenter.FrameCount() == 0)
    {
        std::fprintf(stderr, "bench_frames: no frame was presented\n");
        return 1;
    }
    std::printf("start_up_frame_us=%.3f\nframe_without_text_us=%.3f\n", startUp, withoutText);
    return 0;
}
