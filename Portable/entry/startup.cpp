// Backend selection, the detached standard output and the numeric locale of the portable main.
#include "portable/startup.h"

#include "headless_script.h"
#include "portable/backend.h"
#include "portable/last_frame.h"
#include "portable/output_files.h"
#include "portable/recording.h"
#include "portable/settings.h"
#include "quorvane_version.h"

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace portable
{
namespace
{
// Names the file of one record's setting (none set: nothing) and asks whether it can be written,
// in place or through a file beside it that replaces it, without making anything.
bool PlanRecord(const char* setting, const char* what, bool replaced, std::string& error)
{
    const std::string path = Setting(setting);
    if (path.empty())
    {
        return true;
    }
    if (!PlanFile({setting, what, path}, error))
    {
        return false;
    }
    // The headless backend makes its output folder before the records are made: a record may go
    // in it.
    const std::string outputFolder = Setting(settings::kPlatform) == "headless" ? Setting(settings::kOut) : "";
    std::string why;
    if (replaced ? CanMakeFileBeside(path, why, outputFolder) : CanWriteInPlace(path, why, outputFolder))
    {
        return true;
    }
    error = std::string("Cannot write ") + what + " " + path + ": " + why + ".";
    return false;
}

const char* const kHeadlessHint = "set QUORVANE_PLATFORM=headless to run the program without a display";
} // namespace

bool StartBackendFromSettings(BackendStarter startDesktop, std::string& error)
{
    const std::string platform = Setting(settings::kPlatform);
    if (platform == "headless")
    {
        return StartHeadlessBackend(error) != nullptr;
    }
    if (!platform.empty() && platform != "desktop")
    {
        error = std::string(settings::kPlatform) + " must be \"headless\" or \"desktop\", not \"" +
                headless::ShownLine(platform) + "\".";
        return false;
    }
    if (startDesktop == nullptr)
    {
        error = std::string("This build has no desktop backend, so the program cannot open its window; ") +
                kHeadlessHint + ".";
        return false;
    }
    std::string why;
    if (startDesktop(why) != nullptr)
    {
        return true;
    }
    error = "No display is available for the program's window (" + why + "); " + kHeadlessHint + ".";
    return false;
}

bool PlanRunRecordsFromSettings(std::string& error)
{
    return PlanRecord(settings::kRecord, "the recording", false, error) &&
           PlanRecord(settings::kLastFrame, "the last frame to", true, error);
}

bool StartRunRecordsFromSettings(std::string& error)
{
    const std::string recording = Setting(settings::kRecord);
    if (!recording.empty())
    {
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        char when[32] = "an unknown time";
        if (gmtime_r(&now, &utc) != nullptr)
        {
            std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
        }
        const std::string platform = Setting(settings::kPlatform) == "headless" ? "headless" : "on the desktop";
        const std::vector<std::string> header = {
            std::string("Quorvane ") + QUORVANE_VERSION + ", session recorded " + platform + " on " + when + ".",
            "Replay it with QUORVANE_PLATFORM=headless QUORVANE_SCRIPT=<this file> QUORVANE_CLOCK=virtual quorvane",
        };
        if (!StartSessionRecording(recording, header, error))
        {
            return false;
        }
    }
    const std::string lastFrame = Setting(settings::kLastFrame);
    if (!lastFrame.empty())
    {
        KeepLastFrame(lastFrame); // its file was asked about with the others, by PlanRunRecordsFromSettings
    }
    // The backend's own files last: the only output whose start can fail for want of room (the
    // recording's header) has then started, so a refused start empties no transcript.
    IBackend* const backend = GetBackend();
    return backend == nullptr || backend->StartOutputs(error);
}

void IgnoreOutputSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void DetachStandardOutput()
{
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0)
    {
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
}

void UseClassicNumericLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}
} // namespace portable
