// A disk that fills up while the program records and at its end writes the last frame: the
// recording ends in its last whole line, says where it stopped and replays; the last frame
// leaves the earlier picture as it was, with no temporary file left behind; the run ends with the
// failure code 1. Twice: on a real full disk (a 64 KiB tmpfs, mounted in a mount namespace of
// the run's own, where the machine lets the test mount one: as root), and under a file size
// limit (prlimit --fsize), which makes every write fail beyond 16 KiB wherever the files are.
#include "ChildProcess.h"
#include "ProgramRun.h"
#include "TextFile.h"

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>

namespace app_test
{
namespace
{
namespace fs = std::filesystem;
using ::testing::HasSubstr;

const char* const kEarlierPicture = "an earlier picture";

// Far more than either disk holds: 8,000 lines, some 88 KB.
std::string LongSession()
{
    std::string script;
    for (int i = 0; i < 4000; ++i)
    {
        script += "down RETURN\nup RETURN\n";
    }
    return script;
}

enum class Disk
{
    Tmpfs,        // a 64 KiB tmpfs
    FileSizeLimit // prlimit --fsize=16384
};

struct FullDiskRun
{
    bool mounted = true; // false: no tmpfs could be mounted here (the reason in errors)
    bool ended = false;
    int exitCode = -1;
    std::string errors;
    fs::path disk; // the files the program wrote there (copied out of the tmpfs)
};

FullDiskRun RunOnAFullDisk(Disk kind, const std::string& name)
{
    const fs::path root = fs::path(QUORVANE_TEST_OUTPUT_DIR) / "full-disk" / name;
    fs::remove_all(root);
    fs::create_directories(root / "out");
    fs::create_directories(root / "disk");
    std::ofstream(root / "session.script") << LongSession();
    std::ofstream(root / "disk" / "last.png") << kEarlierPicture;

    harness::LaunchOptions launch;
    launch.folder = root.string();
    launch.errorPath = (root / "stderr.txt").string();
    launch.settings = {{"QUORVANE_PLATFORM", "headless"},
                       {"QUORVANE_CLOCK", "virtual"},
                       {"QUORVANE_SCRIPT", "session.script"},
                       {"QUORVANE_OUT", "out"},
                       {"QUORVANE_RECORD", "disk/recording.script"},
                       {"QUORVANE_LAST_FRAME", "disk/last.png"}};
    if (kind == Disk::Tmpfs)
    {
        // The tmpfs lives as long as its namespace: what the program left is copied out after it.
        fs::create_directories(root / "mount");
        launch.command = {"unshare",
                          "-m",
                          "sh",
                          "-c",
                          "mount -t tmpfs -o size=64k quorvane-full-disk mount || exit 97; mv disk/last.png mount/; "
                          "QUORVANE_RECORD=mount/recording.script QUORVANE_LAST_FRAME=mount/last.png \"$0\"; rc=$?; "
                          "cp -a mount/. disk/; exit $rc",
                          test_support::ProgramPath()};
    }
    else
    {
        launch.command = {"prlimit", "--fsize=16384", test_support::ProgramPath()};
    }
    harness::ChildProcess program(launch);
    FullDiskRun run;
    run.disk = root / "disk";
    if (!program.Started())
    {
        return run;
    }
    run.ended = program.WaitUntil(harness::ChildProcess::Clock::now() + std::chrono::seconds(60)) ==
                harness::WaitOutcome::Ended;
    program.Kill();
    run.errors = test_support::ReadTextFile(launch.errorPath);
    run.exitCode = program.Exited() ? program.ExitCode() : -1;
    run.mounted = kind != Disk::Tmpfs || (run.exitCode != 97 && run.errors.find("unshare:") == std::string::npos);
    return run;
}

class FullDisk : public ::testing::TestWithParam<Disk>
{
};

TEST_P(FullDisk, CutsTheRecordingAtAWholeLineKeepsTheEarlierPictureAndEndsWith1)
{
    const FullDiskRun run = RunOnAFullDisk(GetParam(), GetParam() == Disk::Tmpfs ? "tmpfs" : "fsize");
    if (!run.mounted)
    {
        GTEST_SKIP() << "no tmpfs can be mounted here (run as root, with unshare): " << run.errors;
    }
    ASSERT_TRUE(run.ended) << "the program did not end";
    EXPECT_EQ(run.exitCode, 1) << run.errors;

    // The recording stops at its last whole line, and says which.
    const std::string recording = test_support::ReadTextFile((run.disk / "recording.script").string());
    ASSERT_FALSE(recording.empty());
    EXPECT_LT(recording.size(), 70000u);
    EXPECT_EQ(recording.back(), '\n') << "the recording ends in a whole line";
    std::smatch said;
    const std::regex stopped("the recording stops after line ([0-9]+), the last whole line on file\\.");
    ASSERT_TRUE(std::regex_search(run.errors, said, stopped)) << run.errors;
    EXPECT_EQ(std::to_string(test_support::SplitLines(recording).size()), said[1].str());

    // The last frame could not be written: the earlier picture stays, and nothing beside it.
    EXPECT_THAT(run.errors, HasSubstr("quorvane: cannot write the last frame to "));
    EXPECT_THAT(run.errors, HasSubstr("; what was there is left as it was."));
    EXPECT_EQ(test_support::ReadTextFile((run.disk / "last.png").string()), kEarlierPicture);
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(run.disk))
    {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("recording.script", "last.png"));

    // The cut recording replays, up to its last line.
    test_support::ProgramRunOptions replay;
    replay.script = recording;
    const test_support::ProgramRunResult replayed = test_support::RunProgram("full-disk-replay", replay);
    EXPECT_TRUE(replayed.exited && replayed.exitCode == 0) << replayed.Describe();
    EXPECT_EQ(replayed.stderrText, "");
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDisk, ::testing::Values(Disk::Tmpfs, Disk::FileSizeLimit),
                         [](const ::testing::TestParamInfo<Disk>& info)
                         { return info.param == Disk::Tmpfs ? "Tmpfs64KiB" : "FileSizeLimit16KiB"; });
} // namespace
} // namespace app_test
