// The web page's key table (Web/page/program-keys.js) against the program's own list of the keys
// it acts on, the controls text it draws over its scene: the same nineteen keys in the same
// order, each with the virtual-key code that the headless script's name for it gives. The page
// keeps these keys from the browser and offers each as an on-screen button, so a key missing
// there could not be pressed by touch, and one too many would be taken from the browser.

#include "cApplication.h"

#include "portable/script_vocabulary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct PageKey
{
    std::string name;
    unsigned long code;
};

std::vector<PageKey> ReadPageKeys()
{
    std::ifstream file(std::string(QUORVANE_SOURCE_DIR) + "/Web/page/program-keys.js");
    EXPECT_TRUE(file) << "Web/page/program-keys.js cannot be read";
    std::vector<PageKey> keys;
    const std::regex entry(R"(name: '([A-Z0-9]+)', vk: 0x([0-9a-f]+),)");
    std::string line;
    while (std::getline(file, line))
    {
        std::smatch match;
        if (std::regex_search(line, match, entry))
        {
            keys.push_back({match[1], std::stoul(match[2], nullptr, 16)});
        }
    }
    return keys;
}

std::vector<std::string> KeysOfTheControlsText()
{
    const std::string text = cApplication::kControlsText;
    std::vector<std::string> names;
    for (size_t open = text.find('['); open != std::string::npos; open = text.find('[', open + 1))
    {
        names.push_back(text.substr(open + 1, text.find(']', open) - open - 1));
    }
    return names;
}

TEST(PageKeyTable, HoldsTheProgramsKeysInItsOrderWithTheirCodes)
{
    const std::vector<PageKey> page = ReadPageKeys();
    const std::vector<std::string> program = KeysOfTheControlsText();
    ASSERT_EQ(program.size(), 19u);
    ASSERT_EQ(page.size(), program.size());
    for (size_t i = 0; i < page.size(); ++i)
    {
        SCOPED_TRACE(page[i].name);
        EXPECT_EQ(page[i].code, portable::script::KeyNamed(page[i].name)) << "the code is not the key's";
        EXPECT_EQ(portable::script::KeyNamed(page[i].name), portable::script::KeyNamed(program[i]))
            << "the program names " << program[i] << " here";
    }
}
} // namespace
