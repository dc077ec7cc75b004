// The words of the headless script: its command words and its key names, kept once for both
// directions. The script reader (Portable/backends/headless_script.cpp) turns words into
// commands; the session recorder (Portable/run/session_recorder.cpp) turns the input it sees
// back into the same words, so that whatever it writes the reader takes.
#pragma once

#include "portable/win32_types.h"

#include <cstddef>
#include <string>

namespace portable::script
{
// What a script line does; the command word of each is WordOf's.
enum class Verb
{
    Frames,      // frames N: N frames with no input
    KeyDown,     // down KEY: a key message to the main window
    KeyUp,       // up KEY
    KeyRepeat,   // repeat KEY
    Menu,        // menu ID: a menu command of the main window
    Type,        // type ID TEXT: the text of an edit of the open dialog
    Click,       // click ID: a button of the open dialog
    Escape,      // escape: Escape in the open dialog or message box
    Ok,          // ok: the open message box's OK
    Close,       // close: the close box of the open dialog or box, else of the main window
    CloseMain,   // close-main: the main window's close box, also while a message box is open
    Capture,     // capture NAME: the last presented frame to a PNG file
    ConsoleClose // console-close: the console window's close box
};

// The most frames one "frames" line takes (longer stretches are written as several lines) and
// the most text one "type" line takes (the program reads 255 characters of an edit).
constexpr long kMostFramesInALine = 100000000;
constexpr size_t kMostTypedText = 4096;
// The most a script may hold, and the longest line: far beyond any session (a recording of hours
// of typing), they keep a wrong file (a disk image, /dev/zero) from being read into memory.
constexpr size_t kMostScriptBytes = 8u << 20;
constexpr size_t kMostLineLength = 8192;

// The command word of a verb: "frames", "down", ..., "console-close".
const char* WordOf(Verb verb);
// The verb a command word names (exactly as written, lower case); false for any other word.
bool VerbNamed(const std::string& word, Verb& verb);

// The virtual-key code a key name stands for (RETURN, ENTER, NUMPAD8, W, F10, ...; case does not
// matter and VK_ may lead); 0 for a word that names no key. Codes written as numbers are the
// reader's business, not names.
UINT KeyNamed(const std::string& name);
// The name a script writes for vk (the first name the table gives it: RETURN rather than ENTER),
// or "" for a key that has none, which is then written as its code.
std::string KeyNameOf(UINT vk);
} // namespace portable::script
