// The Linux program's command line: --help and --version answer and end, anything else is
// refused in one line with exit code 2, and no arguments at all start the program.
#include "command_line.h"

#include "quorvane_version.h"

#include <gmock/gmock.h>

#include <sstream>

#include <vector>

namespace
{
using ::testing::HasSubstr;

portable::CommandLineAnswer Answer(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "quorvane");
    return portable::AnswerCommandLine(static_cast<int>(arguments.size()), arguments.data(), "/doc/docs/headless.md");
}

TEST(CommandLine, NoArgumentsStartTheProgramSilently)
{
    const portable::CommandLineAnswer answer = Answer({});
    EXPECT_TRUE(answer.run);
    EXPECT_EQ(answer.standardOutput, "");
    EXPECT_EQ(answer.standardError, "");
}

struct Case
{
    std::vector<const char*> arguments;
    int exitCode;
    const char* standardOutputStart; // the start of what goes to standard output
    const char* standardError;       // all that goes to standard error
};

TEST(CommandLine, OneHelpOrVersionAloneIsAnsweredAndAnythingElseRefused)
{
    const std::string version = std::string("Quorvane ") + QUORVANE_VERSION + "\n";
    const Case cases[] = {
        {{"--help"}, 0, "Usage: quorvane [--help | --version]\n", ""},
        {{"-h"}, 0, "Usage: quorvane [--help | --version]\n", ""},
        {{"--version"}, 0, version.c_str(), ""},
        // Nothing may follow --help or --version.
        {{"--version", "--help"},
         2,
         "",
         "quorvane: --version takes nothing after it, not '--help'; try 'quorvane --help'.\n"},
        {{"--help", "--bogus"},
         2,
         "",
         "quorvane: --help takes nothing after it, not '--bogus'; try 'quorvane --help'.\n"},
        {{"-h", "x"}, 2, "", "quorvane: -h takes nothing after it, not 'x'; try 'quorvane --help'.\n"},
        {{"--version", "x"}, 2, "", "quorvane: --version takes nothing after it, not 'x'; try 'quorvane --help'.\n"},
        {{"--bogus"}, 2, "", "quorvane: unknown option '--bogus'; try 'quorvane --help'.\n"},
        {{"-x", "--help"}, 2, "", "quorvane: unknown option '-x'; try 'quorvane --help'.\n"},
        {{"--Help"}, 2, "", "quorvane: unknown option '--Help'; try 'quorvane --help'.\n"},
        {{"--help=x"}, 2, "", "quorvane: unknown option '--help=x'; try 'quorvane --help'.\n"},
        {{"file.txt"}, 2, "", "quorvane: unexpected argument 'file.txt'; try 'quorvane --help'.\n"},
        {{"-"}, 2, "", "quorvane: unexpected argument '-'; try 'quorvane --help'.\n"},
        {{""}, 2, "", "quorvane: unexpected argument ''; try 'quorvane --help'.\n"},
    };
    for (const Case& c : cases)
    {
        const portable::CommandLineAnswer answer = Answer(c.arguments);
        SCOPED_TRACE(c.arguments.front());
        EXPECT_FALSE(answer.run);
        EXPECT_EQ(answer.exitCode, c.exitCode);
        EXPECT_EQ(answer.standardOutput.rfind(c.standardOutputStart, 0), 0u) << answer.standardOutput;
        EXPECT_EQ(answer.standardError, c.standardError);
    }
}

TEST(CommandLine, HelpSaysWhatTheProgramIsItsKeysSettingsAndWhereTheHeadlessModeIsDescribed)
{
    const std::string help = portable::HelpText("/doc/docs/headless.md");
    EXPECT_THAT(help, HasSubstr("demonstration of closed-form inverse"));
    EXPECT_THAT(help, HasSubstr("Keys: W/S A/D R/F move the camera;"));
    EXPECT_THAT(help, HasSubstr("Enter solves."));
    // Which settings it lists, and that each is documented, is Install's settings_documented.sh.
    EXPECT_THAT(help, HasSubstr("Settings (environment variables):\n  QUORVANE_PLATFORM=headless|desktop "));
    EXPECT_THAT(
        help,
        HasSubstr("The headless mode, its settings and script commands are described in\n  /doc/docs/headless.md.\n"));
    EXPECT_THAT(help, HasSubstr("--version"));
    for (const char* code :
         {"\n  0    ", "\n  1    ", "\n  2    ", "\n  3    the connection to the display", "\n  58   ", "\n  255  "})
    {
        EXPECT_THAT(help, HasSubstr(code)) << code;
    }
}

// In an 80-column terminal no line of the help is broken, the fallback pointer to the source
// folder's guide included.
TEST(CommandLine, EveryLineOfTheHelpFitsEightyColumns)
{
    for (const std::string& guide :
         {std::string("/usr/share/doc/quorvane/docs/headless.md"), portable::DocumentLocation("docs/headless.md")})
    {
        const std::string help = portable::HelpText(guide);
        std::istringstream lines(help);
        std::string line;
        while (std::getline(lines, line))
        {
            EXPECT_LE(line.size(), 80u) << line;
        }
    }
}

TEST(CommandLine, TheDocumentsOfABuildFolderProgramArePointedAtInTheSourceFolder)
{
    // The test program is not installed, so there is no share/doc/quorvane beside it.
    EXPECT_EQ(portable::DocumentLocation("docs/headless.md"),
              "docs/headless.md in the source folder (installed as share/doc/quorvane/docs/headless.md)");
}
} // namespace
