// The debug console under a flood of output, on a real display (run by desktop_test.sh): writing
// must never wait for the window, however much is written while the GTK main loop does not run;
// the window then shows the newest lines, capped, ending with the last line written; once the
// window is closed, writing still neither blocks nor raises SIGPIPE.
#include "gtk_parts.h"
#include "portable/write_all.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace portable::gtk;
using portable::WriteAll;

namespace
{
int g_failures = 0;

void Check(bool ok, const char* what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok)
        ++g_failures;
}

// Runs the GTK main loop until the view shows text ending with `ending` and has stopped changing
// for a while, or 30 seconds have gone (a loaded machine can take seconds over a flood).
std::string SettledText(const ConsoleWindow& console, const std::string& ending)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string last;
    int quiet = 0;
    while (std::chrono::steady_clock::now() < deadline)
    {
        WaitForEvents(10);
        std::string now = console.ShownText();
        quiet = now == last ? quiet + 1 : 0;
        last = std::move(now);
        const bool ends =
            last.size() >= ending.size() && last.compare(last.size() - ending.size(), ending.size(), ending) == 0;
        if (ends && quiet >= 20)
        {
            break;
        }
    }
    return last;
}
} // namespace

int main()
{
    if (!StartGtk())
    {
        std::printf("FAILED: no display\n");
        return 1;
    }
    // A watchdog: a write that blocks would otherwise hang the test.
    std::thread(
        []
        {
            std::this_thread::sleep_for(std::chrono::seconds(80));
            std::printf("FAILED: timed out (a write blocked)\n");
            std::fflush(stdout);
            std::_Exit(2);
        })
        .detach();

    Host host;
    ConsoleWindow console(host);
    const int fd = console.Open();
    Check(fd >= 0, "the console gives a descriptor");
    if (fd < 0)
        return 1;
    console.SetTitle("Quorvane Debug Console");

    // 300,000 lines (about 12 MB) while the main loop is not running: far beyond a pipe's buffer.
    std::string text;
    const int lines = 300000;
    for (int i = 1; i <= lines; ++i)
        text += "Quorvane flood line " + std::to_string(i) + "\n";
    const auto start = std::chrono::steady_clock::now();
    Check(WriteAll(fd, text), "a flood of output is written without the main loop running");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("wrote %zu bytes in %.2f s\n", text.size(), seconds);

    const std::string lastLine = "Quorvane flood line " + std::to_string(lines) + "\n";
    const std::string shown = SettledText(console, lastLine);
    Check(shown.size() >= lastLine.size() &&
              shown.compare(shown.size() - lastLine.size(), lastLine.size(), lastLine) == 0,
          "the window ends with the last line written");
    size_t shownLines = 0;
    for (char c : shown)
        shownLines += c == '\n' ? 1 : 0;
    std::printf("the window keeps %zu lines\n", shownLines);
    Check(shownLines > 1000 && shownLines < 20000, "the window keeps a capped number of recent lines");
    Check(shown.rfind("Quorvane flood line ", 0) == 0, "the window's first line is a whole line");

    // Closed: writing goes on without blocking and without SIGPIPE (which would end the process).
    console.Close();
    Check(!console.IsOpen() && console.ShownText().empty(), "closing removes the window");
    Check(WriteAll(fd, text), "writing after the window has gone neither blocks nor fails");
    close(fd);

    // A second console is a new, empty window.
    const int again = console.Open();
    Check(again >= 0, "the console opens again");
    WriteAll(again, "second console\n");
    const std::string second = SettledText(console, "second console\n");
    Check(second == "second console\n", "a new console shows only its own text");
    console.Close();
    close(again);

    std::printf("%s\n", g_failures == 0 ? "console flood: all checks passed" : "console flood: FAILED");
    return g_failures == 0 ? 0 : 1;
}
