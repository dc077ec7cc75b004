// The application started in the test's own process, on a backend that records what the window
// system shows and gives no input, and on a clock that moves one millisecond per reading (so a
// frame's pacing wait ends after 17 readings and a solve times as 1 ms). Each test is a process
// of its own under CTest, so every test starts from fresh singletons.
#pragma once

#include "cApplication.h"
#include "cEngine.h"
#include "cInput.h"

#include "TextFile.h"

#include <portable/backend.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace app_test
{
class SteppingClock : public portable::IClock
{
public:
    DWORD Milliseconds() override { return ++m_now; }
    void Sleep(DWORD milliseconds) override { m_now += milliseconds; }
    DWORD m_now = 1000;
};

// Records windows and message boxes; every console it is asked for is a fresh file.
class RecordingBackend : public portable::IBackend
{
public:
    ~RecordingBackend() override
    {
        for (const std::string& path : m_consoles)
        {
            std::remove(path.c_str());
        }
    }

    bool PumpEvents(bool) override { return false; }
    void WindowCreated(const portable::WindowInfo& window) override { m_windows.push_back(window); }
    void WindowShown(HWND window, bool visible) override
    {
        if (visible)
        {
            m_shown.push_back(window);
        }
    }
    void MessageBoxOpened(const portable::MessageBoxInfo& box) override { m_boxes.push_back(box); }
    int OpenConsole() override
    {
        char pattern[] = "/tmp/quorvane-console-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd >= 0)
        {
            m_consoles.push_back(pattern);
        }
        return fd;
    }
    void ConsoleTitleChanged(const std::string& title) override { m_consoleTitles.push_back(title); }
    void CloseConsole() override { ++m_consolesClosed; }

    // What was written to the n-th console opened.
    std::string ConsoleText(size_t index) const
    {
        if (index >= m_consoles.size())
        {
            return {};
        }
        return test_support::ReadTextFile(m_consoles[index]);
    }

    std::vector<portable::WindowInfo> m_windows;
    std::vector<HWND> m_shown;
    std::vector<portable::MessageBoxInfo> m_boxes;
    std::vector<std::string> m_consoles;
    std::vector<std::string> m_consoleTitles;
    int m_consolesClosed = 0;
};

// Starts the application as WinMain does (without running its loop). Standard output is saved
// and given back afterwards, since the debug console takes it over.
class InProcessApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::fflush(stdout);
        m_savedStdout = ::dup(1);
        portable::SetBackend(&m_backend);
        portable::SetClock(&m_clock);
        m_app = cApplication::GetInstance();
        ASSERT_TRUE(m_app->Initialize("Quorvane - Orlenby - Engineering Test", GetModuleHandleA(nullptr)));
        m_input = cInput::GetInstance();
        m_engine = cEngine::GetInstance();
    }

    void TearDown() override
    {
        std::fflush(stdout);
        if (m_savedStdout >= 0)
        {
            ::dup2(m_savedStdout, 1);
            ::close(m_savedStdout);
        }
        portable::SetClock(nullptr);
        portable::SetBackend(nullptr);
    }

    // Runs n frames.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_app->Update();
        }
    }

    RecordingBackend m_backend;
    SteppingClock m_clock;
    cApplication* m_app = nullptr;
    cInput* m_input = nullptr;
    cEngine* m_engine = nullptr;
    int m_savedStdout = -1;
};

// How often needle occurs in text.
inline int CountOf(const std::string& text, const std::string& needle)
{
    int count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
    {
        ++count;
    }
    return count;
}
} // namespace app_test
