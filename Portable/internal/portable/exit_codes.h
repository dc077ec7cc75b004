// The exit codes of the platform's own, beside the program's (0 after a normal end, -1 when its
// start-up failed): documented in docs/headless.md, --help and the manual page.
#pragma once

namespace portable
{
// The run was refused before the program started (an argument, a setting, the script or a file
// it names), or a headless script's line did not fit the program's state when it came.
constexpr int kRefusedExitCode = 2;
// The program ended normally, but an output the user asked for (the recording, the last frame, a
// capture, a transcript, the help text) could not be written whole. The program's own -1 and
// kConsoleClosedExitCode are kept when they come with such a failure.
constexpr int kOutputFailedExitCode = 1;
// The connection to the display went away under the program (the X server or the Wayland
// compositor ended): the run ended there, its records written up to that point.
constexpr int kDisplayLostExitCode = 3;
// The user closed the console window (ConsoleClosedByUser): Windows' default console control
// handler ends the process with STATUS_CONTROL_C_EXIT (0xC000013A), of which an exit status
// keeps the low byte.
constexpr int kConsoleClosedExitCode = static_cast<int>(0xC000013Au & 0xFFu);
static_assert(kConsoleClosedExitCode == 58, "the code the documents give");
} // namespace portable
