// DXTraceA: one line on the debugger output stream for a failed call, written in four pieces
// (where it was, what was called, which result, end of line) as the DirectX utility writes it.
#include "portable/dxerr_api.h"

#ifndef _WIN32
#include "portable/win32_debug.h"
#endif

#include <cstdio>
#include <string>

HRESULT WINAPI DXTraceA(const char* strFile, DWORD dwLine, HRESULT hr, const char* strMsg, BOOL bPopMsgBox)
{
    (void)bPopMsgBox; // no message box on this platform
    if (strFile != nullptr)
    {
        char line[32];
        std::snprintf(line, sizeof line, "%ld", static_cast<long>(dwLine));
        OutputDebugStringA((std::string(strFile) + "(" + line + "): ").c_str());
    }
    if (strMsg != nullptr && strMsg[0] != '\0')
    {
        OutputDebugStringA((std::string(strMsg) + " ").c_str());
    }
    char result[96];
    std::snprintf(result, sizeof result, "%s (0x%.8x)", DXGetErrorStringA(hr), static_cast<unsigned>(hr));
    OutputDebugStringA((std::string("hr=") + result).c_str());
    OutputDebugStringA("\n");
    return hr;
}
