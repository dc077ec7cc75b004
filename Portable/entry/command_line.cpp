// --help, --version and the refusal of unknown arguments (command_line.h).
#include "command_line.h"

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
// The settings the platform reads, as the help lists them: name, values, meaning.
struct Setting
{
    const char* name;
    const char* meaning;
};

const Setting kSettings[] = {
    {"QUORVANE_PLATFORM=headless|desktop", "run without a display, scripted; or in a window (the default)"},
    {"QUORVANE_SCRIPT=FILE", "the headless run's input, one command a line"},
    {"QUORVANE_OUT=DIR", "where a headless run writes console.txt, debug.txt and its captures"},
    {"QUORVANE_CLOCK=virtual|real", "a virtual millisecond clock (same run every time), or the system's"},
    {"QUORVANE_RECORD=FILE", "record the session, on the desktop or headless, as a headless script"},
    {"QUORVANE_LAST_FRAME=FILE", "write the last frame to FILE, a PNG file, when the program ends"},
};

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
    std::string text = "Usage: quorvane [--help | --version]\n"
                       "\n" +
                       VersionLine() +
                       ": an interactive 3-D demonstration of\n"
                       "closed-form inverse kinematics for a chain of two links. It opens one window;\n"
                       "its File and Help menus hold New Chain, the debug console, How To and About.\n"
                       "\n"
                       "Keys: W/S A/D R/F move the camera; J/G I/K Y/H the start point and keypad 6/4 7/1 8/2 "
                       "the target along X, Y, Z; Enter solves.\n"
                       "\n"
                       "Settings (environment variables):\n";
    std::size_t width = 0;
    for (const Setting& setting : kSettings)
    {
        width = std::max(width, std::strlen(setting.name));
    }
    for (const Setting& setting : kSettings)
    {
        text += "  " + Padded(setting.name, width + 2) + setting.meaning + "\n";
    }
    text += "\n"
            "The headless mode, its settings and script commands are described in\n  " +
            headlessGuide +
            ".\n"
            "\n"
            "Options:\n"
            "  -h, --help     print this help and exit\n"
            "  --version      print the name and version and exit\n";
    return text;
}

CommandLineAnswer AnswerCommandLine(int argc, const char* const argv[], const std::string& headlessGuide)
{
    CommandLineAnswer answer;
    for (int index = 1; index < argc; ++index)
    {
        const std::string argument = argv[index] != nullptr ? argv[index] : "";
        answer.run = false;
        if (argument == "--help" || argument == "-h")
        {
            answer.standardOutput = HelpText(headlessGuide);
            return answer;
        }
        if (argument == "--version")
        {
            answer.standardOutput = VersionLine() + "\n";
            return answer;
        }
        const bool isOption = argument.size() > 1 && argument[0] == '-';
        answer.exitCode = 2;
        answer.standardError = std::string("quorvane: ") + (isOption ? "unknown option" : "unexpected argument") +
                               " '" + argument + "'; try 'quorvane --help'.\n";
        return answer;
    }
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
