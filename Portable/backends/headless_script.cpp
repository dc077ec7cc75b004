// Reading the headless script.
#include "headless_script.h"

#include "portable/win32_user.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>

namespace portable::headless
{
namespace
{
constexpr long kMaxFrames = 100000000;
constexpr size_t kMaxTextLength = 4096;

std::string Upper(std::string word)
{
    for (char& c : word)
    {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return word;
}

// A whole word as a number: decimal or 0x hex, nothing after it.
bool Number(const std::string& word, long& value)
{
    if (word.empty() || !(std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-'))
    {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(word.c_str(), &end, 0);
    if (errno != 0 || end == nullptr || *end != '\0')
    {
        return false;
    }
    value = parsed;
    return true;
}

const std::map<std::string, UINT>& KeyNames()
{
    static const std::map<std::string, UINT> names = []
    {
        std::map<std::string, UINT> table = {
            {"BACK", VK_BACK},       {"BACKSPACE", VK_BACK},    {"TAB", VK_TAB},           {"RETURN", VK_RETURN},
            {"ENTER", VK_RETURN},    {"SHIFT", VK_SHIFT},       {"CONTROL", VK_CONTROL},   {"CTRL", VK_CONTROL},
            {"MENU", VK_MENU},       {"ALT", VK_MENU},          {"PAUSE", VK_PAUSE},       {"CAPITAL", VK_CAPITAL},
            {"ESCAPE", VK_ESCAPE},   {"ESC", VK_ESCAPE},        {"SPACE", VK_SPACE},       {"PRIOR", VK_PRIOR},
            {"NEXT", VK_NEXT},       {"END", VK_END},           {"HOME", VK_HOME},         {"LEFT", VK_LEFT},
            {"UP", VK_UP},           {"RIGHT", VK_RIGHT},       {"DOWN", VK_DOWN},         {"INSERT", VK_INSERT},
            {"DELETE", VK_DELETE},   {"MULTIPLY", VK_MULTIPLY}, {"ADD", VK_ADD},           {"SUBTRACT", VK_SUBTRACT},
            {"DECIMAL", VK_DECIMAL}, {"DIVIDE", VK_DIVIDE},     {"NUMLOCK", VK_NUMLOCK},   {"LSHIFT", VK_LSHIFT},
            {"RSHIFT", VK_RSHIFT},   {"LCONTROL", VK_LCONTROL}, {"RCONTROL", VK_RCONTROL}, {"LMENU", VK_LMENU},
            {"RMENU", VK_RMENU},
        };
        for (char letter = 'A'; letter <= 'Z'; ++letter)
        {
            table[std::string(1, letter)] = static_cast<UINT>(letter);
        }
        for (int digit = 0; digit <= 9; ++digit)
        {
            table["NUMPAD" + std::to_string(digit)] = VK_NUMPAD0 + digit;
        }
        for (int f = 1; f <= 12; ++f)
        {
            table["F" + std::to_string(f)] = VK_F1 + (f - 1);
        }
        return table;
    }();
    return names;
}

struct LineParser
{
    int line;
    const std::string& source;
    std::string& error;

    bool Fail(const std::string& what)
    {
        error = "script line " + std::to_string(line) + ": " + what + ": " + source;
        return false;
    }
};
} // namespace

UINT KeyCode(const std::string& word)
{
    long value = 0;
    if (Number(word, value))
    {
        return value >= 1 && value <= 254 ? static_cast<UINT>(value) : 0;
    }
    std::string name = Upper(word);
    if (name.rfind("VK_", 0) == 0)
    {
        name = name.substr(3);
    }
    const auto found = KeyNames().find(name);
    return found != KeyNames().end() ? found->second : 0;
}

bool ParseScript(const std::string& text, std::vector<Command>& commands, std::string& error)
{
    commands.clear();
    std::istringstream lines(text);
    std::string source;
    int line = 0;
    while (std::getline(lines, source))
    {
        ++line;
        if (!source.empty() && source.back() == '\r')
        {
            source.pop_back();
        }
        const size_t first = source.find_first_not_of(" \t");
        if (first == std::string::npos || source[first] == '#')
        {
            continue;
        }
        LineParser parser{line, source, error};
        // The command word, then the rest of the line.
        const size_t wordEnd = source.find_first_of(" \t", first);
        const std::string word =
            source.substr(first, wordEnd == std::string::npos ? std::string::npos : wordEnd - first);
        std::string rest;
        if (wordEnd != std::string::npos)
        {
            const size_t restStart = source.find_first_not_of(" \t", wordEnd);
            if (restStart != std::string::npos)
            {
                rest = source.substr(restStart);
            }
        }
        std::vector<std::string> arguments;
        {
            std::istringstream split(rest);
            std::string argument;
            while (split >> argument)
            {
                arguments.push_back(argument);
            }
        }
        Command command;
        command.line = line;
        command.source = source;

        const auto expectArguments = [&](size_t count)
        {
            if (arguments.size() != count)
            {
                return parser.Fail(word + (count == 0   ? " takes nothing after it"
                                           : count == 1 ? " takes one value"
                                                        : " takes " + std::to_string(count) + " values"));
            }
            return true;
        };
        const auto id = [&](const std::string& value, long& out)
        {
            if (!Number(value, out) || out < -1 || out > 0xFFFF)
            {
                return parser.Fail("not an id (a number from 0 to 65535): " + value);
            }
            return true;
        };

        if (word == "frames")
        {
            command.kind = Command::Frames;
            if (!expectArguments(1))
            {
                return false;
            }
            if (!Number(arguments[0], command.number) || command.number < 0 || command.number > kMaxFrames)
            {
                return parser.Fail("not a frame count (0 to " + std::to_string(kMaxFrames) + "): " + arguments[0]);
            }
        }
        else if (word == "down" || word == "up" || word == "repeat")
        {
            command.kind = word == "down" ? Command::KeyDown : word == "up" ? Command::KeyUp : Command::KeyRepeat;
            if (!expectArguments(1))
            {
                return false;
            }
            command.key = KeyCode(arguments[0]);
            if (command.key == 0)
            {
                return parser.Fail("not a key (a name such as RETURN, NUMPAD8, W or F10, or a code from 1 to 254): " +
                                   arguments[0]);
            }
        }
        else if (word == "menu" || word == "click")
        {
            command.kind = word == "menu" ? Command::Menu : Command::Click;
            if (!expectArguments(1) || !id(arguments[0], command.number))
            {
                return false;
            }
        }
        else if (word == "type")
        {
            command.kind = Command::Type;
            if (arguments.empty())
            {
                return parser.Fail("type takes an id and a text");
            }
            if (!id(arguments[0], command.number))
            {
                return false;
            }
            // The text is the rest of the line after the id and one blank, as written.
            const size_t idEnd = rest.find_first_of(" \t");
            command.text = idEnd == std::string::npos ? std::string() : rest.substr(idEnd + 1);
            if (command.text.size() > kMaxTextLength)
            {
                return parser.Fail("text longer than " + std::to_string(kMaxTextLength) + " characters");
            }
        }
        else if (word == "escape" || word == "ok" || word == "close" || word == "console-close")
        {
            command.kind = word == "escape"  ? Command::Escape
                           : word == "ok"    ? Command::Ok
                           : word == "close" ? Command::Close
                                             : Command::ConsoleClose;
            if (!expectArguments(0))
            {
                return false;
            }
        }
        else if (word == "capture")
        {
            command.kind = Command::Capture;
            if (!expectArguments(1))
            {
                return false;
            }
            std::string name = arguments[0];
            if (name == "." || name == ".." || name.find('/') != std::string::npos ||
                name.find('\\') != std::string::npos || name.find("..") != std::string::npos)
            {
                return parser.Fail("a capture name must be a plain file name (no '/' and no '..'): " + name);
            }
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0)
            {
                name += ".png";
            }
            command.text = name;
        }
        else
        {
            return parser.Fail("unknown command \"" + word + "\"");
        }
        commands.push_back(std::move(command));
    }
    return true;
}
} // namespace portable::headless
