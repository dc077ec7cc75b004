// The console: attaching and detaching it, its output handle, and the C runtime calls that bind
// standard output to it. Where the text goes is the backend's business (OpenConsole).
#include "portable/exit_codes.h"
#include "portable/recording.h"
#include "portable/win32_console.h"

#include "window_state.h"

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct Console
{
    bool attached = false;
    int fd = -1;              // the layer's own descriptor on the backend's console
    uintptr_t generation = 0; // each console gets its own output handle
    dev_t device = 0;
    ino_t inode = 0;
    std::set<int> bound; // descriptors the program made on the console (_open_osfhandle, _dup2)
};

Console& TheConsole()
{
    static Console console;
    return console;
}

HANDLE OutputHandle(const Console& console)
{
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7000 + 4 * console.generation));
}

bool RefersToConsole(int fd, const Console& console)
{
    struct stat status
    {
    };
    return ::fstat(fd, &status) == 0 && status.st_dev == console.device && status.st_ino == console.inode;
}

// Points every descriptor the program bound to the console at /dev/null, so that whatever it
// prints there from now on is dropped without an error.
void SilenceBoundDescriptors(Console& console)
{
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (const int fd : console.bound)
    {
        if (null >= 0 && RefersToConsole(fd, console))
        {
            ::dup2(null, fd);
        }
    }
    if (null >= 0)
    {
        ::close(null);
    }
    console.bound.clear();
}
} // namespace

BOOL WINAPI AllocConsole()
{
    Console& console = TheConsole();
    if (console.attached)
    {
        return FALSE;
    }
    const int fd = portable::win32::Backend().OpenConsole();
    if (fd < 0)
    {
        return FALSE;
    }
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0)
    {
        ::close(fd);
        return FALSE;
    }
    console.attached = true;
    console.fd = fd;
    console.device = status.st_dev;
    console.inode = status.st_ino;
    ++console.generation;
    return TRUE;
}

BOOL WINAPI FreeConsole()
{
    Console& console = TheConsole();
    if (!console.attached)
    {
        return FALSE;
    }
    SilenceBoundDescriptors(console);
    ::close(console.fd);
    console.fd = -1;
    console.attached = false;
    portable::win32::Backend().CloseConsole();
    return TRUE;
}

BOOL WINAPI SetConsoleTitleA(LPCSTR lpConsoleTitle)
{
    if (!TheConsole().attached || lpConsoleTitle == nullptr)
    {
        return FALSE;
    }
    portable::win32::Backend().ConsoleTitleChanged(lpConsoleTitle);
    return TRUE;
}

HANDLE WINAPI GetStdHandle(DWORD nStdHandle)
{
    if (nStdHandle != STD_INPUT_HANDLE && nStdHandle != STD_OUTPUT_HANDLE && nStdHandle != STD_ERROR_HANDLE)
    {
        return INVALID_HANDLE_VALUE;
    }
    const Console& console = TheConsole();
    // A GUI program has no standard handles until a console is attached; the console has no
    // input here.
    if (!console.attached || nStdHandle == STD_INPUT_HANDLE)
    {
        return nullptr;
    }
    return OutputHandle(console);
}

int _open_osfhandle(intptr_t osfhandle, int flags)
{
    Console& console = TheConsole();
    const int known = _O_RDONLY | _O_WRONLY | _O_RDWR | _O_APPEND | _O_TEXT | _O_BINARY;
    if ((flags & ~known) != 0 || !console.attached || reinterpret_cast<HANDLE>(osfhandle) != OutputHandle(console))
    {
        errno = EBADF;
        return -1;
    }
    // Text mode changes nothing here: lines end in a line feed on this platform.
    const int fd = ::fcntl(console.fd, F_DUPFD_CLOEXEC, 3);
    if (fd >= 0)
    {
        console.bound.insert(fd);
    }
    return fd;
}

FILE* _fdopen(int fd, const char* mode)
{
    return mode != nullptr ? ::fdopen(fd, mode) : nullptr;
}

int _fileno(FILE* stream)
{
    return stream != nullptr ? ::fileno(stream) : -1;
}

int _dup(int fd)
{
    const int copy = ::dup(fd);
    Console& console = TheConsole();
    if (copy >= 0 && console.bound.count(fd) != 0)
    {
        console.bound.insert(copy);
    }
    return copy;
}

int _dup2(int fd1, int fd2)
{
    if (::dup2(fd1, fd2) < 0)
    {
        return -1;
    }
    Console& console = TheConsole();
    if (console.bound.count(fd1) != 0)
    {
        console.bound.insert(fd2);
    }
    else if (fd1 != fd2)
    {
        console.bound.erase(fd2);
    }
    return 0;
}

int _close(int fd)
{
    TheConsole().bound.erase(fd);
    return ::close(fd);
}

namespace portable
{
[[noreturn]] void ConsoleClosedByUser()
{
    // Windows' default console control handler ends the process with STATUS_CONTROL_C_EXIT;
    // nothing of the program runs after it. The platform's own end-of-run actions still do.
    win32::Recorder().ConsoleClosed();
    EndRun();
    ::_exit(kConsoleClosedExitCode);
}

Gesture PressConsoleCloseBox()
{
    if (!TheConsole().attached)
    {
        return Gesture::NoWindow;
    }
    ConsoleClosedByUser();
}
} // namespace portable
