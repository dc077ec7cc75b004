// What the portable `main` (Portable/entry/main.cpp) does before it hands over to WinMain. Kept
// in the `portable_entry` library so that each step can be tested on its own.
#pragma once

#include <string>

namespace portable
{
// Picks and starts the backend from QUORVANE_PLATFORM: "headless" starts the headless backend;
// "desktop", or no setting, the desktop backend when one is built (when none is built, no
// setting means headless is asked for explicitly, never chosen silently). False with one plain
// sentence in error when no backend can run.
bool StartBackendFromSettings(std::string& error);

// A Windows GUI program has no standard output: descriptor 1 is pointed at /dev/null until the
// program attaches a console (win32_console.h). Broken pipes are ignored, so that writing to a
// console that went away is an error, never a signal.
void DetachStandardOutput();

// Numbers read and print with '.' whatever the user's locale and whatever a backend's start-up
// did: LC_NUMERIC is set back to "C". Called after the backend has started.
void UseClassicNumericLocale();
} // namespace portable
