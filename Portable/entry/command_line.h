// The Linux program's own command line, answered by the portable `main` before any backend
// starts. The system takes nothing from its command line (WinMain is handed an empty one, as a
// Windows shortcut would): here only --help and --version are understood, and anything else is
// refused, so that a mistyped option never starts the program silently.
#pragma once

#include <string>

namespace portable
{
// What the command line asks of the entry. When `run` is true the program starts and nothing is
// printed; otherwise the entry writes the two texts to standard output and standard error and
// ends with `exitCode` (0 after --help or --version, 2 for an argument it does not know).
struct CommandLineAnswer
{
    bool run = true;
    int exitCode = 0;
    std::string standardOutput;
    std::string standardError;
};

// The command line is empty, or one --help (-h) or --version alone; anything else, an argument
// after either of them included, is refused with exit code 2. `headlessGuide` is where the user
// can read about the headless mode (DocumentLocation("docs/headless.md")).
CommandLineAnswer AnswerCommandLine(int argc, const char* const argv[], const std::string& headlessGuide);

// The --help text, every line within 80 columns: what the program is, its keys, its settings
// and where the headless mode is described.
std::string HelpText(const std::string& headlessGuide);

// "Quorvane <version>", the --version line without its line end.
std::string VersionLine();

// Where a document of this executable is, named by its path in the source folder (README.md,
// docs/headless.md): the installed copy beside it (<prefix>/share/doc/quorvane/<document>, from
// <prefix>/bin), else a pointer into the source folder for a program run from its build folder.
std::string DocumentLocation(const std::string& document);
} // namespace portable
