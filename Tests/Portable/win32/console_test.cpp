// The console: attaching and detaching (each only once at a time), its output handle bound by
// the C runtime calls, and text printed after a detach lost quietly.
#include "ScriptedBackend.h"
#include "TextFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace
{
using test_support::ReadTextFile;

// Each test gets a console file named after itself, so the text one test prints cannot turn up in
// another's comparison.
class Console : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend.consolePath = ::testing::TempDir() + "console_" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        // Two consoles in one test add to the same file, so text left by an earlier run would stay
        // in front of the new text and break the comparison.
        std::remove(backend.consolePath.c_str());
    }
    void TearDown() override { std::remove(backend.consolePath.c_str()); }

    // Binds standard output to the console the way the program does.
    static void BindStandardOutput()
    {
        // The handle becomes a descriptor, the descriptor a stream, and the stream's descriptor is
        // then copied over the one behind stdout. A console must be attached first, or there is no
        // handle to open.
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE)), _O_TEXT);
        ASSERT_GE(fd, 0);
        FILE* stream = _fdopen(fd, "w");
        ASSERT_NE(stream, nullptr);
        // Text still buffered for the old output has to leave before the descriptor changes, or it
        // would land in the console.
        std::fflush(stdout);
        // Success is 0 here, unlike POSIX dup2, which returns the new descriptor.
        ASSERT_EQ(_dup2(_fileno(stream), _fileno(stdout)), 0);
        // Without a buffer each printf is written while its console is still attached, not at some
        // later flush after FreeConsole.
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    }

    ScriptedBackend backend;
};

TEST_F(Console, AllocAndFreeEachSucceedOnlyOnceAtATime)
{
    EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), nullptr) << "no console yet";
    EXPECT_FALSE(FreeConsole());
    EXPECT_TRUE(AllocConsole());
    EXPECT_FALSE(AllocConsole()) << "one is attached";
    EXPECT_TRUE(SetConsoleTitleA("Quorvane Debug Console"));
    EXPECT_EQ(backend.consoleTitle, "Quorvane Debug Console");
    EXPECT_NE(GetStdHandle(STD_OUTPUT_HANDLE), nullptr);
    EXPECT_TRUE(FreeConsole());
    EXPECT_FALSE(FreeConsole()) << "none is attached";
    EXPECT_FALSE(SetConsoleTitleA("after"));
    // One open and one close are counted, though both calls were made twice: the refused calls do
    // not count.
    EXPECT_EQ(backend.consoleOpens, 1);
    EXPECT_EQ(backend.consoleCloses, 1);
    EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), nullptr);
}

TEST_F(Console, AConsoleTheBackendCannotShowIsNotAttached)
{
    // An empty path makes the scripted backend refuse to open a console.
    backend.consolePath.clear();
    EXPECT_FALSE(AllocConsole());
    EXPECT_FALSE(FreeConsole());
}

TEST_F(Console, StandardOutputShowsWhileAttachedAndIsLostQuietlyAfterwards)
{
    // Keeps the test runner's own output, which is put back before the results are compared.
    const int savedStdout = ::dup(STDOUT_FILENO);
    ASSERT_TRUE(AllocConsole());
    BindStandardOutput();
    std::printf("first %.1f\n", 2.5);
    ASSERT_TRUE(FreeConsole());
    std::printf("lost while detached\n"); // no error, no signal, nowhere
    EXPECT_EQ(std::ferror(stdout), 0);

    ASSERT_TRUE(AllocConsole()); // a second console, bound again
    const HANDLE second = GetStdHandle(STD_OUTPUT_HANDLE);
    BindStandardOutput();
    std::printf("second\n");
    ASSERT_TRUE(FreeConsole());
    std::fflush(stdout);
    ::dup2(savedStdout, STDOUT_FILENO);
    ::close(savedStdout);

    EXPECT_EQ(ReadTextFile(backend.consolePath), "first 2.5\nsecond\n");
    EXPECT_EQ(_open_osfhandle(reinterpret_cast<intptr_t>(second), _O_TEXT), -1) << "a stale handle";
}

TEST_F(Console, OnlyTheConsolesHandleBecomesADescriptor)
{
    ASSERT_TRUE(AllocConsole());
    const intptr_t handle = reinterpret_cast<intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE));
    EXPECT_EQ(_open_osfhandle(handle + 4, _O_TEXT), -1);
    EXPECT_EQ(_open_osfhandle(handle, 0x10000), -1) << "unknown flags";
    EXPECT_EQ(GetStdHandle(STD_INPUT_HANDLE), nullptr);
    // An identifier that names no standard handle gives INVALID_HANDLE_VALUE, while a known one
    // without a handle gives null.
    EXPECT_EQ(GetStdHandle(12345), INVALID_HANDLE_VALUE);
    const int fd = _open_osfhandle(handle, _O_TEXT);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(_close(fd), 0);
    EXPECT_TRUE(FreeConsole());
}
} // namespace
