// The headless backend: runs the program with no display. Input comes from a script
// (QUORVANE_SCRIPT), one command per pump of the message queue, so one per frame while the main
// loop runs; frames are kept by the headless presenter and written as PNG on request; the
// console and the debugger output go to files in QUORVANE_OUT; QUORVANE_CLOCK=virtual puts the
// program on virtual time (headless_clock.h). Implements portable::StartHeadlessBackend.
#include "headless_clock.h"
#include "headless_script.h"

#include "portable/backend.h"
#include "portable/exit_codes.h"
#include "portable/headless_presenter.h"
#include "portable/output_files.h"
#include "portable/recording.h"
#include "portable/settings.h"
#include "portable/win32_api.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace portable::headless
{
namespace
{
// Pumps with nothing left to do after the script ended and the main window was closed; a
// program still running then would run forever.
constexpr long kPumpsAllowedAfterEnd = 1000;

class HeadlessBackend final : public IBackend
{
public:
    // Reads the settings (QUORVANE_CLOCK, QUORVANE_OUT, QUORVANE_SCRIPT); false with one sentence
    // in error when one of them cannot be used.
    bool Configure(std::string& error)
    {
        // Every file is named before any is made (portable/output_files.h).
        if (!ReadClockSetting(error) || !ReadScript(error) || !PlanOutputs(error) || !MakeOutputFolder(error))
        {
            return false;
        }
        // Kept before the program's standard output is pointed at /dev/null: without an output
        // folder, the console shows on the terminal.
        m_terminalFd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        return true;
    }

    void Install()
    {
        SetBackend(this);
        SetPresenter(&m_presenter);
        if (m_virtualTime)
        {
            SetClock(&m_clock);
        }
        if (!m_outDir.empty())
        {
            SetDebugOutputSink([this](const std::string& text) { WriteDebugOutput(text); });
        }
        AtRunEnd([this] { CheckTranscripts(); });
    }

    // The transcripts, made or emptied for this run; each console opened appends to the one
    // file opened here, so that nothing put at its name during the run is ever opened.
    bool StartOutputs(std::string& error) override
    {
        std::string why;
        for (const Transcript& transcript : Transcripts())
        {
            if (!transcript.file.Open(transcript.path, why))
            {
                error = transcript.Refusal(why);
                return false;
            }
            AtRefusedStart([&file = transcript.file] { file.RemoveIfMade(); });
        }
        return true;
    }

    bool PumpEvents(bool wait) override
    {
        // What is waiting is taken first: one command per message taken.
        if (PendingMessageCount() > 0)
        {
            return true;
        }
        if (m_framesLeft > 0)
        {
            --m_framesLeft;
            return true;
        }
        while (m_next < m_commands.size() && m_commands[m_next].kind == script::Verb::Frames &&
               m_commands[m_next].number == 0)
        {
            ++m_next; // no frames: nothing to wait for
        }
        if (m_next < m_commands.size())
        {
            Run(m_commands[m_next++]);
            return true;
        }
        // The script is over: close what is open, then the main window, as by their close boxes.
        if (const HWND modal = ActiveModalWindow(); modal != nullptr && PressCloseBox(modal) == Gesture::Taken)
        {
            return true;
        }
        if (m_main != nullptr && !m_mainClosePosted)
        {
            m_mainClosePosted = true;
            PressCloseBox(m_main);
            return true;
        }
        if (wait)
        {
            return false;
        }
        if (++m_pumpsAfterEnd > kPumpsAllowedAfterEnd)
        {
            Stop("the program is still running " + std::to_string(kPumpsAllowedAfterEnd) +
                 " frames after the script ended and its main window was closed.");
        }
        return true;
    }

    void WindowCreated(const WindowInfo& info) override
    {
        if (m_main == nullptr && !m_mainGone)
        {
            m_main = info.window;
        }
    }
    void WindowDestroyed(HWND window) override
    {
        if (window == m_main)
        {
            m_main = nullptr;
            m_mainGone = true;
        }
    }
    void DialogOpened(const DialogInfo& info) override { m_dialogs.push_back(info); }
    void DialogClosed(HWND dialog) override
    {
        for (auto it = m_dialogs.begin(); it != m_dialogs.end(); ++it)
        {
            if (it->dialog == dialog)
            {
                m_dialogs.erase(it);
                break;
            }
        }
    }

    int OpenConsole() override
    {
        int fd = -1;
        if (!m_outDir.empty())
        {
            fd = m_console.Duplicate();
            if (fd < 0)
            {
                std::fprintf(stderr,
                             "quorvane: cannot open the console transcript %s again (%s); the console shows nothing.\n",
                             OutPath("console.txt").c_str(), std::strerror(errno));
                NoteOutputFailure();
            }
        }
        else if (m_terminalFd >= 0)
        {
            fd = ::fcntl(m_terminalFd, F_DUPFD_CLOEXEC, 3);
        }
        return fd;
    }

private:
    bool ReadClockSetting(std::string& error)
    {
        const std::string clock = Setting(settings::kClock);
        if (clock == "virtual")
        {
            m_virtualTime = true;
        }
        else if (!clock.empty() && clock != "real")
        {
            error =
                std::string(settings::kClock) + " must be \"virtual\" or \"real\", not \"" + ShownLine(clock) + "\".";
            return false;
        }
        return true;
    }

    // QUORVANE_SCRIPT, read whole before the program starts; none given leaves no commands.
    bool ReadScript(std::string& error)
    {
        const std::string scriptPath = Setting(settings::kScript);
        if (scriptPath.empty())
        {
            return true;
        }
        std::string text;
        if (!PlanFile({settings::kScript, "the script", scriptPath, false}, error) ||
            !ReadScriptFile(scriptPath, text, error))
        {
            return false;
        }
        std::string parseError;
        if (!ParseScript(text, m_commands, parseError))
        {
            error = scriptPath + ": " + parseError;
            return false;
        }
        return true;
    }

    // The files of the output folder and the script's captures, named before any is made.
    bool PlanOutputs(std::string& error)
    {
        m_outDir = Setting("QUORVANE_OUT");
        if (!m_outDir.empty() &&
            (!PlanFile({"QUORVANE_OUT's console.txt", "the console transcript", OutPath("console.txt")}, error) ||
             !PlanFile({"QUORVANE_OUT's debug.txt", "the debugger output", OutPath("debug.txt")}, error)))
        {
            return false;
        }
        std::vector<std::string> planned;
        for (const Command& command : m_commands)
        {
            if (command.kind != script::Verb::Capture ||
                std::find(planned.begin(), planned.end(), command.text) != planned.end())
            {
                continue; // a name captured again replaces its own earlier capture
            }
            planned.push_back(command.text);
            const std::string who = "the capture of script line " + std::to_string(command.line);
            if (!PlanFile({who, "the capture", OutPath(command.text)}, error))
            {
                return false;
            }
        }
        return true;
    }

    // QUORVANE_OUT, made if missing; its transcripts are only checked here, and made or emptied
    // by StartOutputs once nothing can refuse the start any more.
    bool MakeOutputFolder(std::string& error)
    {
        if (m_outDir.empty())
        {
            return true;
        }
        if (!MakeFolders(m_outDir, error))
        {
            return false;
        }
        HoldPlannedFolders();
        std::string why;
        for (const Transcript& transcript : Transcripts())
        {
            if (!CanWriteInPlace(transcript.path, why))
            {
                error = transcript.Refusal(why);
                return false;
            }
        }
        return true;
    }

    // Makes folder and the folders above it that are missing, each removed again if the start is
    // refused after all.
    bool MakeFolders(const std::string& folder, std::string& error)
    {
        std::vector<std::filesystem::path> missing;
        std::error_code failure;
        for (std::filesystem::path path = folder; !path.empty() && !std::filesystem::exists(path, failure);
             path = path.parent_path())
        {
            missing.push_back(path);
            if (path == path.parent_path())
            {
                break;
            }
        }
        AtRefusedStart(
            [missing]
            {
                for (const std::filesystem::path& made : missing)
                {
                    ::rmdir(made.c_str()); // the deepest first; a folder something else filled stays
                }
            });
        std::filesystem::create_directories(folder, failure);
        if (failure)
        {
            error = "Cannot make the output folder " + folder + ": " + failure.message() + ".";
            return false;
        }
        return true;
    }

    struct Transcript
    {
        PieceFile& file;
        std::string path;
        const char* what;

        std::string Refusal(const std::string& why) const
        {
            return std::string("Cannot write ") + what + " " + path + ": " + why + ".";
        }
    };
    std::vector<Transcript> Transcripts()
    {
        return {{m_console, OutPath("console.txt"), "the console transcript"},
                {m_debug, OutPath("debug.txt"), "the debugger output"}};
    }

    // At run end: a transcript that could not be written whole, or is no longer at its name (its
    // file or folder was removed or replaced during the run), is a failure.
    void CheckTranscripts()
    {
        if (m_outDir.empty())
        {
            return;
        }
        // The program prints to the console through its standard output stream, which keeps the
        // error of a write that failed (a full disk); the transcript is then incomplete.
        if (std::ferror(stdout) != 0)
        {
            std::fprintf(stderr, "quorvane: the console transcript %s is incomplete: a write to it failed.\n",
                         OutPath("console.txt").c_str());
            NoteOutputFailure();
        }
        std::string why;
        for (const Transcript& transcript : Transcripts())
        {
            if (transcript.file.IsOpen() && !transcript.file.StillAtItsName(why))
            {
                std::fprintf(stderr, "quorvane: %s %s is lost: %s.\n", transcript.what, transcript.path.c_str(),
                             why.c_str());
                NoteOutputFailure();
            }
        }
    }

    void WriteDebugOutput(const std::string& text)
    {
        std::string why;
        if (m_debug.IsOpen() && !m_debug.Append(text, why))
        {
            std::fprintf(stderr, "quorvane: cannot write the debugger output %s (%s); it stops here.\n",
                         OutPath("debug.txt").c_str(), why.c_str());
            NoteOutputFailure();
        }
    }

    std::string OutPath(const std::string& name) const { return m_outDir.empty() ? name : m_outDir + "/" + name; }

    [[noreturn]] void Stop(const std::string& what, int exitCode = kRefusedExitCode)
    {
        std::fprintf(stderr, "quorvane: %s\n", what.c_str());
        std::fflush(stderr);
        ::_exit(exitCode);
    }
    [[noreturn]] void Fail(const Command& command, const std::string& what, int exitCode = kRefusedExitCode)
    {
        Stop(ShownLine("script line " + std::to_string(command.line) + ": " + what + ": " + command.source), exitCode);
    }

    const DialogInfo* OpenDialog() const
    {
        const HWND modal = ActiveModalWindow();
        for (const DialogInfo& info : m_dialogs)
        {
            if (info.dialog == modal)
            {
                return &info;
            }
        }
        return nullptr;
    }

    // The control of the open dialog with this id whose kind passes the test.
    template <typename Accept> HWND DialogControl(const Command& command, Accept accept, const char* what)
    {
        const DialogInfo* dialog = OpenDialog();
        if (dialog == nullptr)
        {
            Fail(command, "no dialog is open");
        }
        for (size_t i = 0; i < dialog->layout->controls.size() && i < dialog->controls.size(); ++i)
        {
            const resources::DialogControl& control = dialog->layout->controls[i];
            if (control.id == command.number && accept(control.kind))
            {
                return dialog->controls[i];
            }
        }
        Fail(command, std::string("the dialog has no ") + what + " " + std::to_string(command.number));
    }

    HWND MainWindow(const Command& command)
    {
        if (m_main == nullptr)
        {
            Fail(command, "the main window is not open");
        }
        return m_main;
    }

    // Carries out one command of the script; one that does not fit the program's state stops the run.
    void Run(const Command& command)
    {
        switch (command.kind)
        {
        case script::Verb::Frames:
            // This pump is the first of the frames.
            m_framesLeft = command.number > 0 ? command.number - 1 : 0;
            return;
        case script::Verb::KeyDown:
            return RunKey(command, KeyAction::Down);
        case script::Verb::KeyUp:
            return RunKey(command, KeyAction::Up);
        case script::Verb::KeyRepeat:
            return RunKey(command, KeyAction::Repeat);
        case script::Verb::Menu:
            return RunMenu(command);
        case script::Verb::Type:
            return RunType(command);
        case script::Verb::Click:
            return RunClick(command);
        case script::Verb::Escape:
            return RunEscape(command);
        case script::Verb::Ok:
            return RunOk(command);
        case script::Verb::Close:
            return RunClose(command);
        case script::Verb::CloseMain:
            return RunCloseMain(command);
        case script::Verb::Capture:
            return RunCapture(command);
        case script::Verb::ConsoleClose:
            return RunConsoleClose(command);
        }
    }

    void RunKey(const Command& command, KeyAction action)
    {
        // Every line reaches the queue as it is: a recording replays message for message.
        if (!PostKeyEvent(MainWindow(command), command.key, action, InputPace::Scripted))
        {
            Fail(command, "the key cannot reach the main window");
        }
    }

    void RunMenu(const Command& command)
    {
        switch (ChooseMenuCommand(MainWindow(command), static_cast<UINT>(command.number)))
        {
        case Gesture::Taken:
            return;
        case Gesture::Disabled:
            Fail(command, "the main window's menu cannot be used while a dialog is open");
        default:
            Fail(command, "the main window's menu has no command " + std::to_string(command.number));
        }
    }

    void RunType(const Command& command)
    {
        const HWND edit = DialogControl(
            command, [](resources::ControlKind kind) { return kind == resources::ControlKind::Edit; }, "edit");
        SetControlTextFromUser(edit, command.text);
    }

    void RunClick(const Command& command)
    {
        switch (PressDialogButton(ActiveModalWindow(), command.number))
        {
        case Gesture::Taken:
            return;
        case Gesture::NoWindow:
            Fail(command, "no dialog is open");
        case Gesture::Disabled:
            Fail(command, "the button is disabled");
        default:
            Fail(command, "the dialog has no button " + std::to_string(command.number));
        }
    }

    void RunEscape(const Command& command)
    {
        if (PressEscape(ActiveModalWindow()) != Gesture::Taken)
        {
            Fail(command, "no dialog or message box is open");
        }
    }

    void RunOk(const Command& command)
    {
        if (PressMessageBoxOk(ActiveModalWindow()) != Gesture::Taken)
        {
            Fail(command, "no message box is open");
        }
    }

    void RunClose(const Command& command)
    {
        const HWND modal = ActiveModalWindow();
        if (PressCloseBox(modal != nullptr ? modal : MainWindow(command)) != Gesture::Taken)
        {
            Fail(command, "the window's close box cannot be used now");
        }
    }

    // Message boxes leave the main window enabled, and its close box with it; a dialog does not.
    void RunCloseMain(const Command& command)
    {
        if (PressCloseBox(MainWindow(command)) != Gesture::Taken)
        {
            Fail(command, "the main window's close box cannot be used while a dialog is open");
        }
    }

    void RunCapture(const Command& command)
    {
        if (!m_presenter.HasFrame())
        {
            Fail(command, "no frame has been presented yet");
        }
        std::string error;
        if (!m_presenter.WriteLastFrame(OutPath(command.text), &error))
        {
            Fail(command, "cannot write " + OutPath(command.text) + ": " + error, kOutputFailedExitCode);
        }
    }

    void RunConsoleClose(const Command& command)
    {
        PressConsoleCloseBox(); // returns only when no console is open
        Fail(command, "no console is open");
    }

    std::vector<Command> m_commands;
    size_t m_next = 0;
    long m_framesLeft = 0;
    long m_pumpsAfterEnd = 0;
    HWND m_main = nullptr;
    bool m_mainGone = false;
    bool m_mainClosePosted = false;
    std::vector<DialogInfo> m_dialogs;

    bool m_virtualTime = false;
    VirtualClock m_clock;
    HeadlessPresenter m_presenter;
    std::string m_outDir;
    PieceFile m_console; // only held: the program writes to it through the descriptors OpenConsole gives
    PieceFile m_debug;
    int m_terminalFd = -1;
};
} // namespace
} // namespace portable::headless

namespace portable
{
IBackend* StartHeadlessBackend(std::string& error)
{
    // One per process, kept until the process ends: the window system calls it up to the last
    // moment of the teardown.
    static headless::HeadlessBackend* backend = nullptr;
    if (backend != nullptr)
    {
        return backend;
    }
    auto* candidate = new headless::HeadlessBackend();
    if (!candidate->Configure(error))
    {
        delete candidate;
        return nullptr;
    }
    candidate->Install();
    backend = candidate;
    return backend;
}
} // namespace portable
