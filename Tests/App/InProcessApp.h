// The application started in the test's own process, on a backend that records what the window
// system shows and gives no input, and on a clock that moves one millisecond per reading (so a
// frame's pacing wait ends after 17 readings and a solve times as 1 ms). Each test is a process
// of its own under CTest, so every test starts from fresh singletons.
#pragma once

#include "ProgramStart.h"
#include "cApplication.h"
#include "cEngine.h"
#include "cInput.h"

#include "TextFile.h"

#include "Installed.h"
#include "RecordingBackend.h"
#include "TestClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace app_test
{
using test_support::RecordingBackend;

// Starts the application as WinMain does (without running its loop). Standard output is saved
// and given back afterwards, since the debug console takes it over.
class InProcessApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::fflush(stdout);
        m_savedStdout = ::dup(1);
        m_app = cApplication::GetInstance();
        ASSERT_TRUE(m_app->Initialize(program_start::kWindowTitle, GetModuleHandleA(nullptr)));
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
    harness::TestClock m_clock{1000, 1}; // every reading 1 ms on
    harness::InstalledBackend m_backendInstalled{&m_backend};
    harness::InstalledClock m_clockInstalled{&m_clock};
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
