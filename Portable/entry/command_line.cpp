// --help, --version and the refusal of unknown arguments (command_line.h).
#include "command_line.h"

#include "headless_script.h"

#include "portable/exit_codes.h"
#include "portable/settings.h"
#include "quorvane_version.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace portable
{
namespace
{
constexpr std::size_t kColumns = 80;

// text after lead, broken into lines of at most kColumns at its blanks; the lines after the
// first start with indent blanks. A word longer than a line stands on a line of its own.
std::string Wrapped(const std::string& lead, const std::string& text, std::size_t indent)
{
    std::string result;
    std::string line = lead;
    bool lineHasWord = false;
    std::size_t at = 0;
    while (at < text.size())
    {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty())
        {
            continue;
        }
        if (lineHasWord && line.size() + 1 + word.size() > kColumns)
        {
            result += line + "\n";
            line = std::string(indent, ' ');
            lineHasWord = false;
        }
        line += (lineHasWord ? " " : "") + word;
        lineHasWord = true;
    }
    return result + line + "\n";
}

std::string Padded(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text + "  " : text + std::string(width - text.size(), ' ');
}
} // namespace

std::string VersionLine()
{
    return std::string(QUORVANE_NAME) + " " + QUORVANE_VERSION;
}

std::string HelpText(const std::string& headlessGuide)
{
    std::string text =
        "Usage: quorvane [--help | --version]\n"
        "\n" +
        Wrapped("",
                VersionLine() + ": an interactive 3-D demonstration of closed-form inverse kinematics for "
                                "a chain of two links. It opens one window; its File and Help menus hold "
                                "New Chain, the debug console, How To and About.",
                0) +
        "\n" +
        Wrapped("Keys: ",
                "W/S A/D R/F move the camera; J/G I/K Y/H the start point and keypad 6/4 "
                "7/1 8/2 the target along X, Y, Z; Enter solves.",
                6) +
        "\n"
        "Settings (environment variables):\n";
    // NAME=VALUES, then the meaning, in a column.
    const auto assignment = [](const settings::Described& setting)
    { return std::string(setting.name) + "=" + setting.values; };
    std::size_t width = 0;
    for (const settings::Described& setting : settings::kDescribed)
    {
        width = std::max(width, assignment(setting).size());
    }
    for (const settings::Described& setting : settings::kDescribed)
    {
        text += Wrapped(Padded("  " + assignment(setting), width + 4), setting.meaning, width + 4);
    }
    text += "\n"
            "The headless mode, its settings and script commands are described in\n" +
            Wrapped("  ", headlessGuide + ".", 2) +
            "\n"
            "Options:\n"
            "  -h, --help     print this help and exit\n"
            "  --version      print the name and version and exit\n"
            "\n"
            "Exit codes:\n"
            "  0    the program ended (its window closed, File > Exit)\n" +
            Padded("  " + std::to_string(kOutputFailedExitCode), 7) +
            "an output asked for could not be written whole\n" + Padded("  " + std::to_string(kRefusedExitCode), 7) +
            "an argument, a setting or the script was refused\n" +
            Padded("  " + std::to_string(kDisplayLostExitCode), 7) +
            "the connection to the display (X server, Wayland compositor) was lost\n" +
            Padded("  " + std::to_string(kConsoleClosedExitCode), 7) +
            "the debug console's close box ended the program\n"
            "  255  the program could not start (its window could not be made)\n";
    return text;
}

CommandLineAnswer AnswerCommandLine(int argc, const char* const argv[], const std::string& headlessGuide)
{
    CommandLineAnswer answer;
    if (argc < 2)
    {
        return answer;
    }
    answer.run = false;
    const std::string first = argv[1] != nullptr ? argv[1] : "";
    const bool help = first == "--help" || first == "-h";
    if ((help || first == "--version") && argc > 2)
    {
        const std::string next = argv[2] != nullptr ? argv[2] : "";
        answer.exitCode = kRefusedExitCode;
        answer.standardError = "quorvane: " + headless::ShownLine(first) + " takes nothing after it, not '" +
                               headless::ShownLine(next) + "'; try 'quorvane --help'.\n";
        return answer;
    }
    if (help)
    {
        answer.standardOutput = HelpText(headlessGuide);
        return answer;
    }
    if (first == "--version")
    {
        answer.standardOutput = VersionLine() + "\n";
        return answer;
    }
    const bool isOption = first.size() > 1 && first[0] == '-';
    answer.exitCode = kRefusedExitCode;
    answer.standardError = std::string("quorvane: ") + (isOption ? "unknown option" : "unexpected argument") + " '" +
                           headless::ShownLine(first) + "'; try 'quorvane --help'.\n";
    return answer;
}

std::string DocumentLocation(const std::string& document)
{
    const std::filesystem::path below = std::filesystem::path("share") / "doc" / "quorvane" / document;
    char executable[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length > 0)
    {
        executable[length] = '\0';
        const std::filesystem::path installed = std::filesystem::path(executable).parent_path() / ".." / below;
        std::error_code error;
        const std::filesystem::path found = std::filesystem::canonical(installed, error);
        if (!error)
        {
            return found.string();
        }
    }
    return document + " in the source folder (installed as " + below.string() + ")";
}
} // namespace portable
