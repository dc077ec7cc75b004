// The session recorder: backend input as the headless script that posts it again.
#include "portable/session_recorder.h"

#include "portable/recording.h"
#include "portable/script_vocabulary.h"

#include <cstdio>

namespace portable::recording
{
namespace
{
using script::kMostFramesInALine;
using script::kMostTypedText;

bool IsKeyMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

// The script's word for a key: its name in the script's vocabulary, else its code.
std::string KeyWord(UINT vk)
{
    const std::string name = script::KeyNameOf(vk);
    return name.empty() ? std::to_string(vk) : name;
}

// A command line of the script: the verb's word, then what follows it, if anything.
std::string Line(script::Verb verb, const std::string& rest = "")
{
    return rest.empty() ? script::WordOf(verb) : std::string(script::WordOf(verb)) + " " + rest;
}

// A typed text as one script line can carry it: line breaks become blanks, which atof skips or
// stops at just as it does at a line break.
std::string OneLine(std::string text)
{
    if (text.size() > kMostTypedText)
    {
        text.resize(kMostTypedText);
    }
    for (char& c : text)
    {
        if (c == '\n' || c == '\r')
        {
            c = ' ';
        }
    }
    return text;
}

std::string Hex(uintptr_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}
} // namespace

bool SessionRecorder::Start(const std::string& path, const std::vector<std::string>& header, std::string& error)
{
    if (Recording())
    {
        return true;
    }
    std::string why;
    if (!m_file.Open(path, why))
    {
        error = "Cannot write the recording " + path + ": " + why + ".";
        return false;
    }
    std::string text;
    for (const std::string& line : header)
    {
        text += "# " + line + "\n";
    }
    if (!m_file.Append(text, why))
    {
        m_file.RemoveIfMade();
        error = "Cannot write the recording " + path + ": " + why + ".";
        return false;
    }
    m_path = path;
    m_lines = static_cast<long>(header.size());
    portable::AtRefusedStart([this] { m_file.RemoveIfMade(); });
    portable::AtRunEnd([this] { CheckStillOnFile(); });
    return true;
}

void SessionRecorder::CheckStillOnFile()
{
    std::string why;
    if (Recording() && !m_file.StillAtItsName(why))
    {
        std::fprintf(stderr, "quorvane: the recording %s is lost: %s.\n", m_path.c_str(), why.c_str());
        NoteOutputFailure();
    }
}

void SessionRecorder::PumpStarting(bool nothingWaiting)
{
    m_inPump = true;
    m_pumpCounts = nothingWaiting;
    m_pumpPosted = false;
}

void SessionRecorder::PumpEnded()
{
    m_inPump = false;
    if (Recording() && m_pumpCounts && !m_pumpPosted)
    {
        ++m_stepsWithoutInput;
    }
}

MessageOrigin SessionRecorder::OriginOfNewPost()
{
    if (!m_inPump)
    {
        return MessageOrigin::Program;
    }
    m_pumpPosted = true;
    return m_inKeyEvent ? MessageOrigin::BackendKey : MessageOrigin::Backend;
}

void SessionRecorder::MessageTaken(const MSG& message, MessageOrigin origin)
{
    if (!Recording() || origin == MessageOrigin::Program)
    {
        return;
    }
    std::string why;
    const std::string command = CommandFor(message, origin, why);
    if (command.empty())
    {
        LeftOut(why);
        return;
    }
    Command(command);
}

void SessionRecorder::TextTyped(HWND control, const std::string& before, const std::string& after)
{
    if (!Recording() || !m_inPump)
    {
        return; // the program's own texts, shown back by the backend, are not input
    }
    for (TypedText& typed : m_typed)
    {
        if (typed.control == control)
        {
            typed.text = after;
            return;
        }
    }
    if (m_windows.RoleOf(control) != RecordedWindows::Role::Child)
    {
        return;
    }
    m_typed.push_back(TypedText{control, m_windows.ControlIdOf(control), before, after});
}

void SessionRecorder::ConsoleClosed()
{
    if (Recording() && m_inPump)
    {
        Command(Line(script::Verb::ConsoleClose));
    }
}

void SessionRecorder::TopLevelCreated(HWND window)
{
    if (!m_mainSeen)
    {
        m_mainSeen = true;
        m_main = window;
    }
}

std::string SessionRecorder::IdWord(unsigned id, const std::string& prefix) const
{
    // The name says more than the number, and a script takes either.
    const std::string name = m_windows.IdName(id, prefix);
    return name.empty() ? std::to_string(id) : name;
}

std::string SessionRecorder::KeyCommand(const MSG& message) const
{
    const bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
    const bool wasDown = ((static_cast<uintptr_t>(message.lParam) >> 30) & 1) != 0;
    const script::Verb verb = up ? script::Verb::KeyUp : wasDown ? script::Verb::KeyRepeat : script::Verb::KeyDown;
    return Line(verb, KeyWord(static_cast<UINT>(message.wParam)));
}

// The script command that posts this message in the same state of the windows, or "" with the
// reason in why. The conditions are the script commands' own: a script's key goes to the main
// window, or to the open dialog while the main window is disabled; a menu command needs an
// enabled main window; a button must be one of the open dialog's enabled push buttons.
std::string SessionRecorder::CommandFor(const MSG& message, MessageOrigin origin, std::string& why) const
{
    using Role = RecordedWindows::Role;
    const HWND modal = m_windows.ActiveModal();
    const Role target = m_windows.RoleOf(message.hwnd);
    const bool mainEnabled = m_main != nullptr && m_windows.IsEnabled(m_main);
    const unsigned id = LOWORD(message.wParam);
    if (IsKeyMessage(message.message))
    {
        if (origin == MessageOrigin::BackendKey)
        {
            const HWND reached = mainEnabled ? m_main : modal;
            if (message.hwnd != nullptr && message.hwnd == reached)
            {
                return KeyCommand(message);
            }
            why = KeyCommand(message) + " went to a window that a script's keys do not reach now";
            return "";
        }
        if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE && modal != nullptr && message.hwnd == modal)
        {
            return Line(script::Verb::Escape);
        }
    }
    else if (message.message == WM_COMMAND && target != Role::None)
    {
        if (message.hwnd == m_main && mainEnabled && (message.wParam >> 16) == 0 && message.lParam == 0 &&
            m_windows.MenuHasCommand(m_main, id))
        {
            return Line(script::Verb::Menu, IdWord(id, "ID_"));
        }
        if (message.hwnd == modal && target == Role::MessageBox)
        {
            if (id == IDOK)
            {
                return Line(script::Verb::Ok);
            }
            if (id == IDCANCEL)
            {
                return Line(script::Verb::Escape); // the dialog manager turns Escape into this very command
            }
        }
        if (message.hwnd == modal && target == Role::Dialog && HIWORD(message.wParam) == BN_CLICKED)
        {
            const HWND button = m_windows.DialogButton(modal, static_cast<int>(id));
            if (button != nullptr && m_windows.IsEnabled(button))
            {
                return Line(script::Verb::Click, IdWord(id, "IDC_"));
            }
        }
    }
    else if (message.message == WM_CLOSE || (message.message == WM_SYSCOMMAND && (message.wParam & 0xFFF0) == SC_CLOSE))
    {
        // A script's "close" closes the open dialog or message box, else the main window;
        // "close-main" the main window while it is enabled (a message box is open).
        const HWND closed = modal != nullptr ? modal : m_main;
        if (message.hwnd != nullptr && message.hwnd == closed)
        {
            return Line(script::Verb::Close);
        }
        if (message.hwnd != nullptr && message.hwnd == m_main && mainEnabled)
        {
            return Line(script::Verb::CloseMain);
        }
    }
    why = "message " + Hex(message.message) + " (" + Hex(static_cast<uintptr_t>(message.wParam)) + ", " +
          Hex(static_cast<uintptr_t>(message.lParam)) + ") for window " +
          Hex(reinterpret_cast<uintptr_t>(message.hwnd)) + ", which no script command posts";
    return "";
}

void SessionRecorder::Command(const std::string& line)
{
    // The texts typed into the open dialog's edits, as they stand now.
    std::vector<std::string> typedLines;
    const HWND modal = m_windows.ActiveModal();
    const bool dialogOpen = m_windows.RoleOf(modal) == RecordedWindows::Role::Dialog;
    for (const TypedText& typed : m_typed)
    {
        if (typed.text == typed.before || !dialogOpen ||
            m_windows.RoleOf(typed.control) == RecordedWindows::Role::None ||
            m_windows.ParentOf(typed.control) != modal || !m_windows.DialogHasEdit(modal, typed.id))
        {
            continue;
        }
        const std::string text = OneLine(typed.text);
        const std::string id = IdWord(static_cast<unsigned>(typed.id), "IDC_");
        typedLines.push_back(Line(script::Verb::Type, text.empty() ? id : id + " " + text));
    }
    m_typed.clear();

    long long frames = m_stepsWithoutInput - static_cast<long long>(typedLines.size());
    m_stepsWithoutInput = 0;
    while (frames > 0)
    {
        const long long chunk = frames < kMostFramesInALine ? frames : kMostFramesInALine;
        WriteLine(Line(script::Verb::Frames, std::to_string(chunk)));
        frames -= chunk;
    }
    for (const std::string& typedLine : typedLines)
    {
        WriteLine(typedLine);
    }
    WriteLine(line);
}

void SessionRecorder::LeftOut(const std::string& what)
{
    WriteLine("# left out: " + what);
    ++m_stepsWithoutInput; // the replay spends this turn without input
}

void SessionRecorder::WriteLine(const std::string& line)
{
    if (!Recording())
    {
        return;
    }
    const std::string text = line + "\n";
    if (m_file.Size() + text.size() > script::kMostScriptBytes)
    {
        Stop("it has reached the " + std::to_string(script::kMostScriptBytes >> 20) + " MiB a script may hold");
        return;
    }
    std::string why;
    if (!m_file.Append(text, why))
    {
        Stop(why);
        return;
    }
    ++m_lines;
}

void SessionRecorder::Stop(const std::string& why)
{
    // The program goes on; what it was given up to the last whole line is on file and replays.
    m_file.Close();
    std::fprintf(stderr,
                 "quorvane: cannot write the recording %s (%s); the recording stops after line %ld, the last "
                 "whole line on file.\n",
                 m_path.c_str(), why.c_str(), m_lines);
    NoteOutputFailure();
}
} // namespace portable::recording
