// Reading a whole file back (TextFile.h).
#include "TextFile.h"

#include <fstream>
#include <sstream>

namespace test_support
{
std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace test_support
