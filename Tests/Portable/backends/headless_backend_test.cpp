// The headless backend driving a small program in this process: one script command per frame,
// console and debugger transcripts and captures in the output folder, the virtual clock, the
// main window closed at the end of the script, and the run stopped on a command that does not
// fit (exit code 2) or by the console's close box (exit code 58).
#include "TextFile.h"

#include "portable/backend.h"
#include "portable/headless_presenter.h"
#include "portable/output_files.h"
#include "portable/png_file.h"
#include "portable/recording.h"
#include "portable/win32_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using test_support::ReadTextFile;

// What the small program saw, frame by frame.
struct Run
{
    std::vector<std::string> log;
    int frames = 0;
    bool consoleOpen = false;
};
Run g_run;
// Called at the start of each frame with its number: where a test changes the files under the
// running program, at a point it knows.
std::function<void(int frame)> g_atFrame;

// change runs at the start of frame `at`.
void AtFrame(int at, std::function<void()> change)
{
    g_atFrame = [at, change = std::move(change)](int frame)
    {
        if (frame == at)
        {
            change();
        }
    };
}

void Log(const std::string& line)
{
    g_run.log.push_back("frame " + std::to_string(g_run.frames) + ": " + line);
}

LRESULT CALLBACK ProgramProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_KEYDOWN:
        Log("down " + std::to_string(wParam));
        break;
    case WM_KEYUP:
        Log("up " + std::to_string(wParam));
        break;
    case WM_SYSKEYDOWN:
        Log("sysdown " + std::to_string(wParam));
        break;
    case WM_COMMAND:
        Log("command " + std::to_string(wParam));
        if (wParam == 40002 && AllocConsole())
        {
            FILE* console =
                _fdopen(_open_osfhandle(reinterpret_cast<intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE)), _O_TEXT), "w");
            _dup2(_fileno(console), _fileno(stdout));
            std::setvbuf(stdout, nullptr, _IONBF, 0);
            g_run.consoleOpen = true;
        }
        else if (wParam == 40003 && FreeConsole())
        {
            g_run.consoleOpen = false;
        }
        else if (wParam == 40005)
        {
            Log("box " + std::to_string(MessageBoxA(nullptr, "How", "How To", MB_ICONINFORMATION)));
        }
        break;
    case WM_DESTROY:
        Log("destroy");
        FreeConsole();
        PostQuitMessage(0);
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void Frame(HWND window)
{
    ++g_run.frames;
    if (g_atFrame)
    {
        g_atFrame(g_run.frames);
    }
    if (g_run.consoleOpen)
    {
        std::printf("frame %d\n", g_run.frames);
    }
    uint32_t pixels[4] = {0xFF000000u | static_cast<uint32_t>(g_run.frames), 0, 0, 0};
    portable::GetPresenter()->Present(window, portable::FrameView{pixels, 2, 2, 2});
}

// Registers, creates and runs the program's main loop until WM_QUIT, as the program does.
void RunProgram()
{
    WNDCLASSEXA record{};
    record.cbSize = sizeof record;
    record.lpfnWndProc = ProgramProc;
    record.lpszMenuName = MAKEINTRESOURCEA(101);
    record.lpszClassName = "Test";
    ASSERT_NE(RegisterClassExA(&record), 0);
    const HWND window = CreateWindowExA(0, "Test", "Main", WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT, 1024,
                                        768, GetDesktopWindow(), nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    OutputDebugStringA("started\n");
    MSG message{};
    do
    {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Frame(window);
    } while (message.message != WM_QUIT);
}

class Headless : public ::testing::Test
{
protected:
    // The test's name as one file name (a parameterised test's has a '/').
    static std::string TestName()
    {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        return name;
    }
    void SetUp() override
    {
        const std::string name = TestName();
        out = std::filesystem::path(::testing::TempDir()) / ("headless_" + name);
        std::filesystem::remove_all(out);
        ::setenv("QUORVANE_OUT", out.c_str(), 1);
        ::unsetenv("QUORVANE_CLOCK");
        savedStdout = ::dup(STDOUT_FILENO);
    }
    void TearDown() override
    {
        RestoreStdout();
        ::close(savedStdout);
    }
    // The program's console binding took over descriptor 1; test output goes back to the terminal.
    void RestoreStdout()
    {
        std::fflush(stdout);
        ::dup2(savedStdout, STDOUT_FILENO);
    }
    void RunAndRestore()
    {
        RunProgram();
        RestoreStdout();
    }
    void Script(const std::string& text)
    {
        const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / (TestName() + ".script");
        std::ofstream(path) << text;
        ::setenv("QUORVANE_SCRIPT", path.c_str(), 1);
    }
    // A file beside the output folder that no output may reach, removed if an earlier run left it.
    std::filesystem::path Victim(const std::string& suffix) const
    {
        const std::filesystem::path victim = out.parent_path() / (out.filename().string() + "-victim" + suffix);
        std::filesystem::remove(victim);
        return victim;
    }
    // As the portable main starts it: the backend, then its output files.
    void Start()
    {
        std::string error;
        portable::IBackend* const backend = portable::StartHeadlessBackend(error);
        ASSERT_NE(backend, nullptr) << error;
        ASSERT_TRUE(backend->StartOutputs(error)) << error;
    }

    std::filesystem::path out;
    int savedStdout = -1;
};

TEST_F(Headless, OneCommandPerFrameThenTheMainWindowIsClosed)
{
    Script("# keys and the menu\n"
           "down W\n"
           "frames 2\n"
           "up W\n"
           "down F10\n"
           "menu 40002\n"
           "frames 1\n"
           "menu 40003\n"
           "capture last\n");
    Start();
    RunAndRestore();
    const std::vector<std::string> expected = {
        "frame 0: down 87",       "frame 3: up 87",         "frame 4: sysdown 121",
        "frame 5: command 40002", "frame 7: command 40003", "frame 9: destroy",
    };
    EXPECT_EQ(g_run.log, expected);
    EXPECT_EQ(g_run.frames, 11) << "the frame of the destruction, and one more after the quit was taken";
    EXPECT_EQ(ReadTextFile(out / "console.txt"), "frame 6\nframe 7\n");
    EXPECT_EQ(ReadTextFile(out / "debug.txt"), "started\n");
    portable::Image32 image;
    std::string error;
    ASSERT_TRUE(portable::ReadPng((out / "last.png").string(), &image, &error)) << error;
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.At(0, 0) & 0xFFFFFF, 8u) << "the frame presented before the capture";
}

TEST_F(Headless, MessageBoxesTakeCommandsInTheirOwnLoopAndAreClosedAtTheEnd)
{
    Script("menu 40005\n"
           "down A\n"
           "ok\n"
           "menu 40005\n");
    Start();
    RunAndRestore();
    ASSERT_GE(g_run.log.size(), 5u);
    EXPECT_EQ(g_run.log[0], "frame 0: command 40005");
    EXPECT_EQ(g_run.log[1], "frame 0: down 65") << "the box's loop dispatches the main window's keys";
    EXPECT_EQ(g_run.log[2], "frame 0: box 1");
    EXPECT_EQ(g_run.log[3], "frame 1: command 40005");
    EXPECT_EQ(g_run.log[4], "frame 1: box 1") << "the box left open is closed when the script ends";
    EXPECT_EQ(g_run.log.back(), "frame 2: destroy");
}

TEST_F(Headless, VirtualClockAdvancesOneMillisecondPerReadingAndBySleeps)
{
    ::setenv("QUORVANE_CLOCK", "virtual", 1);
    ::unsetenv("QUORVANE_SCRIPT");
    Start();
    const DWORD start = timeGetTime();
    EXPECT_EQ(timeGetTime(), start + 1);
    Sleep(20);
    EXPECT_EQ(timeGetTime(), start + 22);
}

TEST_F(Headless, UnusableSettingsAreRefusedBeforeTheProgramStarts)
{
    struct Case
    {
        const char* clock;
        const char* script; // nullptr: a file that does not exist
        const char* error;
    };
    const Case cases[] = {
        {"fast", "", "QUORVANE_CLOCK must be \"virtual\" or \"real\", not \"fast\"."},
        {"", nullptr, "Cannot read the script"},
        {"", "frames 1\nleft\n", "script line 2: unknown command \"left\": left"},
    };
    for (const Case& each : cases)
    {
        ::setenv("QUORVANE_CLOCK", each.clock, 1);
        if (each.script != nullptr)
        {
            Script(each.script);
        }
        else
        {
            ::setenv("QUORVANE_SCRIPT", "/nonexistent/quorvane.script", 1);
        }
        std::string error;
        EXPECT_EQ(portable::StartHeadlessBackend(error), nullptr);
        EXPECT_NE(error.find(each.error), std::string::npos) << error;
    }
}

// A transcript that cannot be written (debug.txt made read-only, the backend started by a user
// other than root, who may write any file) refuses the run before the other one is emptied.
TEST_F(Headless, ATranscriptThatCannotBeWrittenIsRefusedBeforeTheOtherIsEmptied)
{
    namespace fs = std::filesystem;
    Script("frames 1\n");
    fs::create_directories(out);
    fs::permissions(out, fs::perms::all);
    std::ofstream(out / "console.txt") << "an earlier transcript\n";
    std::ofstream(out / "debug.txt") << "an earlier debugger output\n";
    const fs::perms readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(out / "console.txt",
                    readable | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
    fs::permissions(out / "debug.txt", readable);
    EXPECT_EXIT(
        {
            constexpr uid_t kNobody = 65534;
            if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            {
                std::fprintf(stderr, "the test cannot run as another user\n");
                std::_Exit(3);
            }
            std::string error;
            const bool started = portable::StartHeadlessBackend(error) != nullptr;
            std::fprintf(stderr, "%s\n", error.c_str());
            std::_Exit(started ? 0 : 2);
        },
        ::testing::ExitedWithCode(2), "Cannot write the debugger output .*debug.txt: Permission denied\\.");
    EXPECT_EQ(ReadTextFile(out / "console.txt"), "an earlier transcript\n");
}

TEST_F(Headless, ACommandThatDoesNotFitStopsTheRunNamingItsLine)
{
    Script("frames 1\nclick 1\n");
    EXPECT_EXIT(
        {
            Start();
            RunProgram();
        },
        ::testing::ExitedWithCode(2), "script line 2: no dialog is open: click 1");
}

TEST_F(Headless, TheConsolesCloseBoxEndsTheProgramAtOnce)
{
    Script("menu 40002\nconsole-close\n");
    EXPECT_EXIT(
        {
            Start();
            RunProgram();
            std::fprintf(stderr, "the program went on\n");
        },
        ::testing::ExitedWithCode(58), "^$");
    EXPECT_EQ(ReadTextFile(out / "console.txt"), "frame 1\n") << "printed before the close box was used";
}
// Files changed under the running program, each at a known frame: the console's transcript
// replaced by a FIFO, a link out of the folder or a folder before the console opens, or the
// whole output folder removed. The console writes to the transcript it made at the start and
// never opens its name again (nothing waits, nothing is written outside the folder), and a
// transcript no longer at its name when the run ends is a failure (exit code 1).
struct Swap
{
    const char* name;
    std::function<void(const std::filesystem::path& out)> change;
};

class TranscriptSwapped : public Headless, public ::testing::WithParamInterface<Swap>
{
};

TEST_P(TranscriptSwapped, NothingIsOpenedByItsNameAgainAndTheLossIsAFailure)
{
    namespace fs = std::filesystem;
    Script("frames 3\nmenu 40002\nframes 3\n");
    ASSERT_NO_FATAL_FAILURE(Start());
    const fs::path victim = Victim("");
    AtFrame(2,
            [&]
            {
                fs::remove(out / "console.txt");
                GetParam().change(out);
            });
    RunAndRestore();
    portable::EndRun();
    EXPECT_EQ(portable::ExitCodeAfterOutputs(0), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(victim))) << "written outside the output folder";
}

INSTANTIATE_TEST_SUITE_P(
    Headless, TranscriptSwapped,
    ::testing::Values(
        Swap{"Fifo",
             [](const std::filesystem::path& out) { ASSERT_EQ(::mkfifo((out / "console.txt").c_str(), 0666), 0); }},
        Swap{"LinkOutOfTheFolder", [](const std::filesystem::path& out)
             { std::filesystem::create_symlink("../" + out.filename().string() + "-victim", out / "console.txt"); }},
        Swap{"Folder",
             [](const std::filesystem::path& out) { std::filesystem::create_directory(out / "console.txt"); }},
        Swap{"FolderRemoved", [](const std::filesystem::path& out) { std::filesystem::remove_all(out); }}),
    [](const ::testing::TestParamInfo<Swap>& info) { return info.param.name; });

TEST_F(Headless, ARunWhoseTranscriptsStayWhereTheyWereEndsWell)
{
    Script("menu 40002\nframes 2\n");
    Start();
    RunAndRestore();
    portable::EndRun();
    EXPECT_EQ(portable::ExitCodeAfterOutputs(0), 0);
    EXPECT_EQ(ReadTextFile(out / "console.txt"), "frame 1\nframe 2\nframe 3\n");
}

// A link put at a capture's name during the run is not followed: the capture replaces the link,
// and the file it named, outside the output folder, is never made.
TEST_F(Headless, ALinkPutAtACapturesNameIsReplacedNotFollowed)
{
    namespace fs = std::filesystem;
    Script("frames 3\ncapture last\n");
    ASSERT_NO_FATAL_FAILURE(Start());
    const fs::path victim = Victim(".png");
    AtFrame(2, [&] { fs::create_symlink(victim, out / "last.png"); });
    RunAndRestore();
    EXPECT_FALSE(fs::exists(victim));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out / "last.png")));
    portable::Image32 image;
    std::string error;
    EXPECT_TRUE(portable::ReadPng((out / "last.png").string(), &image, &error)) << error;
}

// The recording removed, or replaced by another file, while the program runs: what it held is
// lost, and the run says so and ends with 1.
TEST_F(Headless, ARecordingRemovedOrReplacedDuringTheRunIsAFailure)
{
    namespace fs = std::filesystem;
    for (const bool replaced : {false, true})
    {
        EXPECT_EXIT(
            {
                Script("frames 4\n");
                Start();
                const fs::path recording = out / "session.script";
                std::string error;
                if (!portable::StartSessionRecording(recording.string(), {"a header"}, error))
                {
                    std::fprintf(stderr, "%s\n", error.c_str());
                    std::_Exit(3);
                }
                AtFrame(2,
                        [&]
                        {
                            fs::remove(recording);
                            if (replaced)
                            {
                                std::ofstream(recording) << "another file\n";
                            }
                        });
                RunProgram();
                portable::EndRun();
                std::_Exit(portable::ExitCodeAfterOutputs(0));
            },
            ::testing::ExitedWithCode(1), "the recording .*session.script is lost");
    }
}
} // namespace
