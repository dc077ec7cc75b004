// The platform's settings are environment variables (QUORVANE_PLATFORM, QUORVANE_SCRIPT, ...,
// and the display's DISPLAY and WAYLAND_DISPLAY); this is the one place they are read, and the
// one place the user's settings are named: the readers and --help take the names from here.
#pragma once

#include <cstdlib>
#include <string>

namespace portable
{
// The user's settings.
namespace settings
{
constexpr char kPlatform[] = "QUORVANE_PLATFORM";
constexpr char kScript[] = "QUORVANE_SCRIPT";
constexpr char kOut[] = "QUORVANE_OUT";
constexpr char kClock[] = "QUORVANE_CLOCK";
constexpr char kRecord[] = "QUORVANE_RECORD";
constexpr char kLastFrame[] = "QUORVANE_LAST_FRAME";

// Each with the values it takes and what it does, in the order --help lists them.
struct Described
{
    const char* name;
    const char* values;
    const char* meaning;
};
constexpr Described kDescribed[] = {
    {kPlatform, "headless|desktop", "run without a display, scripted; or in a window (the default)"},
    {kScript, "FILE", "a headless run's input, a command a line"},
    {kOut, "DIR", "where a headless run writes console.txt, debug.txt and its captures"},
    {kClock, "virtual|real", "a virtual millisecond clock (same run every time), or the system's"},
    {kRecord, "FILE", "record the session, on the desktop or headless, as a headless script"},
    {kLastFrame, "FILE", "write the last frame to FILE, a PNG file, when the program ends"},
};
} // namespace settings

// The value of the setting `name`; "" when it is not set (set and empty reads the same).
inline std::string Setting(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}
} // namespace portable
