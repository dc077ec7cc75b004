// Reading the headless script.
#include "headless_script.h"

#include "portable/resource_script.h"
#include "portable/win32_user.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sstream>

namespace portable::headless
{
namespace
{
using script::kMostFramesInALine;
using script::kMostTypedText;

// The cast keeps bytes above 0x7F valid: std::isdigit and std::isxdigit are undefined for a
// negative char, and a script may hold any byte.
bool IsDigitIn(char c, int base)
{
    const auto u = static_cast<unsigned char>(c);
    return base == 16 ? std::isxdigit(u) != 0 : std::isdigit(u) != 0;
}

// A whole word as a number: decimal or 0x hex, optionally after a minus sign, nothing after it.
// A leading zero is only a digit: "010" is ten, never octal.
bool Number(const std::string& word, long& value)
{
    size_t at = 0;
    const bool negative = !word.empty() && word[0] == '-';
    if (negative)
    {
        ++at;
    }
    int base = 10;
    // The size test makes sure a character follows the 0 before it is read. For "-0x1F" the minus
    // sign moves `at` to 1 and the prefix moves it to 3, so the digits "1F" give 31 and the result
    // is -31.
    if (word.size() > at + 1 && word[at] == '0' && (word[at + 1] == 'x' || word[at + 1] == 'X'))
    {
        base = 16;
        at += 2;
    }
    // Nothing is left after the sign and prefix for an empty word, "-" or "0x"; none of them is a
    // number.
    if (at == word.size())
    {
        return false;
    }
    // Each character is checked here because strtol is more lenient: it skips leading blanks,
    // takes a sign of its own and stops quietly at the first character it cannot use, so "12a"
    // would read as 12.
    for (size_t i = at; i < word.size(); ++i)
    {
        if (!IsDigitIn(word[i], base))
        {
            return false;
        }
    }
    // strtol reports overflow only through errno and does not clear it on success, so an old error
    // must be wiped first.
    errno = 0;
    const long parsed = std::strtol(word.c_str() + at, nullptr, base);
    if (errno != 0)
    {
        return false;
    }
    // `parsed` is never negative here, so negating it cannot overflow. On every failure above,
    // `value` keeps what the caller had in it.
    value = negative ? -parsed : parsed;
    return true;
}

// One line of the script, split into its command word, the rest as written, and the blank-separated
// arguments; Fail sets the error that names the line.
struct Line
{
    int number;
    // Both references belong to the caller and must outlive the Line: `source` is the loop's line
    // buffer in ParseScript, and `error` is the string its caller passed in.
    const std::string& source;
    std::string& error;
    std::string word;
    std::string rest;
    std::vector<std::string> arguments;

    // The result is always false, so a reader can set the error and give up in a single return
    // statement.
    bool Fail(const std::string& what)
    {
        error = ShownLine("script line " + std::to_string(number) + ": " + what + ": " + source);
        return false;
    }

    bool ExpectArguments(size_t count)
    {
        if (arguments.size() == count)
        {
            return true;
        }
        return Fail(word + (count == 0   ? " takes nothing after it"
                            : count == 1 ? " takes one value"
                                         : " takes " + std::to_string(count) + " values"));
    }
};

// `first` must be the index of a character that is not a blank. "type 12  a b" gives the word
// "type", the rest "12  a b" with its inner blanks kept, and the arguments "12", "a" and "b".
void Split(Line& line, size_t first)
{
    const std::string& source = line.source;
    const size_t wordEnd = source.find_first_of(" \t", first);
    line.word = source.substr(first, wordEnd == std::string::npos ? std::string::npos : wordEnd - first);
    if (wordEnd != std::string::npos)
    {
        const size_t restStart = source.find_first_not_of(" \t", wordEnd);
        if (restStart != std::string::npos)
        {
            line.rest = source.substr(restStart);
        }
    }
    std::istringstream split(line.rest);
    std::string argument;
    while (split >> argument)
    {
        line.arguments.push_back(argument);
    }
}

// A control or command id: a number from -1 (IDC_STATIC) to 65535, or a name that
// Resources/resource.h defines (ID_FILE_NEWCHAIN, IDC_LINK1LENGTH, ...).
bool ReadId(Line& line, const std::string& word, long& id)
{
    long value = 0;
    bool known = Number(word, value);
    if (!known)
    {
        const auto& names = resources::ProgramResources().defines;
        const auto found = names.find(word);
        known = found != names.end();
        if (known)
        {
            value = found->second;
        }
    }
    // The range applies to names as well as to numbers. A number too large for a long fails in
    // Number, is then looked up as a name, and ends here too.
    if (!known || value < -1 || value > 0xFFFF)
    {
        return line.Fail("not an id (a number from -1 to 65535, or a name from resource.h such as ID_FILE_NEWCHAIN): " +
                         word);
    }
    id = value;
    return true;
}

// The reader of each command's arguments, by the shape of what follows the command word.
bool ReadNothing(Line& line, Command&)
{
    return line.ExpectArguments(0);
}

bool ReadFrames(Line& line, Command& command)
{
    if (!line.ExpectArguments(1))
    {
        return false;
    }
    // Zero is accepted; the backend steps over such a command without spending a pump on it.
    if (!Number(line.arguments[0], command.number) || command.number < 0 || command.number > kMostFramesInALine)
    {
        return line.Fail("not a frame count (0 to " + std::to_string(kMostFramesInALine) + "): " + line.arguments[0]);
    }
    return true;
}

bool ReadKey(Line& line, Command& command)
{
    if (!line.ExpectArguments(1))
    {
        return false;
    }
    command.key = KeyCode(line.arguments[0]);
    if (command.key == 0)
    {
        return line.Fail("not a key (a name such as RETURN, NUMPAD8, W or F10, or a code from 1 to 254): " +
                         line.arguments[0]);
    }
    return true;
}

bool ReadOneId(Line& line, Command& command)
{
    // The count is checked first, so arguments[0] is read only when it exists.
    return line.ExpectArguments(1) && ReadId(line, line.arguments[0], command.number);
}

// `type ID TEXT`: the text is the rest of the line after the id and one blank, as written.
bool ReadIdAndText(Line& line, Command& command)
{
    // ExpectArguments does not fit here, since the text may hold any number of blanks or be
    // missing; only the id is required.
    if (line.arguments.empty())
    {
        return line.Fail("type takes an id and a text");
    }
    if (!ReadId(line, line.arguments[0], command.number))
    {
        return false;
    }
    // `rest` starts with the id, so the first blank ends it, and just that one is dropped: "5  hi"
    // gives the text " hi". With no blank after the id the text is empty, which is accepted.
    const size_t idEnd = line.rest.find_first_of(" \t");
    command.text = idEnd == std::string::npos ? std::string() : line.rest.substr(idEnd + 1);
    if (command.text.size() > kMostTypedText)
    {
        return line.Fail("text longer than " + std::to_string(kMostTypedText) + " characters");
    }
    return true;
}

// `capture NAME`: a plain file name in the output folder, given ".png" when it has none.
bool ReadCaptureName(Line& line, Command& command)
{
    if (!line.ExpectArguments(1))
    {
        return false;
    }
    std::string name = line.arguments[0];
    // The name is later joined to the output folder, so it must not lead out of it. Two dots are
    // refused anywhere, even in "a..b".
    if (name == "." || name == ".." || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos)
    {
        return line.Fail("a capture name must be a plain file name (no '/' and no '..'): " + name);
    }
    // The length is tested first because size() - 4 would wrap around for a shorter name. The
    // comparison is case-sensitive: "a.PNG" becomes "a.PNG.png". Adding the ending here makes
    // "shot" and "shot.png" the same name when the backend looks for repeated captures.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0)
    {
        name += ".png";
    }
    command.text = name;
    return true;
}

using script::Verb;

// The reader of each command's arguments, by its verb.
bool ReadArguments(Verb verb, Line& line, Command& command)
{
    switch (verb)
    {
    case Verb::Frames:
        return ReadFrames(line, command);
    case Verb::KeyDown:
    case Verb::KeyUp:
    case Verb::KeyRepeat:
        return ReadKey(line, command);
    case Verb::Menu:
    case Verb::Click:
        return ReadOneId(line, command);
    case Verb::Type:
        return ReadIdAndText(line, command);
    case Verb::Capture:
        return ReadCaptureName(line, command);
    case Verb::Escape:
    case Verb::Ok:
    case Verb::Close:
    case Verb::CloseMain:
    case Verb::ConsoleClose:
        return ReadNothing(line, command);
    }
    // Reached only by a verb with no case above, and it sets no error text, so a new verb needs
    // its own case.
    return false;
}

// Reads one line that is neither blank nor a comment; its first word starts at `first`.
bool ReadCommand(Line& line, size_t first, Command& command)
{
    Split(line, first);
    Verb verb = Verb::Frames;
    if (!script::VerbNamed(line.word, verb))
    {
        return line.Fail("unknown command \"" + line.word + "\"");
    }
    command.kind = verb;
    command.line = line.number;
    // A copy, because the buffer behind line.source is overwritten by the next line while the
    // command is kept for the whole run.
    command.source = line.source;
    return ReadArguments(verb, line, command);
}
} // namespace

// Numbers are tried before names, so "8" is code 8 and not the key labelled 8. A number outside 1
// to 254 gives 0 without being tried as a name.
UINT KeyCode(const std::string& word)
{
    long value = 0;
    if (Number(word, value))
    {
        return value >= 1 && value <= 254 ? static_cast<UINT>(value) : 0;
    }
    return script::KeyNamed(word);
}

std::string ShownLine(const std::string& message)
{
    std::string shown;
    for (const char c : message)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\0')
        {
            shown += "\\0";
        }
        else if (c == '\t')
        {
            shown += "\\t";
        }
        else if (byte < 0x20 || byte == 0x7F)
        {
            static const char kDigits[] = "0123456789ABCDEF";
            shown += "\\x";
            shown += kDigits[byte >> 4];
            shown += kDigits[byte & 0xF];
        }
        else
        {
            shown += c;
        }
    }
    return shown;
}

namespace
{
// Why a script of this kind and size is not read; empty when it can be.
std::string RefusalOf(const struct stat& status)
{
    if (S_ISDIR(status.st_mode))
    {
        return "it is a folder, not a file";
    }
    if (!S_ISREG(status.st_mode))
    {
        return "it is not a regular file";
    }
    if (static_cast<unsigned long long>(status.st_size) > script::kMostScriptBytes)
    {
        return "it holds " + std::to_string(status.st_size) + " bytes, more than the " +
               std::to_string(script::kMostScriptBytes >> 20) + " MiB a script may hold";
    }
    return "";
}
} // namespace

bool ReadScriptFile(const std::string& path, std::string& text, std::string& error)
{
    const std::string cannot = "Cannot read the script " + path + ": ";
    // Looked at before it is opened, and opened without waiting: a FIFO with no writer would
    // otherwise hold the start-up (where the open cannot be made not to wait, in node, the look
    // before is what keeps it from waiting).
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) == 0 && !RefusalOf(status).empty())
    {
        error = cannot + RefusalOf(status) + ".";
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
    {
        error = cannot + std::strerror(errno) + ".";
        return false;
    }
    std::string refusal = ::fstat(fd, &status) != 0 ? std::strerror(errno) : RefusalOf(status);
    text.clear();
    char buffer[65536];
    while (refusal.empty())
    {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n < 0)
        {
            refusal = std::strerror(errno);
            break;
        }
        if (n == 0)
        {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > script::kMostScriptBytes)
        {
            refusal =
                "it holds more than the " + std::to_string(script::kMostScriptBytes >> 20) + " MiB a script may hold";
        }
    }
    ::close(fd);
    if (!refusal.empty())
    {
        text.clear();
        error = cannot + refusal + ".";
        return false;
    }
    return true;
}

bool ParseScript(const std::string& text, std::vector<Command>& commands, std::string& error)
{
    commands.clear();
    std::istringstream lines(text);
    std::string source;
    int number = 0;
    while (std::getline(lines, source))
    {
        ++number;
        // A byte-order mark, as editors on Windows save UTF-8, is no part of the first command.
        if (number == 1 && source.compare(0, 3, "\xEF\xBB\xBF") == 0)
        {
            source.erase(0, 3);
        }
        if (!source.empty() && source.back() == '\r')
        {
            source.pop_back();
        }
        if (source.size() > script::kMostLineLength)
        {
            error = "script line " + std::to_string(number) + ": longer than the " +
                    std::to_string(script::kMostLineLength) + " characters a line may hold";
            return false;
        }
        const size_t first = source.find_first_not_of(" \t");
        if (first == std::string::npos || source[first] == '#')
        {
            continue;
        }
        Line line{number, source, error, {}, {}, {}};
        Command command;
        if (!ReadCommand(line, first, command))
        {
            return false;
        }
        commands.push_back(std::move(command));
    }
    return true;
}
} // namespace portable::headless
