// Every setting of the platform refused before the program starts: each bad value (a script that
// is a folder, a FIFO or too big, an output that is not a regular file, a name too long, links in
// a loop, two outputs naming one file, a recording whose header finds no room, ...) gives its one
// sentence and exit code 2, at once (nothing waits on a FIFO), and leaves every file untouched,
// those that the other settings name included: nothing is made, emptied or removed. The same
// table runs against the WebAssembly program in node (QUORVANE_TEST_PROGRAM).
#include "ChildProcess.h"
#include "ProgramRun.h"
#include "TextFile.h"

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace app_test
{
namespace
{
namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The settings every case starts from, each naming a file in the case's folder: a script that
// runs, a recording and a last frame that exist with contents of their own, and an output folder
// that does not exist yet. A case replaces or adds the settings it is about.
const std::map<std::string, std::string> kSettings = {
    {"QUORVANE_PLATFORM", "headless"},  {"QUORVANE_CLOCK", "virtual"},       {"QUORVANE_SCRIPT", "run.script"},
    {"QUORVANE_RECORD", "keep.script"}, {"QUORVANE_LAST_FRAME", "keep.png"}, {"QUORVANE_OUT", "out"},
};

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The files a case finds in its folder besides the three above.
enum class Fixture
{
    None,
    Folder,        // folder/, an empty folder
    Fifo,          // fifo, a FIFO nothing reads or writes
    BigScript,     // big.script, 9 MiB (sparse: nothing of it is ever read)
    LongLine,      // long.script, whose second line is longer than a line may be
    NulInLine,     // nul.script, a line with a NUL byte in it
    ControlInLine, // control.script, a line with a terminal's escape sequence and a bell in it
    HardLink,      // link.png, a second name of keep.png
    MissingLink,   // link.png, a link to new.script, which does not exist
    OutFifo,       // out/console.txt, a FIFO
    CaptureLast,   // capture.script, capturing "shot" (out/shot.png)
    OutIsAFile,    // plain, a regular file
    LinkLoop,      // loop.png and loop2.png, links to each other
    Transcripts,   // out/console.txt and out/debug.txt, holding an earlier run's text
    LongCapture,   // long-capture.script, capturing a name of 256 characters with its ".png"
};

// A file's name one byte longer than a name may be (NAME_MAX, 255).
const std::string kLongName = std::string(252, 'n') + ".png";

void Make(Fixture fixture, const fs::path& folder)
{
    switch (fixture)
    {
    case Fixture::None:
        return;
    case Fixture::Folder:
        fs::create_directory(folder / "folder");
        return;
    case Fixture::Fifo:
        ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0666), 0);
        return;
    case Fixture::BigScript:
        WriteFile(folder / "big.script", "frames 1\n");
        fs::resize_file(folder / "big.script", 9u << 20);
        return;
    case Fixture::LongLine:
        // The third line is an error too: it is never reached.
        WriteFile(folder / "long.script", "frames 1\n# " + std::string(8200, 'x') + "\nbogus\n");
        return;
    case Fixture::NulInLine:
        WriteFile(folder / "nul.script", std::string("frames 1\ndown A\0B\n", 18));
        return;
    case Fixture::ControlInLine:
        WriteFile(folder / "control.script", "frames 1\ndown A\x1B[2J\aB\n");
        return;
    case Fixture::HardLink:
        fs::create_hard_link(folder / "keep.png", folder / "link.png");
        return;
    case Fixture::MissingLink:
        fs::create_symlink("new.script", folder / "link.png");
        return;
    case Fixture::OutFifo:
        fs::create_directory(folder / "out");
        ASSERT_EQ(::mkfifo((folder / "out" / "console.txt").c_str(), 0666), 0);
        return;
    case Fixture::CaptureLast:
        WriteFile(folder / "capture.script", "frames 2\ncapture shot\n");
        return;
    case Fixture::OutIsAFile:
        WriteFile(folder / "plain", "a file\n");
        return;
    case Fixture::LinkLoop:
        fs::create_symlink("loop2.png", folder / "loop.png");
        fs::create_symlink("loop.png", folder / "loop2.png");
        return;
    case Fixture::Transcripts:
        fs::create_directory(folder / "out");
        WriteFile(folder / "out" / "console.txt", "an earlier console transcript\n");
        WriteFile(folder / "out" / "debug.txt", "an earlier debugger output\n");
        return;
    case Fixture::LongCapture:
        WriteFile(folder / "long-capture.script", "frames 2\ncapture " + kLongName.substr(0, 252) + "\n");
        return;
    }
}

// Everything in a folder: each entry's kind and, for a regular file, its contents.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    std::error_code failure; // a link in a loop is listed, not followed
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
         it.increment(failure))
    {
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().lexically_relative(folder).string();
        const fs::file_status status = fs::symlink_status(entry.path());
        entries[name] = fs::is_regular_file(status) ? "file: " + test_support::ReadTextFile(entry.path().string())
                                                    : "kind " + std::to_string(static_cast<int>(status.type()));
    }
    return entries;
}

struct Case
{
    const char* name;
    Fixture fixture;
    std::vector<std::pair<std::string, std::string>> settings; // replacing or adding to kSettings
    std::string says;                                          // all of standard error after "quorvane: "
    long fileSizeLimit = 0; // bytes any file may grow to (prlimit --fsize); 0: no limit set
};

const std::string kTooLong = ": its name is longer than the 255 bytes a file's name may hold.";

const Case kCases[] = {
    {"UnknownPlatform",
     Fixture::None,
     {{"QUORVANE_PLATFORM", "windows"}},
     "QUORVANE_PLATFORM must be \"headless\" or \"desktop\", not \"windows\"."},
    {"UnknownClock",
     Fixture::None,
     {{"QUORVANE_CLOCK", "fast"}},
     "QUORVANE_CLOCK must be \"virtual\" or \"real\", not \"fast\"."},
    {"ScriptIsAFolder",
     Fixture::Folder,
     {{"QUORVANE_SCRIPT", "folder"}},
     "Cannot read the script folder: it is a folder, not a file."},
    {"ScriptIsMissing",
     Fixture::None,
     {{"QUORVANE_SCRIPT", "missing.script"}},
     "Cannot read the script missing.script: No such file or directory."},
    {"ScriptIsAFifo",
     Fixture::Fifo,
     {{"QUORVANE_SCRIPT", "fifo"}},
     "Cannot read the script fifo: it is not a regular file."},
    {"ScriptIsADevice",
     Fixture::None,
     {{"QUORVANE_SCRIPT", "/dev/zero"}},
     "Cannot read the script /dev/zero: it is not a regular file."},
    {"ScriptIsTooBig",
     Fixture::BigScript,
     {{"QUORVANE_SCRIPT", "big.script"}},
     "Cannot read the script big.script: it holds 9437184 bytes, more than the 8 MiB a script may hold."},
    {"ScriptLineIsTooLong",
     Fixture::LongLine,
     {{"QUORVANE_SCRIPT", "long.script"}},
     "long.script: script line 2: longer than the 8192 characters a line may hold"},
    {"ScriptLineWithANulShowsIt",
     Fixture::NulInLine,
     {{"QUORVANE_SCRIPT", "nul.script"}},
     "nul.script: script line 2: not a key (a name such as RETURN, NUMPAD8, W or F10, or a code from 1 to 254): "
     "A\\0B: down A\\0B"},
    {"LastFrameIsAFifo",
     Fixture::Fifo,
     {{"QUORVANE_LAST_FRAME", "fifo"}},
     "Cannot write the last frame to fifo: it is not a regular file."},
    {"LastFrameIsADevice",
     Fixture::None,
     {{"QUORVANE_LAST_FRAME", "/dev/null"}},
     "Cannot write the last frame to /dev/null: it is not a regular file."},
    {"LastFrameIsAFolder",
     Fixture::Folder,
     {{"QUORVANE_LAST_FRAME", "folder"}},
     "Cannot write the last frame to folder: it is not a regular file."},
    {"LastFrameInAMissingFolder",
     Fixture::None,
     {{"QUORVANE_LAST_FRAME", "missing/last.png"}},
     "Cannot write the last frame to missing/last.png: No such file or directory."},
    {"RecordingIsAFifo",
     Fixture::Fifo,
     {{"QUORVANE_RECORD", "fifo"}},
     "Cannot write the recording fifo: it is not a regular file."},
    {"RecordingInAMissingFolder",
     Fixture::None,
     {{"QUORVANE_RECORD", "missing/rec.script"}},
     "Cannot write the recording missing/rec.script: No such file or directory."},
    {"RecordingAndLastFrameOneFile",
     Fixture::None,
     {{"QUORVANE_RECORD", "keep.png"}},
     "QUORVANE_LAST_FRAME and QUORVANE_RECORD name the same file, keep.png; each output needs a file of its own."},
    {"RecordingAndLastFrameOneFileAfterResolution",
     Fixture::Folder,
     {{"QUORVANE_LAST_FRAME", "./folder/../keep.script"}},
     "QUORVANE_LAST_FRAME (./folder/../keep.script) and QUORVANE_RECORD (keep.script) name the same file; each "
     "output needs a file of its own."},
    {"RecordingAndLastFrameOneFileByTwoNames",
     Fixture::HardLink,
     {{"QUORVANE_RECORD", "link.png"}},
     "QUORVANE_LAST_FRAME (keep.png) and QUORVANE_RECORD (link.png) name the same file; each output needs a file of "
     "its own."},
    {"RecordingAndLastFrameOneFileThroughALinkToAMissingFile",
     Fixture::MissingLink,
     {{"QUORVANE_RECORD", "new.script"}, {"QUORVANE_LAST_FRAME", "link.png"}},
     "QUORVANE_LAST_FRAME (link.png) and QUORVANE_RECORD (new.script) name the same file; each output needs a file "
     "of its own."},
    {"RecordingOverTheScript",
     Fixture::None,
     {{"QUORVANE_RECORD", "run.script"}},
     "QUORVANE_SCRIPT and QUORVANE_RECORD name the same file, run.script; each output needs a file of its own."},
    {"RecordingOverTheConsoleTranscript",
     Fixture::None,
     {{"QUORVANE_RECORD", "out/console.txt"}},
     "QUORVANE_OUT's console.txt and QUORVANE_RECORD name the same file, out/console.txt; each output needs a file "
     "of its own."},
    {"CaptureOverTheLastFrame",
     Fixture::CaptureLast,
     {{"QUORVANE_SCRIPT", "capture.script"}, {"QUORVANE_LAST_FRAME", "out/shot.png"}},
     "the capture of script line 2 and QUORVANE_LAST_FRAME name the same file, out/shot.png; each output needs a "
     "file of its own."},
    {"ConsoleTranscriptIsAFifo",
     Fixture::OutFifo,
     {},
     "Cannot write the console transcript out/console.txt: it is not a regular file."},
    {"OutputFolderIsAFile", Fixture::OutIsAFile, {{"QUORVANE_OUT", "plain"}}, "Cannot make the output folder plain: "},
    {"ScriptLineWithControlCharactersShowsThemEscaped",
     Fixture::ControlInLine,
     {{"QUORVANE_SCRIPT", "control.script"}},
     "control.script: script line 2: not a key (a name such as RETURN, NUMPAD8, W or F10, or a code from 1 to 254): "
     "A\\x1B[2J\\x07B: down A\\x1B[2J\\x07B"},
    {"LastFrameNameTooLong",
     Fixture::None,
     {{"QUORVANE_LAST_FRAME", kLongName}},
     "Cannot write the last frame to " + kLongName + kTooLong},
    {"RecordingNameTooLong",
     Fixture::None,
     {{"QUORVANE_RECORD", kLongName}},
     "Cannot write the recording " + kLongName + kTooLong},
    {"CaptureNameTooLong",
     Fixture::LongCapture,
     {{"QUORVANE_SCRIPT", "long-capture.script"}},
     "Cannot write the capture out/" + kLongName + kTooLong},
    {"LastFrameLinksInALoop",
     Fixture::LinkLoop,
     {{"QUORVANE_LAST_FRAME", "loop.png"}},
     "Cannot write the last frame to loop.png: its links form a loop."},
    // The header is written before the transcripts are made or emptied, and a recording made for
    // a start refused is removed again.
    {"RecordingHeaderFindsNoRoom",
     Fixture::Transcripts,
     {{"QUORVANE_RECORD", "new.script"}},
     "Cannot write the recording new.script: File too large.",
     100},
    {"RecordingHeaderFindsNoRoomInTheOutputFolderMadeForIt",
     Fixture::None,
     {{"QUORVANE_OUT", "made/out"}, {"QUORVANE_RECORD", "made/out/new.script"}},
     "Cannot write the recording made/out/new.script: File too large.",
     100},
};

class Refused : public ::testing::TestWithParam<Case>
{
};

TEST_P(Refused, SaysWhyExitsWith2AndTouchesNoFile)
{
    const Case& each = GetParam();
    const fs::path root = fs::path(QUORVANE_TEST_OUTPUT_DIR) / "settings" / each.name;
    const fs::path folder = root / "run";
    fs::remove_all(root);
    fs::create_directories(folder);
    WriteFile(folder / "run.script", "frames 2\n");
    WriteFile(folder / "keep.script", "# an earlier recording\nframes 1\n");
    WriteFile(folder / "keep.png", "an earlier picture");
    Make(each.fixture, folder);
    const std::map<std::string, std::string> before = Snapshot(folder);

    harness::LaunchOptions launch;
    launch.command = test_support::ProgramCommand();
    if (each.fileSizeLimit > 0)
    {
        launch.command.insert(launch.command.begin(), {"prlimit", "--fsize=" + std::to_string(each.fileSizeLimit)});
    }
    launch.folder = folder.string();
    launch.errorPath = (root / "stderr.txt").string();
    std::map<std::string, std::string> settings = kSettings;
    for (const auto& [name, value] : each.settings)
    {
        settings[name] = value;
    }
    launch.settings.assign(settings.begin(), settings.end());
    harness::ChildProcess program(launch);
    ASSERT_TRUE(program.Started());
    // Refused at once: a FIFO that nothing opens must never hold the start-up.
    ASSERT_EQ(program.WaitUntil(harness::ChildProcess::Clock::now() + std::chrono::seconds(20)),
              harness::WaitOutcome::Ended)
        << "the program still runs";
    program.Kill();

    const std::string errors = test_support::ReadTextFile((root / "stderr.txt").string());
    EXPECT_TRUE(program.Exited());
    EXPECT_EQ(program.ExitCode(), 2) << errors;
    EXPECT_THAT(errors, HasSubstr(std::string("quorvane: ") + each.says));
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "one sentence: " << errors;
    EXPECT_EQ(Snapshot(folder), before) << "a file was made, changed or removed";
}

INSTANTIATE_TEST_SUITE_P(Settings, Refused, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });
} // namespace
} // namespace app_test
