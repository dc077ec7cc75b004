// GTK 3 desktop backend: the client area's frames on a Wayland display.
// Implements WaylandFrameSurface of gtk_parts.h: a desynchronised sub-surface of the window's
// surface, over the client area, that shows each frame from buffers of shared memory
// (gtk_wayland_buffers.cpp), committed with the frame's damage before Present returns.
//
// Why not GTK's own drawing: GDK on Wayland commits the window's surface only in its frame
// clock's after-paint phase, and freezes that clock after each commit until the compositor's
// frame callback comes back. Drawn from Present with gdk_window_begin_draw_frame, a frame is
// attached but never committed until something else wakes the clock (a focus change), so the
// window stays frozen; drawn through the clock instead, each frame waits for the compositor's
// pace, and for nothing at all while the compositor holds back callbacks (a window out of
// sight). GDK also copies the whole previous buffer into every new one. The sub-surface is ours:
// its commits take effect at once, carry exactly the changed region, and wait for nobody.
//
// Each buffer remembers the region it lacks of the newest frame, so that only what changed is
// ever scaled into it. The surface takes no input (an empty input region): pointer events fall
// through to the window.
#include "gtk_parts.h"
#include "gtk_probe.h"

#include <gdk/gdk.h>

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#include <wayland-client.h>

#include "gtk_wayland_buffers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#endif

namespace portable::gtk
{
#ifdef GDK_WINDOWING_WAYLAND
struct WaylandFrameSurface::State
{
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr; // ours, apart from GDK's, for the objects below
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
    wl_surface* parent = nullptr; // the window's surface (GDK's) that ours sits on
    wl_surface* surface = nullptr;
    wl_subsurface* subsurface = nullptr;
    int x = 0, y = 0;          // in the parent surface
    int width = 0, height = 0; // the client area, in surface units
    int scale = 1;
    std::unique_ptr<ShmBufferPool> buffers;
    cairo_region_t* unshown = nullptr; // changed since the last commit, in buffer pixels
    AxisScale across, down;
    bool failureSaid = false;

    ~State()
    {
        DropSurface();
        buffers.reset();
        if (unshown != nullptr)
        {
            cairo_region_destroy(unshown);
        }
        if (shm != nullptr)
        {
            wl_shm_destroy(shm);
        }
        if (subcompositor != nullptr)
        {
            wl_subcompositor_destroy(subcompositor);
        }
        if (compositor != nullptr)
        {
            wl_compositor_destroy(compositor);
        }
        if (registry != nullptr)
        {
            wl_registry_destroy(registry);
        }
        if (display != nullptr)
        {
            wl_display_flush(display);
        }
        if (queue != nullptr)
        {
            wl_event_queue_destroy(queue);
        }
    }

    void DropSurface()
    {
        if (subsurface != nullptr)
        {
            wl_subsurface_destroy(subsurface);
            subsurface = nullptr;
        }
        if (surface != nullptr)
        {
            wl_surface_destroy(surface);
            surface = nullptr;
        }
        parent = nullptr;
    }

    static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
    {
        auto* self = static_cast<State*>(data);
        if (std::strcmp(interface, wl_compositor_interface.name) == 0 && self->compositor == nullptr)
        {
            // From this version on, a surface takes its damage in buffer pixels.
            self->compositor = static_cast<wl_compositor*>(
                wl_registry_bind(registry, name, &wl_compositor_interface,
                                 std::min<uint32_t>(version, WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)));
        }
        else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0 && self->subcompositor == nullptr)
        {
            self->subcompositor =
                static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
        }
        else if (std::strcmp(interface, wl_shm_interface.name) == 0 && self->shm == nullptr)
        {
            self->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        }
    }
    static void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

    bool Connect(wl_display* gdkDisplay)
    {
        display = gdkDisplay;
        queue = wl_display_create_queue(display);
        if (queue == nullptr)
        {
            return false;
        }
        auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
        if (wrapped == nullptr)
        {
            return false;
        }
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
        registry = wl_display_get_registry(wrapped);
        wl_proxy_wrapper_destroy(wrapped);
        static const wl_registry_listener listener = {OnGlobal, OnGlobalRemove};
        wl_registry_add_listener(registry, &listener, this);
        if (wl_display_roundtrip_queue(display, queue) < 0 || compositor == nullptr || subcompositor == nullptr ||
            shm == nullptr)
        {
            return false;
        }
        buffers = std::make_unique<ShmBufferPool>(display, queue, shm);
        return true;
    }

    void SayFailure(const char* what)
    {
        if (!failureSaid)
        {
            failureSaid = true;
            std::fprintf(stderr, "The window cannot show new frames: the Wayland compositor made no %s for them.\n",
                         what);
        }
    }

    // Our surface on `windowSurface`, made afresh when the window's surface is a new one. The
    // sub-surface and its place take effect with the window's next commit, which GTK makes when
    // it repaints: the caller asks for that.
    bool Attach(wl_surface* windowSurface, bool& remade)
    {
        remade = false;
        if (windowSurface == parent && surface != nullptr)
        {
            return true;
        }
        DropSurface();
        surface = wl_compositor_create_surface(compositor);
        if (surface == nullptr)
        {
            SayFailure("surface");
            return false;
        }
        subsurface = wl_subcompositor_get_subsurface(subcompositor, surface, windowSurface);
        if (subsurface == nullptr)
        {
            SayFailure("sub-surface");
            DropSurface();
            return false;
        }
        wl_subsurface_set_desync(subsurface);
        wl_subsurface_set_position(subsurface, x, y);
        wl_region* nothing = wl_compositor_create_region(compositor);
        wl_surface_set_input_region(surface, nothing);
        wl_region_destroy(nothing);
        wl_surface_set_buffer_scale(surface, scale);
        parent = windowSurface;
        remade = true;
        return true;
    }

    void SetOpaque()
    {
        wl_region* opaque = wl_compositor_create_region(compositor);
        wl_region_add(opaque, 0, 0, width, height);
        wl_surface_set_opaque_region(surface, opaque);
        wl_region_destroy(opaque);
    }

    // Scales the frame's pixels into the buffer wherever it lacks the frame.
    void Fill(ShmBuffer& buffer, const FrameView& frame)
    {
        ScaleFrame(frame, across, down, buffer.lacking, buffer.pixels, buffer.width);
        cairo_region_destroy(buffer.lacking);
        buffer.lacking = cairo_region_create();
    }
};

std::unique_ptr<WaylandFrameSurface> WaylandFrameSurface::ForWidget(GtkWidget* client)
{
    GdkDisplay* display = client != nullptr ? gtk_widget_get_display(client) : nullptr;
    if (display == nullptr || !GDK_IS_WAYLAND_DISPLAY(display))
    {
        return nullptr;
    }
    auto state = std::make_unique<State>();
    if (!state->Connect(gdk_wayland_display_get_wl_display(display)))
    {
        return nullptr;
    }
    std::unique_ptr<WaylandFrameSurface> made(new WaylandFrameSurface(client));
    made->m_state = std::move(state);
    return made;
}

WaylandFrameSurface::WaylandFrameSurface(GtkWidget* client) : m_client(client) {}

WaylandFrameSurface::~WaylandFrameSurface() = default;

void WaylandFrameSurface::Drop()
{
    m_state->DropSurface();
    wl_display_flush(m_state->display);
}

bool WaylandFrameSurface::Show(FramePainter& painter, const FrameChanges& changes, uint64_t* pixels)
{
    *pixels = 0;
    State& state = *m_state;
    const FrameView frame = painter.Shown();
    if (!gtk_widget_get_mapped(m_client) || frame.pixels == nullptr)
    {
        return false;
    }
    GtkWidget* top = gtk_widget_get_toplevel(m_client);
    GdkWindow* topWindow = gtk_widget_get_window(top);
    GdkWindow* clientWindow = gtk_widget_get_window(m_client);
    wl_surface* windowSurface = topWindow != nullptr ? gdk_wayland_window_get_wl_surface(topWindow) : nullptr;
    if (windowSurface == nullptr || clientWindow == nullptr)
    {
        return false;
    }
    // The client area in the window's surface: its window's place in the toplevel's.
    int x = 0, y = 0;
    for (GdkWindow* window = clientWindow; window != nullptr && window != topWindow;
         window = gdk_window_get_parent(window))
    {
        int wx = 0, wy = 0;
        gdk_window_get_position(window, &wx, &wy);
        x += wx;
        y += wy;
    }
    const int width = gtk_widget_get_allocated_width(m_client);
    const int height = gtk_widget_get_allocated_height(m_client);
    const int scale = std::max(gtk_widget_get_scale_factor(m_client), 1);
    if (width <= 0 || height <= 0)
    {
        return false;
    }
    const bool moved = x != state.x || y != state.y;
    const bool resized = width != state.width || height != state.height || scale != state.scale;
    state.x = x;
    state.y = y;
    state.width = width;
    state.height = height;
    state.scale = scale;
    bool remade = false;
    if (!state.Attach(windowSurface, remade))
    {
        return false;
    }
    const int bufferWidth = width * scale;
    const int bufferHeight = height * scale;
    if (state.across.Source() != frame.width || state.across.Target() != bufferWidth)
    {
        state.across = AxisScale(frame.width, bufferWidth);
    }
    if (state.down.Source() != frame.height || state.down.Target() != bufferHeight)
    {
        state.down = AxisScale(frame.height, bufferHeight);
    }
    if (moved && !remade)
    {
        wl_subsurface_set_position(state.subsurface, x, y);
    }
    if (resized || remade)
    {
        wl_surface_set_buffer_scale(state.surface, scale);
        state.SetOpaque();
    }
    if (moved || remade)
    {
        // The window's next commit places the sub-surface: GTK makes it when it repaints.
        gtk_widget_queue_draw(m_client);
    }

    // Every buffer, and the screen, now lack what changed.
    const FrameChanges everything{true, {}};
    cairo_region_t* changed = ScreenRegion(resized || remade ? everything : changes, state.across, state.down);
    state.buffers->Lack(changed);
    if (state.unshown == nullptr)
    {
        state.unshown = cairo_region_create();
    }
    cairo_region_union(state.unshown, changed);
    cairo_region_destroy(changed);

    ShmBuffer* buffer = state.buffers->Free(bufferWidth, bufferHeight);
    if (buffer == nullptr)
    {
        // The compositor holds every buffer (it has not run since they were committed): the
        // changes wait for the next frame.
        if (DesktopProbe* probe = DesktopProbe::Get())
        {
            probe->FrameWithheld();
        }
        return false;
    }
    state.Fill(*buffer, frame);
    wl_surface_attach(state.surface, buffer->buffer, 0, 0);
    const bool bufferDamage =
        wl_proxy_get_version(reinterpret_cast<wl_proxy*>(state.surface)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
    const int count = cairo_region_num_rectangles(state.unshown);
    for (int i = 0; i < count; ++i)
    {
        cairo_rectangle_int_t box;
        cairo_region_get_rectangle(state.unshown, i, &box);
        *pixels += static_cast<uint64_t>(box.width) * static_cast<uint64_t>(box.height);
        if (bufferDamage)
        {
            wl_surface_damage_buffer(state.surface, box.x, box.y, box.width, box.height);
        }
        else
        {
            // Surface units, rounded outwards.
            const int left = box.x / scale, topEdge = box.y / scale;
            wl_surface_damage(state.surface, left, topEdge, (box.x + box.width + scale - 1) / scale - left,
                              (box.y + box.height + scale - 1) / scale - topEdge);
        }
    }
    wl_surface_commit(state.surface);
    buffer->busy = true;
    cairo_region_destroy(state.unshown);
    state.unshown = cairo_region_create();
    wl_display_flush(state.display);
    // A new sub-surface shows once the window's surface commits it too, in GTK's repaint at the
    // next event pump: the first frame only is a frame late.
    return true;
}
#else
struct WaylandFrameSurface::State
{
};

std::unique_ptr<WaylandFrameSurface> WaylandFrameSurface::ForWidget(GtkWidget*)
{
    return nullptr;
}

WaylandFrameSurface::WaylandFrameSurface(GtkWidget* client) : m_client(client) {}
WaylandFrameSurface::~WaylandFrameSurface() = default;
void WaylandFrameSurface::Drop() {}
bool WaylandFrameSurface::Show(FramePainter&, const FrameChanges&, uint64_t* pixels)
{
    *pixels = 0;
    return false;
}
#endif
} // namespace portable::gtk
