// The headless backend's script: one command a line, read whole before the program starts so
// that a malformed line stops the run before anything happens. Pairs with headless_backend.cpp,
// which carries the commands out one per pump of the message queue.
#pragma once

#include "portable/script_vocabulary.h"
#include "portable/win32_types.h"

#include <string>
#include <vector>

namespace portable::headless
{
// One line of the script; its verb and command word come from the script's vocabulary.
struct Command
{
    script::Verb kind = script::Verb::Frames;
    int line = 0;       // in the script, from 1
    std::string source; // the line as written
    UINT key = 0;       // a virtual-key code
    long number = 0;    // frame count or control / command id
    std::string text;
};

// Reads the script file whole into text. False with one sentence in error when it is not a
// regular file that can be read (a folder, a FIFO, a device, a missing or unreadable file) or
// holds more than script::kMostScriptBytes; a file that is too big is not read.
bool ReadScriptFile(const std::string& path, std::string& text, std::string& error);

// Parses the script. A line longer than script::kMostLineLength is refused and nothing after it
// is read. Numbers are decimal or 0x hex (a leading zero does not make octal); ids are
// numbers or the names Resources/resource.h defines. On failure returns false with error naming
// the line number and its text.
bool ParseScript(const std::string& text, std::vector<Command>& commands, std::string& error);

// A message that quotes a script line or an argument, as it is shown: a NUL byte as \0, a tab as
// \t and any other control character as \xNN, so that nothing in it acts on the terminal and the
// rest of it still shows.
std::string ShownLine(const std::string& message);

// The virtual-key code of a key name (RETURN, NUMPAD8, W, F10, ...; case does not matter, VK_ may
// lead) or of a code in decimal or 0x hex; 0 when it names no key in 1..254.
UINT KeyCode(const std::string& word);
} // namespace portable::headless
