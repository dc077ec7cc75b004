// The program's `main` on this platform: starts the backend the settings ask for, gives the
// program the standard output and locale a Windows GUI program has, and hands over to WinMain
// (Source/cApplication.cpp) as Windows would: the program's instance, no previous instance, an
// empty command line, SW_SHOWNORMAL. Its result is the exit code.
#include "portable/startup.h"
#include "portable/win32_api.h"

#include <cstdio>
#include <string>

int main()
{
    std::string error;
    if (!portable::StartBackendFromSettings(error))
    {
        std::fprintf(stderr, "quorvane: %s\n", error.c_str());
        return 2;
    }
    portable::DetachStandardOutput();
    portable::UseClassicNumericLocale();
    static char emptyCommandLine[] = "";
    return WinMain(GetModuleHandleA(nullptr), nullptr, emptyCommandLine, SW_SHOWNORMAL);
}
