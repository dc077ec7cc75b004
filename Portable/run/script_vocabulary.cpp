// The headless script's command words and key names (portable/script_vocabulary.h).
#include "portable/script_vocabulary.h"

#include "portable/win32_user.h"

#include <cctype>
#include <vector>

namespace portable::script
{
namespace
{
// One row links a verb and its word for both directions: WordOf writes a recording's words from
// the table and VerbNamed reads them back, so the two cannot drift apart.
struct VerbWord
{
    Verb verb;
    const char* word;
};

// Every command of the script (docs: "Headless mode").
const VerbWord kVerbWords[] = {
    {Verb::Frames, "frames"},
    {Verb::KeyDown, "down"},
    {Verb::KeyUp, "up"},
    {Verb::KeyRepeat, "repeat"},
    {Verb::Menu, "menu"},
    {Verb::Type, "type"},
    {Verb::Click, "click"},
    {Verb::Escape, "escape"},
    {Verb::Ok, "ok"},
    {Verb::Close, "close"},
    {Verb::CloseMain, "close-main"},
    {Verb::Capture, "capture"},
    {Verb::ConsoleClose, "console-close"},
};

struct KeyName
{
    std::string name; // upper case, without VK_
    UINT vk;
};

// The key names; where a key has several, the first is the one a script is written with.
const std::vector<KeyName>& KeyNames()
{
    // Built by the lambda on the first call and shared by every later one, so the returned
    // reference stays valid.
    static const std::vector<KeyName> names = []
    {
        std::vector<KeyName> table = {
            {"BACK", VK_BACK},       {"BACKSPACE", VK_BACK},    {"TAB", VK_TAB},           {"RETURN", VK_RETURN},
            {"ENTER", VK_RETURN},    {"SHIFT", VK_SHIFT},       {"CONTROL", VK_CONTROL},   {"CTRL", VK_CONTROL},
            {"ALT", VK_MENU},        {"MENU", VK_MENU},         {"PAUSE", VK_PAUSE},       {"CAPITAL", VK_CAPITAL},
            {"ESCAPE", VK_ESCAPE},   {"ESC", VK_ESCAPE},        {"SPACE", VK_SPACE},       {"PRIOR", VK_PRIOR},
            {"NEXT", VK_NEXT},       {"END", VK_END},           {"HOME", VK_HOME},         {"LEFT", VK_LEFT},
            {"UP", VK_UP},           {"RIGHT", VK_RIGHT},       {"DOWN", VK_DOWN},         {"INSERT", VK_INSERT},
            {"DELETE", VK_DELETE},   {"MULTIPLY", VK_MULTIPLY}, {"ADD", VK_ADD},           {"SUBTRACT", VK_SUBTRACT},
            {"DECIMAL", VK_DECIMAL}, {"DIVIDE", VK_DIVIDE},     {"NUMLOCK", VK_NUMLOCK},   {"LSHIFT", VK_LSHIFT},
            {"RSHIFT", VK_RSHIFT},   {"LCONTROL", VK_LCONTROL}, {"RCONTROL", VK_RCONTROL}, {"LMENU", VK_LMENU},
            {"RMENU", VK_RMENU},
        };
        // Windows gives letter keys the codes of their capitals, so 'K' serves as both name and
        // code (0x4B). The main row's digits get no entry, so KeyNameOf(0x30) is empty and the
        // recorder writes 48 instead.
        for (char letter = 'A'; letter <= 'Z'; ++letter)
        {
            table.push_back({std::string(1, letter), static_cast<UINT>(letter)});
        }
        for (UINT digit = 0; digit <= 9; ++digit)
        {
            table.push_back({"NUMPAD" + std::to_string(digit), VK_NUMPAD0 + digit});
        }
        // Names count from 1 but codes from VK_F1, hence f - 1: F5 is 0x70 + 4 = 0x74.
        for (UINT f = 1; f <= 12; ++f)
        {
            table.push_back({"F" + std::to_string(f), VK_F1 + (f - 1)});
        }
        return table;
    }();
    return names;
}
} // namespace

// A verb without a row yields an empty word, so a new Verb needs its row in kVerbWords.
const char* WordOf(Verb verb)
{
    for (const VerbWord& entry : kVerbWords)
    {
        if (entry.verb == verb)
        {
            return entry.word;
        }
    }
    return "";
}

// The match is exact, case included, unlike KeyNamed's; on false, verb keeps its old value.
bool VerbNamed(const std::string& word, Verb& verb)
{
    for (const VerbWord& entry : kVerbWords)
    {
        if (word == entry.word)
        {
            verb = entry.verb;
            return true;
        }
    }
    return false;
}

// Takes any case and an optional VK_ prefix: "vk_return" becomes "VK_RETURN", then "RETURN", and
// gives VK_RETURN. An unknown name, a decimal code included, gives 0, which is no key's code.
UINT KeyNamed(const std::string& name)
{
    std::string upper;
    for (const char c : name)
    {
        // toupper is undefined for negative values, which a plain char above 127 can be, hence the
        // cast.
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (upper.rfind("VK_", 0) == 0)
    {
        upper.erase(0, 3);
    }
    for (const KeyName& entry : KeyNames())
    {
        if (entry.name == upper)
        {
            return entry.vk;
        }
    }
    return 0;
}

// The first row with the code wins, so VK_RETURN gives "RETURN", never "ENTER"; reordering aliases
// changes what recordings contain.
std::string KeyNameOf(UINT vk)
{
    for (const KeyName& entry : KeyNames())
    {
        if (entry.vk == vk)
        {
            return entry.name;
        }
    }
    return "";
}
} // namespace portable::script
