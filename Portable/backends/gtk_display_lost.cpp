// GTK 3 desktop backend: the display going away under the program.
// Implements WatchForLostDisplay of gtk_parts.h. Left to itself, GDK ends the process with exit
// code 1 when its connection breaks, after a message of its own on Wayland and none on X11, and
// nothing of the run's end happens: the last frame is not written, nor the recording closed.
// Here the break is said in one sentence naming the display, the run's end actions run
// (portable/recording.h), and the process ends with kDisplayLostExitCode.
//
// On X11 Xlib calls the I/O error handler when the connection breaks; it must not return. On
// Wayland GDK has no hook: it says what happened with g_message and ends the process at once, so
// the watch takes the messages (as the process's log writer, which GDK's structured logging goes
// through) and, when the connection is in fact gone (libwayland holds an error, or the socket
// has hung up), ends the run in its place.
#include "gtk_parts.h"

#include "portable/exit_codes.h"
#include "portable/recording.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#include <poll.h>
#include <wayland-client.h>
#endif

#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace portable::gtk
{
namespace
{
std::string& Described()
{
    static std::string described; // "the display :1", "the Wayland display wayland-0"
    return described;
}

[[noreturn]] void EndForLostDisplay()
{
    static bool ending = false;
    if (!ending)
    {
        ending = true;
        std::fprintf(stderr, "quorvane: the connection to %s was lost, so the program ends.\n", Described().c_str());
        std::fflush(stderr);
        EndRun();
    }
    ::_exit(kDisplayLostExitCode);
}

#ifdef GDK_WINDOWING_X11
int OnXInputOutputError(Display*)
{
    EndForLostDisplay();
}
#endif

#ifdef GDK_WINDOWING_WAYLAND
bool WaylandConnectionLost()
{
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_WAYLAND_DISPLAY(display))
    {
        return false;
    }
    wl_display* connection = gdk_wayland_display_get_wl_display(display);
    const int error = wl_display_get_error(connection);
    if (error != 0)
    {
        // A protocol error is the compositor refusing a request, not a display gone: GDK's own
        // report (and libwayland's naming the request) stands.
        return error != EPROTO;
    }
    pollfd socket{wl_display_get_fd(connection), POLLIN, 0};
    return poll(&socket, 1, 0) > 0 && (socket.revents & (POLLHUP | POLLERR)) != 0;
}

// GDK logs through the structured writer: every message of the process passes here.
GLogWriterOutput OnLogMessage(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data)
{
    if ((level & G_LOG_LEVEL_MESSAGE) != 0 && WaylandConnectionLost())
    {
        EndForLostDisplay();
    }
    return g_log_writer_default(level, fields, count, data);
}
#endif
} // namespace

void WatchForLostDisplay()
{
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr)
    {
        return;
    }
    const char* name = gdk_display_get_name(display);
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display))
    {
        Described() = std::string("the display ") + (name != nullptr ? name : "");
        XSetIOErrorHandler(OnXInputOutputError);
        return;
    }
#endif
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display))
    {
        Described() = std::string("the Wayland display ") + (name != nullptr ? name : "");
        g_log_set_writer_func(OnLogMessage, nullptr, nullptr);
    }
#endif
    (void)name;
}
} // namespace portable::gtk
