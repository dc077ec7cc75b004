// Recording a headless session (QUORVANE_RECORD) and replaying it: the recording is the script of
// the input the program took, it replays to the same transcript and frames, and a recording cut
// off anywhere (the program killed) still replays. QUORVANE_LAST_FRAME is checked on the way.
#include "Scenario.h"
#include "TextFile.h"

#include <portable/png_file.h>

#include <gmock/gmock.h>

#include <iterator>
#include <random>
#include <regex>

namespace app_test
{
namespace
{
using ::testing::HasSubstr;

const char* const kRecording = "recording.script"; // in the run's folder (the program runs there)
const char* const kLastFrame = "last-frame.png";

std::string RunName(const std::string& suffix)
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + suffix;
    for (char& c : name)
    {
        if (c == '/')
        {
            c = '_';
        }
    }
    return name;
}

test_support::ProgramRunResult RecordRun(const std::string& script, const std::string& suffix = "")
{
    test_support::ProgramRunOptions options;
    options.script = script;
    options.env = {{"QUORVANE_RECORD", kRecording}, {"QUORVANE_LAST_FRAME", kLastFrame}};
    return test_support::RunProgram(RunName(suffix), options);
}

// The recording's script lines: everything after its header comments.
std::vector<std::string> Body(const std::string& recording)
{
    std::vector<std::string> lines = test_support::SplitLines(recording);
    size_t first = 0;
    while (first < lines.size() && lines[first].rfind("#", 0) == 0)
    {
        ++first;
    }
    return std::vector<std::string>(lines.begin() + static_cast<ptrdiff_t>(first), lines.end());
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
    {
        text += line + "\n";
    }
    return text;
}

portable::Image32 Picture(const test_support::ProgramRunResult& run, const std::string& name)
{
    portable::Image32 image;
    std::string error;
    EXPECT_TRUE(portable::ReadPng(run.folder + "/" + name, &image, &error)) << error << "\n" << run.Describe();
    return image;
}

void ExpectSamePicture(const portable::Image32& a, const portable::Image32& b)
{
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    EXPECT_GT(a.width, 0);
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
    {
        differing += a.pixels[i] != b.pixels[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u) << "pixels that differ";
}

// ---- what a recording holds ------------------------------------------------------------------

// Scripts written as the recorder writes: their recording is the script itself.
struct IdentityCase
{
    const char* name;
    const char* script;
    int exitCode;
};

const IdentityCase kIdentityCases[] = {
    {"EveryKindOfInputEndingWithAltF4",
     "frames 3\ndown A\nframes 2\nrepeat A\nup A\ndown NUMPAD8\nframes 4\nup NUMPAD8\n"
     "menu ID_FILE_OPENDEBUGCONSOLE\ndown RETURN\nup RETURN\nframes 1\n"
     // New Chain: OK after the two lengths (the second with blanks before it), Escape, the close box
     "menu ID_FILE_NEWCHAIN\nframes 2\ntype IDC_LINK1LENGTH 1.5\ntype IDC_LINK2LENGTH   0.5\nclick 1\ndown RETURN\nup "
     "RETURN\n"
     "menu ID_FILE_NEWCHAIN\ntype IDC_LINK1LENGTH 9\nescape\nmenu ID_FILE_NEWCHAIN\nclose\n"
     // How To with a key held in the main window meanwhile; About left with Escape and the close box
     "menu ID_HELP_HOWTO\ndown J\nframes 3\nup J\nok\nmenu ID_HELP_ABOUT\nescape\nmenu ID_HELP_ABOUT\nclose\n"
     "down F10\nup F10\nmenu ID_FILE_CLOSEDEBUGCONSOLE\nframes 2\ndown ALT\ndown F4\n",
     0},
    {"EndingWithTheMainWindowsCloseBoxWhileAMessageBoxIsOpen",
     "frames 2\nmenu ID_HELP_ABOUT\ndown S\nframes 2\nup S\nclose-main\n", 0},
    {"EndingWithTheConsolesCloseBox", "menu ID_FILE_OPENDEBUGCONSOLE\ndown 13\nup 13\nframes 5\nconsole-close\n", 58},
};

class RecordingOf : public ::testing::TestWithParam<IdentityCase>
{
};

TEST_P(RecordingOf, AScriptInTheRecordersOwnWordsIsThatScript)
{
    const auto run = RecordRun(GetParam().script);
    ASSERT_TRUE(run.exited) << run.Describe();
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.Describe();
    const std::string recording = run.ReadFile(kRecording);
    std::string expected = GetParam().script;
    for (std::string::size_type at = expected.find("down 13\nup 13"); at != std::string::npos;
         at = expected.find("down 13\nup 13"))
    {
        expected.replace(at, 13, "down RETURN\nup RETURN"); // keys are written by name where they have one
    }
    EXPECT_EQ(Joined(Body(recording)), expected);
    EXPECT_TRUE(run.HasFile(kLastFrame)) << "the last frame is written however the run ends";

    // The header says when and with which version; it is a comment a replay skips.
    const std::vector<std::string> lines = test_support::SplitLines(recording);
    ASSERT_FALSE(lines.empty());
    static const std::regex header("# Quorvane [^ ,]+, session recorded headless on "
                                   "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} UTC\\.");
    EXPECT_TRUE(std::regex_match(lines[0], header)) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Scripts, RecordingOf, ::testing::ValuesIn(kIdentityCases),
                         [](const ::testing::TestParamInfo<IdentityCase>& info) { return info.param.name; });

// ---- replaying a recording -------------------------------------------------------------------

// A script as a person writes it: comments, blank lines, frames split and empty, a key pressed
// twice, an edit typed twice, a capture. Its recording differs from it, its replay must not.
const char* const kHandWritten = "# a session\nframes 2\n\nframes 0\nframes 3\nmenu 40002\ndown D\ndown D\n"
                                 "frames 30\nup D\ndown RETURN\nframes 0\nup RETURN\n"
                                 "menu 40001\ntype 1002 2\ntype 1002 1.75\ntype 1003 0.5\nclick 1\n"
                                 "down NUMPAD6\nframes 10\nup NUMPAD6\ndown RETURN\nup RETURN\n"
                                 "menu 40001\ntype 1003 7\nclose\nmenu 40005\nescape\nframes 2\ncapture end\n";

TEST(Recording, ReplayedGivesTheSameTranscriptLastFrameAndRecording)
{
    const auto original = RecordRun(kHandWritten, "-original");
    ExpectCleanExit(original);
    const std::string recording = original.ReadFile(kRecording);
    ASSERT_THAT(recording, HasSubstr("\ntype IDC_LINK1LENGTH 1.75\ntype IDC_LINK2LENGTH 0.5\nclick 1\n"));
    ASSERT_EQ(SolvesIn(original.console).size(), 2u) << original.console;

    const auto replay = RecordRun(recording, "-replay");
    ExpectCleanExit(replay);
    EXPECT_EQ(replay.console, original.console);
    EXPECT_EQ(Body(replay.ReadFile(kRecording)), Body(recording)) << "a replay records itself";

    // The last frame of each run is the same picture, and it is the scene the script left: the
    // capture taken at its end, when nothing moved any more.
    const portable::Image32 last = Picture(original, kLastFrame);
    ExpectSamePicture(last, Picture(replay, kLastFrame));
    ExpectSamePicture(last, Picture(original, "end.png"));
}

// A session made up from a seed: every command fits the windows open at its turn (the main
// window, the New Chain dialog, message boxes, nested as the menu allows while a box is open).
// Keys go to the main window, or to the dialog while it is open, where Enter is OK.
std::string MadeUpSession(uint32_t seed)
{
    std::mt19937 random(seed);
    const auto pick = [&random](size_t count) { return static_cast<size_t>(random() % count); };
    const char* const keys[] = {"A", "D", "W", "S", "J", "G", "Y", "I", "RETURN", "NUMPAD8", "NUMPAD4", "F10", "SPACE"};
    const char* const texts[] = {"1.25", "0.5", "", "  2", "-1", "3x", "0.75"};
    std::string script = "menu ID_FILE_OPENDEBUGCONSOLE\n";
    std::vector<char> open; // 'd' the dialog, 'b' a message box; innermost last
    for (int step = 0; step < 60; ++step)
    {
        const char top = open.empty() ? 'm' : open.back();
        const size_t choice = pick(10);
        if (choice < 2)
        {
            script += "frames " + std::to_string(1 + pick(6)) + "\n";
        }
        else if (choice < 6)
        {
            static const char* const verbs[] = {"down ", "up ", "repeat "};
            const size_t verb = pick(3);
            const std::string key = keys[pick(std::size(keys))];
            script += verbs[verb] + key + "\n";
            if (top == 'd' && verb != 1 && key == "RETURN")
            {
                open.pop_back(); // the dialog's Enter is its OK
            }
        }
        else if (top == 'd')
        {
            static const char* const closers[] = {"click 1", "click 2", "escape", "close"};
            if (choice < 8)
            {
                script += std::string("type ") + (pick(2) == 0 ? "IDC_LINK1LENGTH " : "IDC_LINK2LENGTH ") +
                          texts[pick(std::size(texts))] + "\n";
            }
            else
            {
                script += std::string(closers[pick(4)]) + "\n";
                open.pop_back();
            }
        }
        else if (top == 'b' && choice < 8)
        {
            static const char* const closers[] = {"ok", "escape", "close"};
            script += std::string(closers[pick(3)]) + "\n";
            open.pop_back();
        }
        else if (open.size() < 3)
        {
            static const char* const menus[] = {"ID_FILE_NEWCHAIN", "ID_HELP_HOWTO", "ID_HELP_ABOUT",
                                                "ID_FILE_CLOSEDEBUGCONSOLE", "ID_FILE_OPENDEBUGCONSOLE"};
            const size_t item = pick(std::size(menus));
            script += std::string("menu ") + menus[item] + "\n";
            if (item < 3)
            {
                open.push_back(item == 0 ? 'd' : 'b');
            }
        }
    }
    return script;
}

TEST(Recording, MadeUpSessionsReplayToTheSameTranscriptFramesAndRecording)
{
    for (uint32_t seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string session = MadeUpSession(seed);
        const auto original = RecordRun(session, "-" + std::to_string(seed));
        ExpectCleanExit(original);
        const std::string recording = original.ReadFile(kRecording);
        const auto replay = RecordRun(recording, "-" + std::to_string(seed) + "-replay");
        ExpectCleanExit(replay);
        EXPECT_EQ(replay.console, original.console) << session;
        EXPECT_EQ(Body(replay.ReadFile(kRecording)), Body(recording)) << session;
        ExpectSamePicture(Picture(original, kLastFrame), Picture(replay, kLastFrame));
    }
}

TEST(Recording, CutOffAtAnyLineReplaysWithoutError)
{
    const auto original = RecordRun(kHandWritten, "-original");
    ExpectCleanExit(original);
    const std::vector<std::string> lines = test_support::SplitLines(original.ReadFile(kRecording));
    ASSERT_GT(lines.size(), 10u);
    for (size_t count = 1; count < lines.size(); ++count)
    {
        SCOPED_TRACE("the first " + std::to_string(count) + " lines, up to: " + lines[count - 1]);
        const std::vector<std::string> kept(lines.begin(), lines.begin() + static_cast<ptrdiff_t>(count));
        test_support::ProgramRunOptions options;
        options.script = Joined(kept);
        const auto replay = test_support::RunProgram(RunName("-" + std::to_string(count)), options);
        ExpectCleanExit(replay);
        EXPECT_EQ(replay.stderrText, "");
    }
}

TEST(Recording, OfAKilledRunEndsWithAWholeLineAndReplaysToTheSameTranscript)
{
    test_support::ProgramRunOptions options;
    options.script = "menu 40002\ndown Y\nframes 8\nup Y\ndown RETURN\nup RETURN\nmenu 40001\ntype 1002 0.5\n"
                     "click 1\ndown RETURN\nup RETURN\nframes 100000000\n";
    options.env = {{"QUORVANE_RECORD", kRecording}, {"QUORVANE_LAST_FRAME", kLastFrame}};
    // Killed once the last input is on file, in the middle of the frames that follow it.
    options.killWhen = [](const std::string& folder)
    {
        const std::string text = test_support::ReadTextFile(folder + "/" + kRecording);
        return text.find("click 1\ndown RETURN\nup RETURN\n") != std::string::npos;
    };
    const auto killed = test_support::RunProgram(RunName("-killed"), options);
    ASSERT_TRUE(killed.killed) << killed.Describe();
    const std::string recording = killed.ReadFile(kRecording);
    ASSERT_FALSE(recording.empty());
    EXPECT_EQ(recording.back(), '\n') << "the recording ends with a whole line";
    EXPECT_FALSE(killed.HasFile(kLastFrame)) << "nothing is made at the last frame's file before it is written whole";
    ASSERT_EQ(SolvesIn(killed.console).size(), 2u) << killed.console;

    test_support::ProgramRunOptions replayOptions;
    replayOptions.script = recording;
    const auto replay = test_support::RunProgram(RunName("-replay"), replayOptions);
    ExpectCleanExit(replay);
    EXPECT_EQ(replay.console, killed.console);
}

// ---- the settings ----------------------------------------------------------------------------

TEST(Recording, FilesThatCannotBeWrittenStopTheRunBeforeTheProgramStarts)
{
    const struct
    {
        const char* setting;
        const char* says;
        const char* file;
    } cases[] = {
        {"QUORVANE_RECORD", "Cannot write the recording no-such-folder/file: ", "no-such-folder/file"},
        {"QUORVANE_RECORD", "Cannot write the recording /dev/full: it is not a regular file.", "/dev/full"},
        {"QUORVANE_LAST_FRAME", "Cannot write the last frame to no-such-folder/file: ", "no-such-folder/file"}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(std::string(each.setting) + "=" + each.file);
        test_support::ProgramRunOptions options;
        options.script = "menu 40002\ndown RETURN\nup RETURN\n";
        options.env = {{each.setting, each.file}};
        const auto run = test_support::RunProgram(RunName(std::string("-") + each.setting), options);
        ASSERT_TRUE(run.started);
        ASSERT_TRUE(run.exited) << run.Describe();
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.stderrText, HasSubstr(each.says));
        EXPECT_EQ(run.console, "") << "the program did not run";
    }
}
} // namespace
} // namespace app_test
