// The fault-injection and journal step every platform call of the graphics stand-in starts with.
#pragma once

#include "portable/fault_injection.h"

#include <cstdarg>
#include <cstdio>

namespace portable
{
// Notes `call` in the journal (with printf-style arguments, formatted only while the journal
// records) and asks whether a test wants it to fail. Returns true and sets *hr if so.
#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
inline bool
EnterCall(const char* call, HRESULT* hr, const char* argsFormat, ...)
{
    if (faults::Journaling())
    {
        char args[160];
        va_list list;
        va_start(list, argsFormat);
        std::vsnprintf(args, sizeof args, argsFormat, list);
        va_end(list);
        faults::NoteCall(call, args);
    }
    return faults::ShouldFail(call, hr);
}

// The same for a call whose arguments the journal does not show.
inline bool EnterCall(const char* call, HRESULT* hr)
{
    if (faults::Journaling())
    {
        faults::NoteCall(call, "");
    }
    return faults::ShouldFail(call, hr);
}
} // namespace portable
