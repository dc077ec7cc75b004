// What the portable `main` (Portable/entry/main.cpp) does before it hands over to WinMain. Kept
// in the `portable_entry` library so that each step can be tested on its own.
#pragma once

#include "portable/backend.h"

#include <string>

namespace portable
{
// Starts a backend, or returns nullptr with the reason in error (StartDesktopBackend's shape).
using BackendStarter = IBackend* (*)(std::string& error);

// Picks and starts the backend from QUORVANE_PLATFORM: "headless" starts the headless backend;
// "desktop", or no setting, the desktop backend through startDesktop, which the program passes
// when it links one and leaves nullptr when it does not (then no setting means headless must be
// asked for explicitly, never chosen silently). False with one plain sentence in error when no
// backend can run.
bool StartBackendFromSettings(BackendStarter startDesktop, std::string& error);

// Names the files of the platform's records (QUORVANE_RECORD, QUORVANE_LAST_FRAME) before the
// backend names its own and before any is made (portable/output_files.h): false with one
// sentence in error when one is not a regular file or both name one file. Called first.
bool PlanRunRecordsFromSettings(std::string& error);

// The platform's own records of a run, from the settings, once the backend has started:
// QUORVANE_RECORD=FILE writes the session to FILE as a headless script (recording.h), and
// QUORVANE_LAST_FRAME=FILE writes the last presented frame to FILE as a PNG file when the run
// ends (last_frame.h); then the backend's own output files (IBackend::StartOutputs). False with
// one plain sentence in error when the recording or a backend's file cannot be written (the
// caller then undoes what was made: UndoRefusedStart, recording.h); the last frame's file was
// already asked about by PlanRunRecordsFromSettings.
bool StartRunRecordsFromSettings(std::string& error);

// Broken pipes are ignored, so that writing to a pipe or console that went away is an error,
// never a signal; so is a write beyond the file size limit (ulimit -f), which then fails as a
// full disk does. Called first of all, before the first write of any kind (the help included).
void IgnoreOutputSignals();

// A Windows GUI program has no standard output: descriptor 1 is pointed at /dev/null until the
// program attaches a console (win32_console.h).
void DetachStandardOutput();

// Numbers read and print with '.' whatever the user's locale and whatever a backend's start-up
// did: LC_NUMERIC is set back to "C". Called after the backend has started.
void UseClassicNumericLocale();
} // namespace portable
