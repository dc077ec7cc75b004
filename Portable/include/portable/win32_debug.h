// The debugger output stream. On this platform it is standard error, unbuffered, unless a sink
// is installed (the headless backend writes it to a file).
#pragma once

#include "portable/win32_types.h"

#include <functional>
#include <string>

void WINAPI OutputDebugStringA(LPCSTR lpOutputString);
#define OutputDebugString OutputDebugStringA

namespace portable
{
// Receives every string passed to OutputDebugStringA, in order. An empty function restores
// standard error.
using DebugOutputSink = std::function<void(const std::string&)>;
void SetDebugOutputSink(DebugOutputSink sink);
} // namespace portable
