// The desktop's figures, measured on a real X server: the program itself runs for 10 seconds in its
// window (on the display named by DISPLAY, else on a private Xvfb server with openbox, started
// here), and its desktop probe (QUORVANE_DESKTOP_PROBE, Portable/backends/gtk_probe.h) reports
// what reached the window. Each figure stands beside its yardstick from the same run:
//   painted_per_s     frames painted into the window per second, beside pace_per_s, the 58.8 of
//                     the program's 17 ms frame (painted_vs_pace is their ratio, 1 at best)
//   present_median_us one Present into the window (median over every Present of the run),
//                     beside copy_median_us, one bare copy of the 1024 x 768 frame in this
//                     process (present_vs_copy), and as a share of the 17 ms frame
// QUORVANE_BENCH_PROGRAM=PATH measures another build of the program instead (one with the probe).
//   xserver_cpu_share the X server's processor time over the run's wall time, beside the
//                     program's own (program_cpu_share)
#include "ChildProcess.h"
#include "PrivateXServer.h"
#include "ProgramStart.h"

#include <benchmark/benchmark.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double kRunSeconds = 10.0;
constexpr double kPacePerSecond = 1000.0 / 17.0;
const char* const kTitle = program_start::kWindowTitle;

// The display to measure on: the user's, or a private Xvfb server with openbox.
class XServer
{
public:
    ~XServer()
    {
        if (m_display != nullptr)
            XCloseDisplay(m_display);
        m_windowManager.Stop();
        m_private.reset();
    }

    bool Start(std::string& error)
    {
        const char* named = std::getenv("DISPLAY");
        if (named != nullptr && named[0] != '\0')
        {
            m_name = named;
            m_display = XOpenDisplay(m_name.c_str());
            if (m_display == nullptr)
                error = "the display " + m_name + " cannot be opened";
            return m_display != nullptr;
        }
        m_private = std::make_unique<harness::PrivateXServer>();
        if (!m_private->Started())
        {
            error = "there is no display and Xvfb could not be started (install the packages of "
                    "tools/deps/desktop.txt)";
            return false;
        }
        m_name = m_private->Display();
        for (int i = 0; i < 100 && m_display == nullptr; ++i)
        {
            m_display = XOpenDisplay(m_name.c_str());
            if (m_display == nullptr)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (m_display == nullptr)
        {
            error = "the Xvfb server on " + m_name + " cannot be opened";
            return false;
        }
        // A window manager, as a desktop has: the window gets its frame, and the client area its
        // real, slightly smaller than 1024 x 768, size.
        m_windowManager = harness::ChildProcess({"openbox", "--sm-disable"}, {{"DISPLAY", m_name}});
        const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
        for (int i = 0; i < 100 && !HasProperty(DefaultRootWindow(m_display), check); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return true;
    }

    const std::string& Name() const { return m_name; }
    Display* Connection() const { return m_display; }

    // The server's process, from the peer of our local connection; -1 when it cannot be told.
    pid_t ServerProcess() const
    {
        if (m_private != nullptr)
            return m_private->Process();
        ucred peer{};
        socklen_t size = sizeof peer;
        if (getsockopt(ConnectionNumber(m_display), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0)
            return -1;
        return peer.pid;
    }

private:
    bool HasProperty(Window window, Atom property) const
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(m_display, window, property, 0, 1, False, AnyPropertyType, &type, &format,
                                              &count, &after, &data);
        if (data != nullptr)
            XFree(data);
        return status == Success && type != None;
    }

    std::string m_name;
    Display* m_display = nullptr;
    std::unique_ptr<harness::PrivateXServer> m_private;
    harness::ChildProcess m_windowManager;
};

Window FindWindow(Display* display, Window under, const char* title)
{
    char* name = nullptr;
    if (XFetchName(display, under, &name) != 0 && name != nullptr)
    {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match)
            return under;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = FindWindow(display, children[i], title);
        if (children != nullptr)
            XFree(children);
    }
    return found;
}

// What a window manager's close box does: WM_DELETE_WINDOW.
void AskToClose(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

std::map<std::string, std::string> ReadReport(const std::string& path)
{
    std::map<std::string, std::string> values;
    std::ifstream report(path);
    std::string name, value;
    while (report >> name >> value)
    {
        values.emplace(name, value);
        report.ignore(1 << 20, '\n');
    }
    return values;
}

// The median time of one copy of a 1024 x 768 frame of 32-bit pixels, in microseconds.
double FrameCopyMicroseconds()
{
    std::vector<uint32_t> from(1024 * 768, 0xFF000032u), to(1024 * 768);
    std::vector<double> times;
    for (int i = 0; i < 101; ++i)
    {
        const auto start = Clock::now();
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + 50, times.end());
    return times[50];
}

void BM_DesktopProgram(benchmark::State& state)
{
    for (auto _ : state)
    {
        XServer server;
        std::string error;
        if (!server.Start(error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        char folder[] = "/tmp/quorvane-desktop-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr)
        {
            state.SkipWithError("no temporary folder");
            return;
        }
        const std::string report = std::string(folder) + "/frames.txt";
        // QUORVANE_BENCH_PROGRAM may name another build of the program to measure (an older one, to
        // compare); by default it is the one built with this benchmark.
        const char* other = std::getenv("QUORVANE_BENCH_PROGRAM");
        const std::string measured = other != nullptr && other[0] != '\0' ? other : QUORVANE_PROGRAM;
        harness::ChildProcess program(
            {measured},
            {{"DISPLAY", server.Name()}, {"QUORVANE_DESKTOP_PROBE", folder}, {"QUORVANE_PLATFORM", "desktop"}});
        Window window = 0;
        for (int i = 0; i < 200 && window == 0; ++i)
        {
            window = FindWindow(server.Connection(), DefaultRootWindow(server.Connection()), kTitle);
            if (window == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (window == 0)
        {
            program.Stop();
            state.SkipWithError("the program's window did not appear");
            return;
        }
        const pid_t xserver = server.ServerProcess();
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // past the start-up frames
        const double serverBefore = xserver > 0 ? harness::ProcessorSeconds(xserver) : -1;
        const double programBefore = program.ProcessorSeconds();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(kRunSeconds));
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double serverAfter = xserver > 0 ? harness::ProcessorSeconds(xserver) : -1;
        const double programAfter = program.ProcessorSeconds();
        AskToClose(server.Connection(), window);
        const bool ended = program.WaitUntil(Clock::now() + std::chrono::seconds(10), {},
                                             std::chrono::milliseconds(100)) == harness::WaitOutcome::Ended;
        if (!ended)
            program.Stop();
        const auto values = ReadReport(report);
        std::remove(report.c_str());
        std::remove((std::string(folder) + "/last-frame.png").c_str());
        rmdir(folder);
        if (!ended || values.count("painted") == 0)
        {
            state.SkipWithError("the program did not end with a desktop report");
            return;
        }
        const auto number = [&values](const char* name)
        {
            const auto found = values.find(name);
            return found != values.end() ? std::atof(found->second.c_str()) : 0.0;
        };
        const double span = number("span_us") / 1e6;
        const double painted = span > 0 ? (number("painted") - 1) / span : 0;
        const double copy = FrameCopyMicroseconds();
        state.counters["painted_per_s"] = painted;
        state.counters["presented_per_s"] = span > 0 ? (number("presented") - 1) / span : 0;
        state.counters["pace_per_s"] = kPacePerSecond;
        state.counters["painted_vs_pace"] = painted / kPacePerSecond;
        state.counters["late_frames"] = number("late");
        state.counters["present_median_us"] = number("present_median_us");
        state.counters["present_p90_us"] = number("present_p90_us");
        state.counters["copy_median_us"] = copy;
        state.counters["present_vs_copy"] = copy > 0 ? number("present_median_us") / copy : 0;
        state.counters["present_frame_share"] = number("present_median_us") / 17000.0;
        state.counters["xserver_cpu_share"] = serverBefore >= 0 ? (serverAfter - serverBefore) / wall : -1;
        state.counters["program_cpu_share"] = (programAfter - programBefore) / wall;
        state.SetLabel("on " + server.Name() + (xserver > 0 ? "" : " (X server process unknown)"));
    }
}
BENCHMARK(BM_DesktopProgram)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);
} // namespace

BENCHMARK_MAIN();
