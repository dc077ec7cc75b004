// GTK 3 desktop backend: start-up and the event pump.
// Implements StartGtk, DisplayNamed, PumpPendingEvents and WaitForEvents of gtk_parts.h. GTK is
// started without letting it set the locale, so LC_NUMERIC stays "C" and the program's printf and
// atof keep using '.' whatever the user's locale. Held keys should repeat as presses only (the
// Win32 auto-repeat shape); GDK asks the X server for that, and we ask again to hear the answer:
// a server that refuses sends release-and-press pairs, which the main window then joins.
#include "gtk_parts.h"

#include "portable/settings.h"

#include <cstring>
#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/XKBlib.h>
#include <gdk/gdkx.h>
#endif

namespace portable::gtk
{
namespace
{
bool Named(const char* variable)
{
    return !Setting(variable).empty();
}

// On a Wayland display without a seat (no keyboard, no pointer: a compositor with no input
// devices), GDK looks for the keymap through the seat it does not have and asserts on the way,
// then carries on with an empty keymap, which is all there is to do. That one assertion is
// dropped; every other message goes out as before.
void DropNoSeatAssertion(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data)
{
    GdkDisplay* display = gdk_display_get_default(); // none yet while GTK starts
    const bool seatless = display == nullptr || gdk_display_get_default_seat(display) == nullptr;
    if (seatless && message != nullptr && std::strstr(message, "assertion 'GDK_IS_SEAT (seat)' failed") != nullptr)
    {
        return;
    }
    g_log_default_handler(domain, level, message, data);
}

bool g_heldKeysRepeatAsPresses = true;

// False when the X server refuses detectable auto-repeat.
bool AskForDetectableAutoRepeat()
{
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gdk_display_get_default();
    if (display != nullptr && GDK_IS_X11_DISPLAY(display))
    {
        Bool supported = False;
        const Bool set = XkbSetDetectableAutoRepeat(GDK_DISPLAY_XDISPLAY(display), True, &supported);
        return set != False && supported != False;
    }
#endif
    return true;
}
} // namespace

bool HeldKeysRepeatAsPresses()
{
    return g_heldKeysRepeatAsPresses;
}

bool DisplayNamed()
{
    return Named("DISPLAY") || Named("WAYLAND_DISPLAY");
}

bool StartGtk()
{
    static const bool started = []
    {
        if (!DisplayNamed())
        {
            return false;
        }
        gtk_disable_setlocale();
        g_log_set_handler("Gdk", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL), DropNoSeatAssertion, nullptr);
        if (!gtk_init_check(nullptr, nullptr))
        {
            return false;
        }
        g_heldKeysRepeatAsPresses = AskForDetectableAutoRepeat();
        WatchForLostDisplay();
        return true;
    }();
    return started;
}

void PumpPendingEvents()
{
    // Bounded, so that a source that is always ready cannot keep the program from its frame.
    for (int i = 0; i < 256 && g_main_context_iteration(nullptr, FALSE); ++i)
    {
    }
}

void WaitForEvents(int timeoutMilliseconds)
{
    // A timeout source wakes the blocking iteration when nothing else happens; removed again if
    // something else woke it first.
    struct Wake
    {
        bool fired = false;
    } wake;
    const guint source = g_timeout_add(
        static_cast<guint>(timeoutMilliseconds > 0 ? timeoutMilliseconds : 1),
        [](gpointer data) -> gboolean
        {
            static_cast<Wake*>(data)->fired = true;
            return G_SOURCE_REMOVE;
        },
        &wake);
    g_main_context_iteration(nullptr, TRUE);
    if (!wake.fired)
    {
        g_source_remove(source);
    }
    PumpPendingEvents();
}
} // namespace portable::gtk
