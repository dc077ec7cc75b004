// An interrupt or a kill that comes while a PNG is being written (a capture, or the last frame at
// the end), at a known point: strace delivers the signal at the call that sets the temporary
// file's permissions, which exists then. The program still ends by that signal, but only once the
// file is in place: no temporary file is left beside it. The native program only: WebAssembly has
// no signal mask (docs/web.md).
#include "ChildProcess.h"
#include "ProgramRun.h"
#include "TextFile.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>

namespace app_test
{
namespace
{
namespace fs = std::filesystem;

struct InterruptCase
{
    const char* name;
    const char* signal; // as strace names it
    int number;
    bool lastFrame; // the last frame (QUORVANE_LAST_FRAME=out/last.png), else a capture (out/a.png)
};

const InterruptCase kInterrupts[] = {
    {"CaptureInterrupted", "SIGINT", SIGINT, false},
    {"CaptureTerminated", "SIGTERM", SIGTERM, false},
    {"LastFrameInterrupted", "SIGINT", SIGINT, true},
    {"LastFrameHungUp", "SIGHUP", SIGHUP, true},
};

class InterruptedWrite : public ::testing::TestWithParam<InterruptCase>
{
};

TEST_P(InterruptedWrite, EndsByTheSignalLeavingNoTemporaryFile)
{
    const InterruptCase& each = GetParam();
    const fs::path folder = fs::path(QUORVANE_TEST_OUTPUT_DIR) / "interrupted" / each.name;
    fs::remove_all(folder);
    fs::create_directories(folder / "out");
    std::ofstream(folder / "run.script") << (each.lastFrame ? "frames 2\n" : "frames 2\ncapture a\nframes 2\n");

    harness::LaunchOptions launch;
    launch.command = {"strace",
                      "-f",
                      "-o",
                      "/dev/null",
                      "-e",
                      "trace=fchmod",
                      "-e",
                      std::string("inject=fchmod:signal=") + each.signal,
                      test_support::ProgramPath()};
    launch.folder = folder.string();
    launch.errorPath = (folder / "stderr.txt").string();
    launch.settings = {{"QUORVANE_PLATFORM", "headless"},
                       {"QUORVANE_CLOCK", "virtual"},
                       {"QUORVANE_SCRIPT", "run.script"},
                       {"QUORVANE_OUT", "out"}};
    if (each.lastFrame)
    {
        launch.settings.push_back({"QUORVANE_LAST_FRAME", "out/last.png"});
    }
    harness::ChildProcess program(launch);
    ASSERT_TRUE(program.Started());
    ASSERT_EQ(program.WaitUntil(harness::ChildProcess::Clock::now() + std::chrono::seconds(60)),
              harness::WaitOutcome::Ended);
    const std::string errors = test_support::ReadTextFile(launch.errorPath);
    ASSERT_THAT(errors, ::testing::Not(::testing::HasSubstr("strace:"))) << "strace could not run the program";
    EXPECT_FALSE(program.Exited()) << "exit code " << program.ExitCode() << ": " << errors;
    EXPECT_EQ(program.Signal(), each.number);
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "out"))
    {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {each.lastFrame ? "last.png" : "a.png", "console.txt", "debug.txt"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

INSTANTIATE_TEST_SUITE_P(Outputs, InterruptedWrite, ::testing::ValuesIn(kInterrupts),
                         [](const ::testing::TestParamInfo<InterruptCase>& info) { return info.param.name; });
} // namespace
} // namespace app_test
