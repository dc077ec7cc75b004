// Recording a session (QUORVANE_RECORD) and what runs when a run ends (QUORVANE_LAST_FRAME
// writes its picture then). Started by the portable entry (Portable/entry) from the settings.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace portable
{
// From now on, every input the backend hands to the program is written to path as a headless
// script that replays the session frame for frame (portable/session_recorder.h tells how);
// the header lines come first, each as a comment. path is made, or emptied if it exists. False
// with one sentence in error when it cannot be written. Later calls change nothing.
bool StartSessionRecording(const std::string& path, const std::vector<std::string>& header, std::string& error);

// Actions for the end of the run: EndRun runs each once, the last added first. The portable main
// calls EndRun after WinMain returns, and the console's close box before it ends the process.
void AtRunEnd(std::function<void()> action);
void EndRun();

// Actions that undo what a start made (a file or folder made for an output) when a later step of
// the start refuses it, so that a refused run leaves no file made: UndoRefusedStart runs each
// once, the last added first; the portable main calls it before it ends with the refusal.
void AtRefusedStart(std::function<void()> action);
void UndoRefusedStart();
} // namespace portable
