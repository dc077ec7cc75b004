// The launcher of the whole-program tests and benchmarks: what the child is given (command,
// settings, folder, output files), how its end is told (exit code, signal), and that a child that
// overstays its deadline, or that the caller gives up on, is left running for the caller to end.
#include "ChildProcess.h"

#include "TextFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using harness::ChildProcess;
using harness::LaunchOptions;
using harness::WaitOutcome;

// A folder of the running test's own (CTest runs the tests side by side).
std::string Folder()
{
    const std::string folder = std::string(QUORVANE_TEST_OUTPUT_DIR) + "/child-process/" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder);
    return folder;
}

// A shell command run with the given settings, its output in the test folder.
ChildProcess Shell(const std::string& script, const harness::Settings& settings = {},
                   const std::vector<std::string>& removed = {})
{
    LaunchOptions options;
    options.command = {"sh", "-c", script};
    options.settings = settings;
    options.removed = removed;
    options.folder = Folder();
    options.outputPath = Folder() + "/out.txt";
    options.errorPath = Folder() + "/err.txt";
    std::filesystem::remove(options.outputPath);
    return ChildProcess(options);
}

std::string Output()
{
    return test_support::ReadTextFile(Folder() + "/out.txt");
}

TEST(ChildProcess, TellsHowTheChildEnded)
{
    struct Ending
    {
        const char* script;
        bool exited;
        int exitCode;
        int signal;
    };
    const Ending endings[] = {
        {"exit 0", true, 0, 0},
        {"exit 3", true, 3, 0},
        {"exit 255", true, 255, 0},
        {"kill -TERM $$", false, -1, SIGTERM},
    };
    for (const Ending& ending : endings)
    {
        ChildProcess child = Shell(ending.script);
        ASSERT_TRUE(child.Started()) << ending.script;
        ASSERT_EQ(child.Wait(), WaitOutcome::Ended) << ending.script;
        EXPECT_EQ(child.Exited(), ending.exited) << ending.script;
        EXPECT_EQ(child.ExitCode(), ending.exitCode) << ending.script;
        EXPECT_EQ(child.Signal(), ending.signal) << ending.script;
        EXPECT_EQ(child.Succeeded(), ending.exited && ending.exitCode == 0) << ending.script;
        EXPECT_GE(child.ProcessorSeconds(), 0.0) << ending.script;
    }
}

TEST(ChildProcess, GivesTheChildItsSettingsFolderAndOutputs)
{
    setenv("QUORVANE_CHILD_KEPT", "kept", 1);
    setenv("QUORVANE_CHILD_REMOVED", "removed", 1);
    setenv("QUORVANE_CHILD_REPLACED", "old", 1);
    ChildProcess child =
        Shell("printf '%s|%s|%s|%s|' \"$QUORVANE_CHILD_KEPT\" \"${QUORVANE_CHILD_REMOVED-unset}\" "
              "\"$QUORVANE_CHILD_REPLACED\" \"$QUORVANE_CHILD_ADDED\"; pwd; echo to-error >&2; "
              "read line; echo \"read $?\"",
              {{"QUORVANE_CHILD_REPLACED", "new"}, {"QUORVANE_CHILD_ADDED", "a = b"}}, {"QUORVANE_CHILD_REMOVED"});
    ASSERT_EQ(child.Wait(), WaitOutcome::Ended);
    EXPECT_TRUE(child.Succeeded());
    char real[4096];
    ASSERT_NE(realpath(Folder().c_str(), real), nullptr);
    // Standard input is /dev/null: the read finds its end at once and fails.
    EXPECT_EQ(Output(), "kept|unset|new|a = b|" + std::string(real) + "\nread 1\n");
    EXPECT_EQ(test_support::ReadTextFile(Folder() + "/err.txt"), "to-error\n");
    unsetenv("QUORVANE_CHILD_KEPT");
    unsetenv("QUORVANE_CHILD_REMOVED");
    unsetenv("QUORVANE_CHILD_REPLACED");
}

TEST(ChildProcess, DoesNotStartAProgramThatIsNotThere)
{
    EXPECT_FALSE(ChildProcess({"quorvane-no-such-program"}).Started());
    EXPECT_FALSE(ChildProcess(LaunchOptions{}).Started());
    // A path is executed as given: the child starts and ends with 127.
    ChildProcess missing({"/nonexistent/quorvane"});
    ASSERT_TRUE(missing.Started());
    ASSERT_EQ(missing.Wait(), WaitOutcome::Ended);
    EXPECT_EQ(missing.ExitCode(), 127);
}

TEST(ChildProcess, LeavesAnOverstayingChildRunningUntilKilledOrStopped)
{
    ChildProcess child({"sleep", "30"});
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.WaitUntil(ChildProcess::Clock::now() + std::chrono::milliseconds(20)), WaitOutcome::TimedOut);
    int asked = 0;
    EXPECT_EQ(child.WaitUntil(ChildProcess::Clock::time_point::max(), [&asked] { return ++asked == 3; }),
              WaitOutcome::GaveUp);
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(child.Running());
    child.Kill();
    EXPECT_FALSE(child.Running());
    EXPECT_EQ(child.Signal(), SIGKILL);

    // Stop asks first: a child that ends on SIGTERM is not killed.
    ChildProcess polite({"sleep", "30"});
    polite.Stop();
    EXPECT_EQ(polite.Signal(), SIGTERM);
    // One that ignores SIGTERM is killed after the grace time.
    ChildProcess stubborn = Shell("trap '' TERM; echo ready; while :; do sleep 0.01; done");
    while (Output().empty())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stubborn.Stop(std::chrono::milliseconds(50));
    EXPECT_EQ(stubborn.Signal(), SIGKILL);
}

// The object owns its child: moving hands it over, and the last owner stops it.
TEST(ChildProcess, StopsItsChildWhenItGoes)
{
    pid_t id = -1;
    {
        ChildProcess first({"sleep", "30"});
        ChildProcess second = std::move(first);
        EXPECT_FALSE(first.Started());
        id = second.Id();
        ASSERT_GT(id, 0);
        EXPECT_EQ(::kill(id, 0), 0);
    }
    EXPECT_NE(::kill(id, 0), 0) << "the child outlived its owner";
}
} // namespace

// The child keeps the descriptors passed on to it and none of the others this process holds: a
// pipe's write end left open in a child would keep its reader from ever seeing the end.
TEST(ChildProcess, PassesOnOnlyTheDescriptorsNamed)
{
    int stray[2];
    int passed[2];
    ASSERT_EQ(::pipe(stray), 0);
    ASSERT_EQ(::pipe(passed), 0);
    LaunchOptions options;
    options.command = {"sh", "-c", "echo passed >&" + std::to_string(passed[1]) + "; exec sleep 60"};
    options.passedOn = {passed[1]};
    ChildProcess child(options);
    ASSERT_TRUE(child.Started());
    ::close(stray[1]);
    ::close(passed[1]);

    char text[16] = {};
    EXPECT_EQ(::read(passed[0], text, sizeof text - 1), 7);
    EXPECT_STREQ(text, "passed\n");
    // With no writer left, the stray pipe's end comes at once; a leaked write end would hold it
    // for as long as the child sleeps.
    pollfd ended = {stray[0], POLLIN, 0};
    EXPECT_EQ(::poll(&ended, 1, 20000), 1);
    EXPECT_EQ(::read(stray[0], text, sizeof text), 0);
    child.Kill();
    ::close(stray[0]);
    ::close(passed[0]);
}
