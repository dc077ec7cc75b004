// The desktop at rest and with a key held, measured on private displays by desktop_rest.sh (the
// program itself in its window, driven as the desktop tests drive it). Each figure beside its
// yardstick from the same run (QUORVANE_BENCH_PROGRAM=PATH measures another build instead):
//   Rest/X11, Rest/Wayland: over 20 s with nothing pressed, the share of a core and the wake-ups
//                per second (context switches of its threads) of the program, of its X server
//                or weston (and the X server under weston), and of an idle GTK window on the same
//                display (idle_gtk_window.c), the floor; the program's and its display server's
//                shares together beside the 1 % of a core the desktop may take at rest, and the
//                program's wake-ups beside the 70 a second it may take (one or two a frame)
//                rest_present_median_us, one Present at rest (finding that nothing changed)
//   Held/X11, Held/Wayland: painted_per_s with D held (every frame differs) beside pace_per_s,
//                the 58.8 frames per second of the program's 17 ms frame, and the shares and
//                wake-ups while it was held
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace
{
constexpr double kPacePerSecond = 1000.0 / 17.0;

std::map<std::string, double> Figures(const char* mode)
{
    // QUORVANE_BENCH_PROGRAM may name another build of the program (an older one, to compare).
    const char* other = std::getenv("QUORVANE_BENCH_PROGRAM");
    const std::string program = other != nullptr && other[0] != '\0' ? other : QUORVANE_PROGRAM;
    const std::string command = std::string("bash '") + QUORVANE_DESKTOP_REST_SCRIPT + "' " + mode + " '" + program +
                                "' '" + QUORVANE_IDLE_WINDOW + "' /tmp/quorvane-desktop-rest";
    std::map<std::string, double> figures;
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr)
    {
        return figures;
    }
    // "name value" lines; the session's log lines ("[desktop] ...") are left out.
    char line[512];
    while (std::fgets(line, sizeof line, output) != nullptr)
    {
        char name[128];
        double value = 0;
        char rest = 0;
        if (std::sscanf(line, "%127s %lf %c", name, &value, &rest) == 2)
        {
            figures[name] = value;
        }
    }
    pclose(output);
    return figures;
}

void Report(benchmark::State& state, const std::map<std::string, double>& figures, const char* needed)
{
    if (figures.count(needed) == 0)
    {
        state.SkipWithError("the desktop run gave no figures (see desktop_rest.sh)");
        return;
    }
    for (const auto& figure : figures)
    {
        state.counters[figure.first] = figure.second;
    }
}

constexpr double kRestShareTarget = 0.01;
constexpr double kRestWakeupsTarget = 70;

void AtRest(benchmark::State& state, const char* mode, const std::string& server)
{
    const std::string together = "program_and_" + server + "_share";
    for (auto _ : state)
    {
        const auto figures = Figures(mode);
        Report(state, figures, together.c_str());
        if (figures.count(together) == 0)
        {
            continue;
        }
        state.counters["target_share"] = kRestShareTarget;
        state.counters["share_vs_target"] = figures.at(together) / kRestShareTarget;
        state.counters["target_wakeups_per_s"] = kRestWakeupsTarget;
        state.counters["wakeups_vs_target"] = figures.at("program_wakeups_per_s") / kRestWakeupsTarget;
        const double idle = figures.at("idle_gtk_wakeups_per_s");
        state.counters["wakeups_vs_idle_gtk"] = idle > 0 ? figures.at("program_wakeups_per_s") / idle : 0;
    }
}
void BM_DesktopAtRestX11(benchmark::State& state)
{
    AtRest(state, "rest", "xserver");
}
void BM_DesktopAtRestWayland(benchmark::State& state)
{
    AtRest(state, "rest-wayland", "weston");
}
BENCHMARK(BM_DesktopAtRestX11)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_DesktopAtRestWayland)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

void HeldKey(benchmark::State& state, const char* mode)
{
    for (auto _ : state)
    {
        const auto figures = Figures(mode);
        Report(state, figures, "painted_per_s");
        state.counters["pace_per_s"] = kPacePerSecond;
        if (figures.count("painted_per_s") != 0)
        {
            state.counters["painted_vs_pace"] = figures.at("painted_per_s") / kPacePerSecond;
        }
    }
}
void BM_DesktopHeldKeyX11(benchmark::State& state)
{
    HeldKey(state, "held-x11");
}
void BM_DesktopHeldKeyWayland(benchmark::State& state)
{
    HeldKey(state, "held-wayland");
}
BENCHMARK(BM_DesktopHeldKeyX11)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_DesktopHeldKeyWayland)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);
} // namespace

BENCHMARK_MAIN();
