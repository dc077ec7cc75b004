// The subset of Win32 that the program calls: basic types, the debugger output stream, the clock.
// The window system and console headers are added here as they are built.
#pragma once

#include "portable/win32_types.h"
#include "portable/win32_debug.h"
#include "portable/win32_time.h"
