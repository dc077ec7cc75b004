// Writing the command line's answer (--help, --version) to standard output, so that an answer
// that could not be written whole is known: a full disk, a file size limit, a closed pipe or a
// closed descriptor. The signals those would raise are ignored first (IgnoreOutputSignals).
#pragma once

#include <string>

namespace portable
{
// Writes text to standard output. False when it did not reach it whole; a regular file then
// ends with the last whole line written, the line cut short cut back off.
bool WriteAnswerToStandardOutput(const std::string& text);
} // namespace portable
