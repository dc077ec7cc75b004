// The program's resource script and its headers, built in by Resources/embed.cmake, and the
// script as read once on first use.
#include "portable/resource_script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace portable::resources
{
namespace embedded
{
struct File
{
    const char* name;
    const char* text;
};
extern const File kFiles[];
extern const std::size_t kFileCount;
} // namespace embedded

std::optional<std::string> BuiltInResourceFile(const std::string& name)
{
    for (std::size_t i = 0; i < embedded::kFileCount; ++i)
    {
        if (name == embedded::kFiles[i].name)
        {
            return std::string(embedded::kFiles[i].text);
        }
    }
    return std::nullopt;
}

const Script& ProgramResources()
{
    static const Script script = []
    {
        Script parsed;
        std::string error;
        const std::optional<std::string> text = BuiltInResourceFile("quorvane.rc");
        if (!text)
        {
            error = "quorvane.rc is not built in";
        }
        if (!text || !ParseScript(*text, "quorvane.rc", BuiltInResourceFile, parsed, error))
        {
            std::fprintf(stderr, "The built-in resource script does not read: %s\n", error.c_str());
            std::abort();
        }
        return parsed;
    }();
    return script;
}
} // namespace portable::resources
