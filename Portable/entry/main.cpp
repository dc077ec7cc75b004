// The program's `main` on this platform: answers --help and --version (and refuses any other
// argument) before anything starts, starts the backend the settings ask for, gives the program
// the standard output and locale a Windows GUI program has, and hands over to WinMain
// (Source/cApplication.cpp) as Windows would: the program's instance, no previous instance, an
// empty command line, SW_SHOWNORMAL. Its result is the exit code. Around the program run the
// platform's own records of the run (QUORVANE_RECORD, QUORVANE_LAST_FRAME).
#include "answer_output.h"
#include "command_line.h"
#include "portable/exit_codes.h"
#include "portable/output_files.h"
#include "portable/recording.h"
#include "portable/startup.h"
#include "portable/win32_api.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// The desktop backend exists when the program links it (Portable/backends/gtk.cmake); in the web
// page's module the page is the desktop (Portable/backends/browser.cmake).
#if defined(QUORVANE_HAVE_BROWSER_BACKEND)
constexpr portable::BackendStarter kDesktopBackend = portable::StartBrowserBackend;
#elif defined(QUORVANE_HAVE_DESKTOP_BACKEND)
constexpr portable::BackendStarter kDesktopBackend = portable::StartDesktopBackend;
#else
constexpr portable::BackendStarter kDesktopBackend = nullptr;
#endif
} // namespace

int main(int argc, char* argv[])
{
    portable::IgnoreOutputSignals();
    const portable::CommandLineAnswer answer =
        portable::AnswerCommandLine(argc, argv, portable::DocumentLocation("docs/headless.md"));
    if (!answer.run)
    {
        const bool written = portable::WriteAnswerToStandardOutput(answer.standardOutput);
        std::fputs(answer.standardError.c_str(), stderr);
        // Help that could not be written (a full disk, a closed pipe) is not a success.
        return written ? answer.exitCode : portable::kOutputFailedExitCode;
    }
    // Every file the run writes is named, and checked, before any is made; a start refused
    // after some were made removes them again.
    std::string error;
    if (!portable::PlanRunRecordsFromSettings(error) || !portable::StartBackendFromSettings(kDesktopBackend, error) ||
        !portable::StartRunRecordsFromSettings(error))
    {
        portable::UndoRefusedStart();
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        return portable::kRefusedExitCode;
    }
    portable::DetachStandardOutput();
    portable::UseClassicNumericLocale();
    static char emptyCommandLine[] = "";
    const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, emptyCommandLine, SW_SHOWNORMAL);
    portable::EndRun();
    const int finalCode = portable::ExitCodeAfterOutputs(exitCode);
#ifdef __EMSCRIPTEN__
    // Once the program has slept (Asyncify unwinds and rewinds main), returning from main ends
    // nothing: the runtime only learns of the end, and the exit code, from an explicit exit.
    std::exit(finalCode);
#endif
    return finalCode;
}
