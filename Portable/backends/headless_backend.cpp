// The headless backend: runs the program with no display. Input comes from a script
// (QUORVANE_SCRIPT), one command per pump of the message queue, so one per frame while the main
// loop runs; frames are kept by the headless presenter and written as PNG on request; the
// console and the debugger output go to files in QUORVANE_OUT; QUORVANE_CLOCK=virtual puts the
// program on virtual time (headless_clock.h). Implements portable::StartHeadlessBackend.
#include "headless_clock.h"
#include "headless_script.h"

#include "portable/backend.h"
#include "portable/headless_presenter.h"
#include "portable/settings.h"
#include "portable/win32_api.h"
#include "portable/write_all.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace portable::headless
{
namespace
{
// Pumps with nothing left to do after the script ended and the main window was closed; a
// program still running then would run forever.
constexpr long kPumpsAllowedAfterEnd = 1000;
constexpr int kScriptFailureExitCode = 2;

class HeadlessBackend final : public IBackend
{
public:
    // Reads the settings (QUORVANE_CLOCK, QUORVANE_OUT, QUORVANE_SCRIPT); false with one sentence
    // in error when one of them cannot be used.
    bool Configure(std::string& error)
    {
        if (!ReadClockSetting(error) || !MakeOutputFolder(error) || !ReadScript(error))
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
        if (m_debugFd >= 0)
        {
            const int fd = m_debugFd;
            SetDebugOutputSink([fd](const std::string& text) { WriteAll(fd, text); });
        }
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
        if (const HWND modal = ActiveModalWindow(); modal != nullptr)
        {
            PostMessageA(modal, WM_CLOSE, 0, 0);
            return true;
        }
        if (m_main != nullptr && !m_mainClosePosted)
        {
            m_mainClosePosted = true;
            PostMessageA(m_main, WM_SYSCOMMAND, SC_CLOSE, 0);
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
            fd = ::open(OutPath("console.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        }
        else if (m_terminalFd >= 0)
        {
            fd = ::fcntl(m_terminalFd, F_DUPFD_CLOEXEC, 3);
        }
        m_consoleOpen = fd >= 0;
        return fd;
    }
    void CloseConsole() override { m_consoleOpen = false; }

private:
    bool ReadClockSetting(std::string& error)
    {
        const std::string clock = Setting("QUORVANE_CLOCK");
        if (clock == "virtual")
        {
            m_virtualTime = true;
        }
        else if (!clock.empty() && clock != "real")
        {
            error = "QUORVANE_CLOCK must be \"virtual\" or \"real\", not \"" + clock + "\".";
            return false;
        }
        return true;
    }

    // QUORVANE_OUT, made if missing, with a fresh console transcript and debugger output file.
    bool MakeOutputFolder(std::string& error)
    {
        m_outDir = Setting("QUORVANE_OUT");
        if (m_outDir.empty())
        {
            return true;
        }
        std::error_code failure;
        std::filesystem::create_directories(m_outDir, failure);
        if (failure)
        {
            error = "Cannot make the output folder " + m_outDir + ": " + failure.message() + ".";
            return false;
        }
        // A fresh transcript for this run; each console opened appends to it.
        const int console = ::open(OutPath("console.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        m_debugFd = ::open(OutPath("debug.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (console < 0 || m_debugFd < 0)
        {
            error = "Cannot write in the output folder " + m_outDir + ": " + std::strerror(errno) + ".";
            if (console >= 0)
            {
                ::close(console);
            }
            return false;
        }
        ::close(console);
        return true;
    }

    // QUORVANE_SCRIPT, read whole before the program starts; none given leaves no commands.
    bool ReadScript(std::string& error)
    {
        const std::string scriptPath = Setting("QUORVANE_SCRIPT");
        if (scriptPath.empty())
        {
            return true;
        }
        std::ifstream file(scriptPath, std::ios::binary);
        if (!file)
        {
            error = "Cannot read the script " + scriptPath + ": " + std::strerror(errno) + ".";
            return false;
        }
        std::ostringstream text;
        text << file.rdbuf();
        std::string parseError;
        if (!ParseScript(text.str(), m_commands, parseError))
        {
            error = scriptPath + ": " + parseError;
            return false;
        }
        return true;
    }

    std::string OutPath(const std::string& name) const { return m_outDir.empty() ? name : m_outDir + "/" + name; }

    [[noreturn]] void Stop(const std::string& what)
    {
        std::fprintf(stderr, "quorvane: %s\n", what.c_str());
        std::fflush(stderr);
        ::_exit(kScriptFailureExitCode);
    }
    [[noreturn]] void Fail(const Command& command, const std::string& what)
    {
        Stop("script line " + std::to_string(command.line) + ": " + what + ": " + command.source);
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
        if (!PostKeyEvent(MainWindow(command), command.key, action))
        {
            Fail(command, "the key cannot reach the main window");
        }
    }

    void RunMenu(const Command& command)
    {
        const HWND main = MainWindow(command);
        if (!IsWindowEnabled(main))
        {
            Fail(command, "the main window's menu cannot be used while a dialog is open");
        }
        if (!MenuHasCommand(main, static_cast<UINT>(command.number)))
        {
            Fail(command, "the main window's menu has no command " + std::to_string(command.number));
        }
        PostMessageA(main, WM_COMMAND, MAKEWPARAM(command.number, 0), 0);
    }

    void RunType(const Command& command)
    {
        const HWND edit = DialogControl(
            command, [](resources::ControlKind kind) { return kind == resources::ControlKind::Edit; }, "edit");
        SetControlTextFromUser(edit, command.text);
    }

    void RunClick(const Command& command)
    {
        const HWND button = DialogControl(
            command,
            [](resources::ControlKind kind)
            { return kind == resources::ControlKind::PushButton || kind == resources::ControlKind::DefPushButton; },
            "button");
        if (!IsWindowEnabled(button))
        {
            Fail(command, "the button is disabled");
        }
        PostMessageA(OpenDialog()->dialog, WM_COMMAND, MAKEWPARAM(command.number, BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
    }

    void RunEscape(const Command& command)
    {
        const HWND modal = ActiveModalWindow();
        if (modal == nullptr)
        {
            Fail(command, "no dialog or message box is open");
        }
        PostMessageA(modal, WM_KEYDOWN, VK_ESCAPE, 1);
    }

    void RunOk(const Command& command)
    {
        const HWND modal = ActiveModalWindow();
        if (modal == nullptr || !IsMessageBoxWindow(modal))
        {
            Fail(command, "no message box is open");
        }
        PostMessageA(modal, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(modal, IDOK)));
    }

    void RunClose(const Command& command)
    {
        if (const HWND modal = ActiveModalWindow(); modal != nullptr)
        {
            PostMessageA(modal, WM_CLOSE, 0, 0);
            return;
        }
        PostMessageA(MainWindow(command), WM_SYSCOMMAND, SC_CLOSE, 0);
    }

    // Message boxes leave the main window enabled, and its close box with it; a dialog does not.
    void RunCloseMain(const Command& command)
    {
        const HWND main = MainWindow(command);
        if (!IsWindowEnabled(main))
        {
            Fail(command, "the main window's close box cannot be used while a dialog is open");
        }
        PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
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
            Fail(command, "cannot write " + OutPath(command.text) + ": " + error);
        }
    }

    void RunConsoleClose(const Command& command)
    {
        if (!m_consoleOpen)
        {
            Fail(command, "no console is open");
        }
        ConsoleClosedByUser();
    }

    std::vector<Command> m_commands;
    size_t m_next = 0;
    long m_framesLeft = 0;
    long m_pumpsAfterEnd = 0;
    HWND m_main = nullptr;
    bool m_mainGone = false;
    bool m_mainClosePosted = false;
    std::vector<DialogInfo> m_dialogs;
    bool m_consoleOpen = false;

    bool m_virtualTime = false;
    VirtualClock m_clock;
    HeadlessPresenter m_presenter;
    std::string m_outDir;
    int m_debugFd = -1;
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
