// The platform's settings are environment variables (QUORVANE_PLATFORM, QUORVANE_SCRIPT, ...,
// and the display's DISPLAY and WAYLAND_DISPLAY); this is the one place they are read.
#pragma once

#include <cstdlib>
#include <string>

namespace portable
{
// The value of the setting `name`; "" when it is not set (set and empty reads the same).
inline std::string Setting(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}
} // namespace portable
