// GTK 3 desktop backend: the frame a window shows, and its painting.
// Implements FramePainter of gtk_parts.h. A frame the device shares (its storage kept alive by the
// owner it hands over) is shown from that storage itself: a cairo image surface is laid over the
// pixels, nothing is copied. X8R8G8B8 in a 32-bit word is exactly cairo's RGB24, top byte unused.
//
// Painting at once, outside GTK's own paint cycle, goes through gdk_window_begin_draw_frame and
// gdk_window_end_draw_frame, GTK's own way to draw on a window from outside a "draw" handler;
// gdk_cairo_create and gdk_window_process_updates would do it too, but both are deprecated.
//
// The 1024 x 768 frame is scaled into a client area a few pixels smaller (the window's outer
// size is 1024 x 768, as on Windows). At that near-1:1 scale the nearest-pixel filter keeps every
// line and glyph edge sharp: each output pixel is one frame pixel, where a bilinear filter would
// spread every one-pixel line over two rows at half strength and soften the text.
#include "gtk_parts.h"

#include <algorithm>
#include <cstring>

namespace portable::gtk
{
namespace
{
bool Usable(const FrameView& frame)
{
    return frame.pixels != nullptr && frame.width > 0 && frame.height > 0 && frame.pitch >= frame.width &&
           frame.pitch <= (1 << 28) / 4;
}
} // namespace

FramePainter::~FramePainter()
{
    Release();
}

void FramePainter::Release()
{
    // The surface goes before the storage under it.
    if (m_surface != nullptr)
    {
        cairo_surface_finish(m_surface);
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
    }
    m_owner.reset();
    m_view = FrameView{nullptr, 0, 0, 0};
}

bool FramePainter::Hold(const FrameView& frame, const std::shared_ptr<const void>& owner)
{
    if (!Usable(frame))
    {
        return false;
    }
    Release();
    FrameView shown = frame;
    if (owner != nullptr)
    {
        m_owner = owner;
    }
    else
    {
        // Valid only during the call: copied, rows packed.
        m_copy.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
        for (int y = 0; y < frame.height; ++y)
        {
            std::memcpy(m_copy.data() + static_cast<size_t>(y) * frame.width,
                        frame.pixels + static_cast<size_t>(y) * static_cast<size_t>(frame.pitch),
                        static_cast<size_t>(frame.width) * sizeof(uint32_t));
        }
        shown = FrameView{m_copy.data(), frame.width, frame.height, frame.width};
    }
    // cairo only reads a source surface; the cast is for its signature.
    m_surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(shown.pixels)), CAIRO_FORMAT_RGB24, shown.width,
        shown.height, shown.pitch * static_cast<int>(sizeof(uint32_t)));
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS)
    {
        Release();
        return false;
    }
    m_view = shown;
    return true;
}

void FramePainter::Paint(cairo_t* cr, int width, int height) const
{
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    if (m_surface == nullptr)
    {
        cairo_set_source_rgb(cr, 0, 0, 0);
    }
    else
    {
        cairo_scale(cr, static_cast<double>(width) / m_view.width, static_cast<double>(height) / m_view.height);
        cairo_set_source_surface(cr, m_surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), kFilter);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
}

bool FramePainter::PaintNow(GtkWidget* widget, const FrameChanges& changes, uint64_t* pixels)
{
    *pixels = 0;
    if (widget == nullptr || !gtk_widget_is_drawable(widget))
    {
        return false;
    }
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window == nullptr)
    {
        return false;
    }
    GtkAllocation area{};
    gtk_widget_get_allocation(widget, &area);
    if (area.width <= 0 || area.height <= 0)
    {
        return false;
    }
    // A widget without a window of its own is allocated in its parent's window coordinates.
    const int x = gtk_widget_get_has_window(widget) ? 0 : area.x;
    const int y = gtk_widget_get_has_window(widget) ? 0 : area.y;
    cairo_region_t* region = nullptr;
    if (changes.all || m_view.pixels == nullptr)
    {
        const cairo_rectangle_int_t whole{x, y, area.width, area.height};
        region = cairo_region_create_rectangle(&whole);
    }
    else
    {
        if (m_across.Source() != m_view.width || m_across.Target() != area.width)
        {
            m_across = NearestScale(m_view.width, area.width);
        }
        if (m_down.Source() != m_view.height || m_down.Target() != area.height)
        {
            m_down = NearestScale(m_view.height, area.height);
        }
        // The client pixels that show the changed frame pixels, and one more on each side, in
        // case cairo rounds a centre the other way.
        region = cairo_region_create();
        for (const FrameBox& box : changes.boxes)
        {
            const int left = std::max(m_across.FirstShowing(box.left) - 1, 0);
            const int right = std::min(m_across.FirstShowing(box.right) + 1, area.width);
            const int top = std::max(m_down.FirstShowing(box.top) - 1, 0);
            const int bottom = std::min(m_down.FirstShowing(box.bottom) + 1, area.height);
            if (left < right && top < bottom)
            {
                const cairo_rectangle_int_t rectangle{x + left, y + top, right - left, bottom - top};
                cairo_region_union_rectangle(region, &rectangle);
            }
        }
    }
    // The region is in GTK's units; the screen has the scale's square of pixels in each.
    const auto scale = static_cast<uint64_t>(std::max(gtk_widget_get_scale_factor(widget), 1));
    const int count = cairo_region_num_rectangles(region);
    for (int i = 0; i < count; ++i)
    {
        cairo_rectangle_int_t rectangle;
        cairo_region_get_rectangle(region, i, &rectangle);
        *pixels += static_cast<uint64_t>(rectangle.width) * static_cast<uint64_t>(rectangle.height) * scale * scale;
    }
    if (count > 0)
    {
        GdkDrawingContext* context = gdk_window_begin_draw_frame(window, region);
        cairo_t* cr = gdk_drawing_context_get_cairo_context(context);
        // The context of a window that has no native window of its own (the client area's) is
        // clipped to all of it, not to the region asked for: left so, every frame would be
        // painted and sent to the X server whole.
        gdk_cairo_region(cr, region);
        cairo_clip(cr);
        cairo_translate(cr, x, y);
        Paint(cr, area.width, area.height);
        gdk_window_end_draw_frame(window, context);
        // Hands the drawing to the X server now rather than at the next pump.
        gdk_display_flush(gdk_window_get_display(window));
    }
    cairo_region_destroy(region);
    return true;
}
} // namespace portable::gtk
