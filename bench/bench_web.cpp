// The WebAssembly program beside the native one, in the same run. Frames: the program's start-up
// frame and the same frame without the controls text, timed in this process and in the node
// program bench/web/bench_frames.cpp (the web preset's bench_frames target, wasm with -msimd128,
// which make bench builds) in the same way (FrameTiming.h); the native figures are taken before and
// after the node run and averaged, and each wasm figure is given as a ratio to them (target: at
// most 2). Sizes: what the page downloads (build/web: quorvane.wasm, quorvane.js, quorvane.data
// with the font, and the page's own files: its HTML, scripts, style sheet and icons) and the node
// program, raw and gzipped as a server would send them (gzip -9), the page's gzipped total also
// as a share of its 900 KB budget.
#include "FrameTiming.h"
#include "StartedProgram.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
using bench::Program;
using bench::TheProgram;

struct NativeFrames
{
    double startUp = 0;
    double withoutText = 0;
};

NativeFrames TimeNativeFrames()
{
    Program& program = TheProgram();
    NativeFrames times;
    times.startUp = bench::MedianFrameMicroseconds(
        [&]
        {
            program.QueueControlsText();
            program.engine->RenderFrame();
            benchmark::ClobberMemory();
        });
    times.withoutText = bench::MedianFrameMicroseconds(
        [&]
        {
            program.engine->RenderFrame();
            benchmark::ClobberMemory();
        });
    return times;
}

// What a command printed on its standard output, and whether it ended with 0.
bool RunCommand(const std::string& command, std::string& output)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        return false;
    }
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    {
        output.append(buffer, count);
    }
    return ::pclose(pipe) == 0;
}

// The "name=value" lines of the node program's output.
std::map<std::string, double> ReadFigures(const std::string& output)
{
    std::map<std::string, double> figures;
    size_t start = 0;
    while (start < output.size())
    {
        const size_t end = output.find('\n', start);
        const std::string line = output.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
        {
            figures[line.substr(0, equals)] = std::atof(line.c_str() + equals + 1);
        }
        start = end == std::string::npos ? output.size() : end + 1;
    }
    return figures;
}

void BM_WasmFramesOverNative(benchmark::State& state)
{
    const std::string program = QUORVANE_WEB_BENCH_FRAMES;
    struct stat info;
    if (::stat(program.c_str(), &info) != 0)
    {
        state.SkipWithError(("no " + program + ": make bench builds it (the web preset's bench_frames)").c_str());
        return;
    }
    for (auto _ : state)
    {
        const NativeFrames before = TimeNativeFrames();
        std::string output;
        // The node program's error output joins its standard output: anything it says there
        // (a font that did not load, a trace) spoils the figures and fails the benchmark.
        const bool ran = RunCommand("node '" + program + "' 2>&1", output);
        const NativeFrames after = TimeNativeFrames();
        std::map<std::string, double> wasm = ReadFigures(output);
        if (!ran || wasm.size() != 2 || wasm["start_up_frame_us"] <= 0 || wasm["frame_without_text_us"] <= 0)
        {
            state.SkipWithError(("the node program failed: " + output).c_str());
            return;
        }
        const double nativeStartUp = (before.startUp + after.startUp) / 2;
        const double nativeWithoutText = (before.withoutText + after.withoutText) / 2;
        state.counters["native_start_up_us"] = nativeStartUp;
        state.counters["wasm_start_up_us"] = wasm["start_up_frame_us"];
        state.counters["start_up_wasm_over_native"] = wasm["start_up_frame_us"] / nativeStartUp;
        state.counters["native_without_text_us"] = nativeWithoutText;
        state.counters["wasm_without_text_us"] = wasm["frame_without_text_us"];
        state.counters["without_text_wasm_over_native"] = wasm["frame_without_text_us"] / nativeWithoutText;
    }
}
BENCHMARK(BM_WasmFramesOverNative)->Iterations(1)->Unit(benchmark::kMillisecond);

double FileBytes(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size) : -1;
}

double GzippedBytes(const std::string& path)
{
    std::string output;
    return RunCommand("gzip -9 -c '" + path + "' | wc -c", output) ? std::atof(output.c_str()) : -1;
}

// The page's own files: every plain file of the folder and of its icons/ folder but the program's
// three, which are counted on their own.
std::vector<std::string> PageFiles(const std::string& folder)
{
    std::vector<std::string> files;
    for (const std::string sub : {"", "icons/"})
    {
        DIR* dir = ::opendir((folder + "/" + sub).c_str());
        if (dir == nullptr)
        {
            continue;
        }
        while (const dirent* entry = ::readdir(dir))
        {
            const std::string name = sub + entry->d_name;
            struct stat info;
            if (::stat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode) && name != "quorvane.wasm" &&
                name != "quorvane.js" && name != "quorvane.data")
            {
                files.push_back(name);
            }
        }
        ::closedir(dir);
    }
    return files;
}

void BM_WebSizes(benchmark::State& state)
{
    const std::string folder = QUORVANE_WEB_DIR;
    const struct
    {
        const char* name;
        const char* file;
        bool page;
    } files[] = {
        {"page_wasm", "quorvane.wasm", true},   {"page_js", "quorvane.js", true},
        {"page_data", "quorvane.data", true},   {"node_wasm", "node/quorvane.wasm", false},
        {"node_js", "node/quorvane.js", false},
    };
    for (auto _ : state)
    {
        double pageGzipped = 0;
        for (const auto& file : files)
        {
            const std::string path = folder + "/" + file.file;
            const double raw = FileBytes(path);
            const double gzipped = GzippedBytes(path);
            if (raw < 0 || gzipped <= 0)
            {
                state.SkipWithError(("no " + path + ": make web builds it").c_str());
                return;
            }
            state.counters[std::string(file.name) + "_kB"] = raw / 1000;
            state.counters[std::string(file.name) + "_gz_kB"] = gzipped / 1000;
            pageGzipped += file.page ? gzipped : 0;
        }
        double pageFilesRaw = 0;
        double pageFilesGzipped = 0;
        for (const std::string& file : PageFiles(folder))
        {
            pageFilesRaw += FileBytes(folder + "/" + file);
            pageFilesGzipped += GzippedBytes(folder + "/" + file);
        }
        state.counters["page_files_kB"] = pageFilesRaw / 1000;
        state.counters["page_files_gz_kB"] = pageFilesGzipped / 1000;
        pageGzipped += pageFilesGzipped;
        state.counters["page_gz_total_kB"] = pageGzipped / 1000;
        state.counters["page_gz_over_900kB"] = pageGzipped / 900000;
    }
}
BENCHMARK(BM_WebSizes)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
