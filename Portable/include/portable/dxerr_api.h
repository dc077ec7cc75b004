// The DirectX error-trace utility: names of HRESULTs and the one-line trace of a failed call on
// the debugger output stream. Implemented in Portable/dxerr, and used on Windows too (against the
// real Windows headers there), so the trace line reads the same everywhere.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "portable/win32_types.h"
#endif

// The symbolic name of hr ("D3DERR_INVALIDCALL"), or "Unknown" for a code that has none.
const char* WINAPI DXGetErrorStringA(HRESULT hr);
#define DXGetErrorString DXGetErrorStringA

// Writes "<file>(<line>): <message> hr=<name> (0x<hr>)\n" through OutputDebugStringA and returns hr.
// The file piece is left out when strFile is null, the message piece when strMsg is null or empty.
// The pop-up mode is not offered on this platform: bPopMsgBox is ignored.
HRESULT WINAPI DXTraceA(const char* strFile, DWORD dwLine, HRESULT hr, const char* strMsg, BOOL bPopMsgBox);
#define DXTrace DXTraceA
