// The subset of Win32 that the program calls: basic types, the debugger output stream, the clock,
// the window system and the console with the C runtime's binding of standard output.
#pragma once

#include "portable/win32_types.h"
#include "portable/win32_debug.h"
#include "portable/win32_time.h"
#include "portable/win32_user.h"
#include "portable/win32_console.h"
