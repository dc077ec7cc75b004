// --help and --version whose text cannot be written whole: into a full device, with standard
// output closed, into a pipe nobody reads, beyond the file size limit. Each ends with exit code 1
// (never 0, never a signal), and a file that took part of the text ends with its last whole line.
// The same table runs against the WebAssembly program in node (QUORVANE_TEST_PROGRAM), where one
// case differs (docs/web.md): node gives a process started with standard output closed /dev/null
// in its place, so the answer is written there and the program ends with 0.
#include "ChildProcess.h"
#include "ProgramRun.h"
#include "TextFile.h"

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>

namespace app_test
{
namespace
{
namespace fs = std::filesystem;

struct AnswerCase
{
    const char* name;
    const char* shell; // run by sh -c in the case's folder, the program's words as "$@"
    bool partFile;     // the text went to answer.txt, cut short
    int nodeExitCode = 1;
};

const AnswerCase kAnswers[] = {
    {"HelpIntoAFullDevice", "\"$@\" --help > /dev/full", false},
    {"VersionIntoAFullDevice", "\"$@\" --version > /dev/full", false},
    {"HelpWithStandardOutputClosed", "\"$@\" --help >&-", false, 0},
    {"VersionWithStandardOutputClosed", "\"$@\" --version >&-", false, 0},
    // A FIFO opened for writing, then its only reader closed: every write finds no reader.
    {"HelpIntoAPipeNobodyReads", "mkfifo pipe && exec 4<>pipe 5>pipe 4<&- && \"$@\" --help >&5", false},
    {"HelpBeyondTheFileSizeLimit", "prlimit --fsize=1000 \"$@\" --help > answer.txt", true},
};

// Runs sh -c shell with the program's words in folder; the exit code, or -1 for a signal.
int RunShell(const std::string& folder, const std::string& shell, std::string& errors)
{
    harness::LaunchOptions launch;
    launch.command = {"sh", "-c", shell, "sh"};
    for (const std::string& word : test_support::ProgramCommand())
    {
        launch.command.push_back(word);
    }
    launch.folder = folder;
    launch.errorPath = folder + "/stderr.txt";
    harness::ChildProcess program(launch);
    if (!program.Started() || program.WaitUntil(harness::ChildProcess::Clock::now() + std::chrono::seconds(30)) !=
                                  harness::WaitOutcome::Ended)
    {
        program.Kill();
        return -2;
    }
    errors = test_support::ReadTextFile(launch.errorPath);
    return program.Exited() ? program.ExitCode() : -1;
}

bool RunsInNode()
{
    return test_support::ProgramCommand().front() != test_support::ProgramPath();
}

class AnswerCutShort : public ::testing::TestWithParam<AnswerCase>
{
};

TEST_P(AnswerCutShort, EndsWith1AndWholeLines)
{
    const AnswerCase& each = GetParam();
    const fs::path folder = fs::path(QUORVANE_TEST_OUTPUT_DIR) / "answers" / each.name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string errors;
    ASSERT_EQ(RunShell(folder.string(), "\"$@\" --help > whole.txt", errors), 0) << errors;
    const std::string whole = test_support::ReadTextFile((folder / "whole.txt").string());
    ASSERT_GT(whole.size(), 1000u) << "the help must be longer than the limit the case sets";

    EXPECT_EQ(RunShell(folder.string(), each.shell, errors), RunsInNode() ? each.nodeExitCode : 1) << errors;
    if (each.partFile)
    {
        const std::string part = test_support::ReadTextFile((folder / "answer.txt").string());
        ASSERT_FALSE(part.empty());
        EXPECT_LE(part.size(), 1000u);
        EXPECT_EQ(part.back(), '\n') << "the line cut short is cut back off";
        EXPECT_EQ(whole.compare(0, part.size(), part), 0) << "the lines written are the help's first";
    }
}

INSTANTIATE_TEST_SUITE_P(CommandLine, AnswerCutShort, ::testing::ValuesIn(kAnswers),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });
} // namespace
} // namespace app_test
