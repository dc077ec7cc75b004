// The whole program on the headless backend: start-up and the first frame, the ways it ends, the
// debug console, held and repeated keys seen through the solver's trace.
#include "Scenario.h"

#include <portable/png_file.h>

#include <gmock/gmock.h>

#include <cstdlib>

namespace app_test
{
namespace
{
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// ---- start-up and the first frame -----------------------------------------------------------

int Red(uint32_t pixel)
{
    return (pixel >> 16) & 0xFF;
}
int Green(uint32_t pixel)
{
    return (pixel >> 8) & 0xFF;
}
int Blue(uint32_t pixel)
{
    return pixel & 0xFF;
}

// Whether some pixel within `radius` of (x, y) passes the test.
template <typename Test> bool Near(const portable::Image32& image, int x, int y, int radius, Test test)
{
    for (int dy = -radius; dy <= radius; ++dy)
    {
        for (int dx = -radius; dx <= radius; ++dx)
        {
            const int px = x + dx, py = y + dy;
            if (px >= 0 && py >= 0 && px < image.width && py < image.height && test(image.At(px, py)))
            {
                return true;
            }
        }
    }
    return false;
}

bool IsGreen(uint32_t pixel)
{
    return Green(pixel) > 200 && Red(pixel) < 80 && Blue(pixel) < 80;
}
bool IsWhite(uint32_t pixel)
{
    return Red(pixel) > 200 && Green(pixel) > 200 && Blue(pixel) > 200;
}

TEST(Program, FirstFrameShowsTheAxesAndTheFirstChainFromTheStartCamera)
{
    const auto run = RunScenario("frames 1\ncapture first.png\nclose\n");
    ExpectCleanExit(run);
    portable::Image32 frame;
    std::string error;
    ASSERT_TRUE(portable::ReadPng(run.folder + "/first.png", &frame, &error)) << error;
    ASSERT_EQ(frame.width, 1024);
    ASSERT_GT(frame.height, 600);

    // The eye at about (0, 0, -2) looks along +Z at the origin, the centre of the view: the Y axis
    // goes up from there in green; the X axis goes right, covered by the first chain's white links
    // (start at the origin, joint at (1, 0, 0), end beyond the view's right edge).
    const int cx = frame.width / 2, cy = frame.height / 2;
    EXPECT_TRUE(Near(frame, cx, cy - 150, 2, IsGreen)) << "Y axis above the centre";
    EXPECT_TRUE(Near(frame, cx + 250, cy, 2, IsWhite)) << "first link along +X";
    EXPECT_FALSE(Near(frame, cx - 250, cy, 2, IsWhite)) << "nothing left of the origin";
    EXPECT_FALSE(Near(frame, cx, cy + 150, 2, IsGreen)) << "nothing below the origin";

    // The background (cleared colour) fills the corner away from the text.
    const uint32_t background = frame.At(frame.width - 5, frame.height - 5);
    EXPECT_EQ(frame.At(20, frame.height - 20), background);
    EXPECT_EQ(frame.At(frame.width - 20, 20), background);
    // The controls text, white, at the top left.
    EXPECT_TRUE(Near(frame, 40, 9, 9, IsWhite)) << "\"Controls:\" at the top left";
}

// ---- the ways the program ends --------------------------------------------------------------

struct EndCase
{
    const char* name;
    const char* script;
    int solves; // shown on the console
};

void PrintTo(const EndCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

const EndCase kEnds[] = {
    {"CloseBox", "frames 3\nclose\n", 0},
    {"CloseBoxWithTheConsoleOpen", "menu ID_FILE_OPENDEBUGCONSOLE\ndown RETURN\nup RETURN\nframes 2\nclose\n", 1},
    // Exit leaves the window in place: the teardown runs while it exists, and still ends with 0.
    {"ExitWithTheConsoleOpen", "menu ID_FILE_OPENDEBUGCONSOLE\ndown RETURN\nup RETURN\nmenu ID_FILE_EXIT\nframes 5\n",
     1},
    {"ExitWithoutConsole", "frames 2\nmenu ID_FILE_EXIT\nframes 5\n", 0},
    // A message box has no owner: the main window's close box still works while it is open.
    {"CloseBoxWhileAMessageBoxIsOpen",
     "menu ID_FILE_OPENDEBUGCONSOLE\ndown RETURN\nup RETURN\nmenu ID_HELP_HOWTO\nframes 2\nclose-main\n", 1},
    // As editors on Windows save UTF-8: the mark is no part of the first command.
    {"ScriptSavedWithAByteOrderMark",
     "\xEF\xBB\xBFmenu ID_FILE_OPENDEBUGCONSOLE\ndown RETURN\nup RETURN\nframes 2\nclose\n", 1},
};

class ProgramEnd : public ::testing::TestWithParam<EndCase>
{
};

TEST_P(ProgramEnd, EndsWithExitCode0)
{
    const auto run = RunScenario(GetParam().script);
    ExpectCleanExit(run);
    EXPECT_EQ(SolvesIn(run.console).size(), static_cast<size_t>(GetParam().solves)) << run.console;
    EXPECT_THAT(run.stderrText, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramEnd, ::testing::ValuesIn(kEnds),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

TEST(Program, TheMainWindowsCloseBoxCannotBeUsedWhileTheDialogDisablesIt)
{
    const auto run = RunScenario("menu ID_FILE_NEWCHAIN\nclose-main\n");
    ASSERT_TRUE(run.exited) << run.Describe();
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.stderrText, HasSubstr("script line 2: the main window's close box cannot be used while a dialog is "
                                          "open: close-main"));
}

TEST(Program, ClosingTheConsoleWindowEndsTheProgramAtOnce)
{
    const auto run = RunScenario("menu ID_FILE_OPENDEBUGCONSOLE\nframes 2\nconsole-close\nframes 5\n");
    ASSERT_TRUE(run.exited) << run.Describe();
    EXPECT_EQ(run.exitCode, 58) << "the low byte of STATUS_CONTROL_C_EXIT";
}

// ---- the debug console ----------------------------------------------------------------------

TEST(Console, ClosedShowsNothingAndStandardOutputGoesNowhere)
{
    const auto run = RunScenario("down RETURN\nup RETURN\nframes 2\nclose\n");
    ExpectCleanExit(run);
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(run.stdoutText, "") << "a GUI program's standard output is nowhere until a console is open";
}

TEST(Console, OpenShowsTheSixTraceLinesThenTheTimeAndABlankLine)
{
    const auto run = RunScenario("menu ID_FILE_OPENDEBUGCONSOLE\nframes 1\ndown RETURN\nup RETURN\nclose\n");
    ExpectCleanExit(run);
    const std::vector<std::string> lines = test_support::SplitLines(run.console);
    ASSERT_EQ(lines.size(), 8u) << run.console;
    EXPECT_THAT(lines[0], ::testing::StartsWith("First rotation angle onto XZ plane: "));
    EXPECT_THAT(lines[1], ::testing::StartsWith("Rotation of first link along Y axis: "));
    EXPECT_THAT(lines[2], ::testing::StartsWith("Rotation of second link from first along Y axis: "));
    EXPECT_EQ(lines[3], "Position of Link 1 Start: (0.000000, 0.000000, 0.000000)");
    EXPECT_THAT(lines[4], ::testing::StartsWith("Position of Link 1 End and Link 2 Start: ("));
    EXPECT_THAT(lines[5], ::testing::MatchesRegex("Position of Link 2 End: \\(0\\.50000[0-9], -?0\\.00000[0-9], "
                                                  "0\\.50000[0-9]\\)"));
    // The virtual clock moves one millisecond per reading: the start and the end of the timing.
    EXPECT_EQ(lines[6], "Quorvane Algorithm Time: 1 milliseconds");
    EXPECT_EQ(lines[7], "");
}

TEST(Console, OpenTwiceCloseTwiceAndOpenAgain)
{
    // Second open: nothing. Solve while closed: lost. Second close: nothing. Reopened: shown.
    const auto run =
        RunScenario("menu ID_FILE_OPENDEBUGCONSOLE\nmenu ID_FILE_OPENDEBUGCONSOLE\ndown RETURN\nup RETURN\n"
                    "menu ID_FILE_CLOSEDEBUGCONSOLE\nmenu ID_FILE_CLOSEDEBUGCONSOLE\ndown RETURN\nup RETURN\n"
                    "menu ID_FILE_OPENDEBUGCONSOLE\ndown RETURN\nup RETURN\nframes 2\nclose\n");
    ExpectCleanExit(run);
    const std::vector<SolveTrace> solves = SolvesIn(run.console);
    ASSERT_EQ(solves.size(), 2u) << run.console;
    EXPECT_TRUE(solves[0].timed);
    EXPECT_TRUE(solves[1].timed);
}

// ---- held and repeated keys ------------------------------------------------------------------

TEST(Keys, EnterHeldWithAutoRepeatSolvesOnceAndEachNewPressSolvesAgain)
{
    std::string script = "menu ID_FILE_OPENDEBUGCONSOLE\ndown RETURN\n";
    for (int i = 0; i < 20; ++i)
    {
        script += "frames 2\nrepeat RETURN\n";
    }
    script += "up RETURN\nframes 2\ndown RETURN\nframes 3\nup RETURN\ndown RETURN\nup RETURN\nframes 2\nclose\n";
    const auto run = RunScenario(script);
    ExpectCleanExit(run);
    const std::vector<SolveTrace> solves = SolvesIn(run.console);
    ASSERT_EQ(solves.size(), 3u) << run.console;
    for (const SolveTrace& solve : solves)
    {
        EXPECT_TRUE(solve.timed);
        EXPECT_EQ(solve.start, "(0.000000, 0.000000, 0.000000)") << "nothing moved: the same solve again";
        EXPECT_EQ(solve.end, solves[0].end);
    }
}

// Each key held for eleven frames (down, ten frames, up) moves its coordinate eleven steps of
// 0.005 and solves nothing; the solve after it shows the moved start point, and its end lies
// on the moved target.
struct MoveCase
{
    const char* key;
    int startAxis;  // -1 when the key moves the target
    int targetAxis; // -1 when the key moves the start point
    float sign;
};

const MoveCase kMoves[] = {
    {"Y", 2, -1, +1},       {"H", 2, -1, -1},       {"J", 0, -1, +1},       {"G", 0, -1, -1},
    {"I", 1, -1, +1},       {"K", 1, -1, -1},       {"NUMPAD8", -1, 2, +1}, {"NUMPAD2", -1, 2, -1},
    {"NUMPAD6", -1, 0, +1}, {"NUMPAD4", -1, 0, -1}, {"NUMPAD7", -1, 1, +1}, {"NUMPAD1", -1, 1, -1},
};

bool ParsePoint(const std::string& text, float point[3])
{
    return std::sscanf(text.c_str(), "(%f, %f, %f)", &point[0], &point[1], &point[2]) == 3;
}

TEST(Keys, LetterAndKeypadKeysMoveTheStartAndTargetBy0005AFrameWithoutSolving)
{
    constexpr int kHeldFrames = 11;
    std::string script = "menu ID_FILE_OPENDEBUGCONSOLE\n";
    for (const MoveCase& move : kMoves)
    {
        script += std::string("down ") + move.key + "\nframes " + std::to_string(kHeldFrames - 1) + "\nup " + move.key +
                  "\ndown RETURN\nup RETURN\n";
    }
    script += "close\n";
    const auto run = RunScenario(script);
    ExpectCleanExit(run);
    const std::vector<SolveTrace> solves = SolvesIn(run.console);
    ASSERT_EQ(solves.size(), std::size(kMoves)) << "only Enter solves\n" << run.console;

    float start[3] = {0.0f, 0.0f, 0.0f};
    float target[3] = {0.5f, 0.0f, 0.5f};
    for (size_t i = 0; i < std::size(kMoves); ++i)
    {
        const MoveCase& move = kMoves[i];
        float* moved = move.startAxis >= 0 ? &start[move.startAxis] : &target[move.targetAxis];
        *moved = Stepped(*moved, move.sign * 0.005f, kHeldFrames);
        EXPECT_EQ(solves[i].start, Point(start[0], start[1], start[2])) << move.key;
        float end[3];
        ASSERT_TRUE(ParsePoint(solves[i].end, end)) << solves[i].end;
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(end[axis], target[axis], 2e-5f) << move.key << " axis " << axis;
        }
    }
}

TEST(Keys, KeysPressedWhileAMessageBoxIsOpenStillReachTheKeyTable)
{
    // The box has no owner, so the main window keeps the keyboard; its modal loop dispatches the
    // key-down to the main window while no frame runs. The key is then held from the frame in
    // which the box closed until the key-up: 1 + 9 frames.
    const auto run =
        RunScenario("menu ID_FILE_OPENDEBUGCONSOLE\nmenu ID_HELP_HOWTO\ndown NUMPAD6\nok\nframes 9\nup NUMPAD6\n"
                    "menu ID_HELP_ABOUT\ndown J\nescape\nframes 4\nup J\n"
                    "down RETURN\nup RETURN\nclose\n");
    ExpectCleanExit(run);
    const std::vector<SolveTrace> solves = SolvesIn(run.console);
    ASSERT_EQ(solves.size(), 1u) << run.console;
    EXPECT_EQ(solves[0].start, Point(Stepped(0.0f, 0.005f, 5), 0.0f, 0.0f));
    float end[3];
    ASSERT_TRUE(ParsePoint(solves[0].end, end));
    EXPECT_NEAR(end[0], Stepped(0.5f, 0.005f, 10), 2e-5f);
    EXPECT_NEAR(end[2], 0.5f, 2e-5f);
}
} // namespace
} // namespace app_test
