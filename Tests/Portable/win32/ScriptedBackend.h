// A backend for tests of the window system: each pump runs the next queued action (posting a
// message, typing a text ...), records what the layer told it, and reports that no input can
// come once the actions are used up while a loop waits.
#pragma once

#include "portable/backend.h"
#include "portable/win32_api.h"

#include <deque>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

class ScriptedBackend : public portable::IBackend
{
public:
    ScriptedBackend() { portable::SetBackend(this); }
    ~ScriptedBackend() override { portable::SetBackend(nullptr); }

    // Queues an action for a later pump.
    void Then(std::function<void()> action) { m_actions.push_back(std::move(action)); }

    bool PumpEvents(bool wait) override
    {
        ++pumps;
        if (wait)
        {
            ++waits;
        }
        if (m_actions.empty())
        {
            return !wait;
        }
        auto action = std::move(m_actions.front());
        m_actions.pop_front();
        action();
        return true;
    }

    void WindowCreated(const portable::WindowInfo& info) override { created.push_back(info); }
    void WindowEnabled(HWND window, bool enabled) override
    {
        events.push_back(Name(window) + (enabled ? " enabled" : " disabled"));
    }
    void WindowDestroyed(HWND) override { events.push_back("destroyed"); }
    void DialogOpened(const portable::DialogInfo& info) override
    {
        dialogs.push_back(info);
        events.push_back("dialog opened");
    }
    void DialogClosed(HWND) override { events.push_back("dialog closed"); }
    void MessageBoxOpened(const portable::MessageBoxInfo& info) override
    {
        boxes.push_back(info);
        events.push_back("box opened");
    }
    void MessageBoxClosed(HWND) override { events.push_back("box closed"); }

    // The console writes into consolePath (appending, as a console window keeps its lines).
    int OpenConsole() override
    {
        ++consoleOpens;
        return consolePath.empty() ? -1 : ::open(consolePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    void ConsoleTitleChanged(const std::string& title) override { consoleTitle = title; }
    void CloseConsole() override { ++consoleCloses; }

    std::string Name(HWND window) const { return window == mainWindow ? "main" : "other"; }

    HWND mainWindow = nullptr;
    int pumps = 0;
    int waits = 0;
    std::vector<portable::WindowInfo> created;
    std::vector<portable::DialogInfo> dialogs;
    std::vector<portable::MessageBoxInfo> boxes;
    std::vector<std::string> events;
    std::string consolePath;
    std::string consoleTitle;
    int consoleOpens = 0;
    int consoleCloses = 0;

private:
    std::deque<std::function<void()>> m_actions;
};
