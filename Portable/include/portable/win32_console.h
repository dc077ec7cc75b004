// The console (kernel32) and the C runtime calls that bind standard output to it.
//
// Standard output of this program, as of a Windows GUI program, goes nowhere until a console is
// attached: the portable `main` points descriptor 1 at /dev/null before calling WinMain.
//
// AllocConsole attaches a new console (the backend shows it: a window on the desktop, a file in
// headless runs) and fails when one is attached already; FreeConsole detaches it and fails when
// none is attached. GetStdHandle(STD_OUTPUT_HANDLE) gives the console's output handle while one
// is attached (nullptr otherwise). The C runtime turns that handle into a descriptor with
// _open_osfhandle(handle, _O_TEXT) and into a stream with _fdopen(fd, "w"), as on Windows.
//
// To make that stream the process's standard output, in a way that works here and on Windows:
//     FILE* console = _fdopen(_open_osfhandle((intptr_t)GetStdHandle(STD_OUTPUT_HANDLE), _O_TEXT), "w");
//     _dup2(_fileno(console), _fileno(stdout));       // descriptor 1 now writes to the console
//     setvbuf(stdout, nullptr, _IONBF, 0);
// (`*stdout = *console` is a Microsoft C runtime idiom; it must not be used here, where FILE is
// an opaque glibc structure.)
//
// After FreeConsole every descriptor bound to the detached console, descriptor 1 included, is
// pointed at /dev/null: whatever is printed to the old binding until the next AllocConsole is
// lost quietly (no error, no signal). Each AllocConsole shows a new console.
//
// The console's close box ends the whole program at once, without teardown, as the default
// console control handler does on Windows (no handler can be installed here); the exit code is
// the low byte of STATUS_CONTROL_C_EXIT (0xC000013A), that is 58.
#pragma once

#include "portable/win32_types.h"

#include <cstdint>
#include <cstdio>

#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE ((DWORD)-12)

BOOL WINAPI AllocConsole();
BOOL WINAPI FreeConsole();
BOOL WINAPI SetConsoleTitleA(LPCSTR lpConsoleTitle);
HANDLE WINAPI GetStdHandle(DWORD nStdHandle);
#define SetConsoleTitle SetConsoleTitleA

// The C runtime's low-level I/O names (<io.h>, <fcntl.h> on Windows).
#define _O_RDONLY 0x0000
#define _O_WRONLY 0x0001
#define _O_RDWR 0x0002
#define _O_APPEND 0x0008
#define _O_TEXT 0x4000
#define _O_BINARY 0x8000

// A new descriptor for an operating-system handle; only the console's output handle is known
// here. -1 for any other handle or unknown flags. The descriptor is the caller's to close.
int _open_osfhandle(intptr_t osfhandle, int flags);
FILE* _fdopen(int fd, const char* mode);
int _fileno(FILE* stream);
int _dup(int fd);
int _dup2(int fd1, int fd2); // 0 on success, -1 on failure (the Microsoft convention)
int _close(int fd);
