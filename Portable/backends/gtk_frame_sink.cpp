// GTK 3 desktop backend: where a window's frames go to the screen.
// Implements MakeFrameSink of gtk_parts.h: the Wayland sub-surface where the display has one to
// offer, GTK painting into the client area's window otherwise.
#include "gtk_parts.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <cstdio>

namespace portable::gtk
{
namespace
{
// Paints into the client area's own window at once (gdk_window_begin_draw_frame), which the X
// server shows as soon as it is flushed.
class WindowPaintSink final : public FrameSink
{
public:
    explicit WindowPaintSink(GtkWidget* client) : m_client(client) {}
    bool Show(FramePainter& painter, const FrameChanges&, uint64_t* pixels) override
    {
        // The painter follows the changes of the frames it holds itself.
        return painter.PaintNow(m_client, pixels);
    }
    void Drop() override {}
    bool CoversClientArea() const override { return false; }

private:
    GtkWidget* m_client;
};

bool OnWayland(GtkWidget* client)
{
#ifdef GDK_WINDOWING_WAYLAND
    GdkDisplay* display = gtk_widget_get_display(client);
    return display != nullptr && GDK_IS_WAYLAND_DISPLAY(display);
#else
    (void)client;
    return false;
#endif
}
} // namespace

std::unique_ptr<FrameSink> MakeFrameSink(GtkWidget* client)
{
    if (std::unique_ptr<FrameSink> surface = WaylandFrameSurface::ForWidget(client))
    {
        return surface;
    }
    if (OnWayland(client))
    {
        std::fprintf(stderr, "The window may not show new frames: the Wayland compositor offers no sub-surfaces or "
                             "shared memory for them, so they wait for GTK's own painting.\n");
    }
    return std::make_unique<WindowPaintSink>(client);
}
} // namespace portable::gtk
