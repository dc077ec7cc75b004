// GTK 3 desktop backend: the frame a window shows, and its painting.
// Implements FramePainter of gtk_parts.h. A frame the device shares (its storage kept alive by the
// owner it hands over) is read from that storage itself; a frame that is not is copied. The frame
// is scaled (gtk_frame_scale.cpp) into an image of the client area's screen pixels, kept between
// frames and redone only where the frame changed, and the window is painted 1:1 from that image.
// X8R8G8B8 in a 32-bit word is exactly cairo's RGB24, top byte unused.
//
// Painting at once, outside GTK's own paint cycle, goes through gdk_window_begin_draw_frame and
// gdk_window_end_draw_frame, GTK's own way to draw on a window from outside a "draw" handler;
// gdk_cairo_create and gdk_window_process_updates would do it too, but both are deprecated.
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

// Past this many boxes waiting, the whole image is redone: cheaper than walking them.
constexpr size_t kMostStaleBoxes = 4096;
} // namespace

FramePainter::~FramePainter()
{
    Release();
    if (m_scaledSurface != nullptr)
    {
        cairo_surface_destroy(m_scaledSurface);
    }
}

void FramePainter::Release()
{
    m_owner.reset();
    m_view = FrameView{nullptr, 0, 0, 0};
}

bool FramePainter::Hold(const FrameView& frame, const std::shared_ptr<const void>& owner, const FrameChanges& changes)
{
    if (!Usable(frame))
    {
        return false;
    }
    const bool sameSize = frame.width == m_view.width && frame.height == m_view.height;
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
    m_view = shown;
    if (!sameSize || changes.all || m_stale.boxes.size() + changes.boxes.size() > kMostStaleBoxes)
    {
        m_stale = FrameChanges{true, {}};
    }
    else if (!m_stale.all)
    {
        m_stale.boxes.insert(m_stale.boxes.end(), changes.boxes.begin(), changes.boxes.end());
    }
    return true;
}

cairo_region_t* FramePainter::Refresh(int width, int height, int scale)
{
    scale = std::max(scale, 1);
    if (m_view.pixels == nullptr || width <= 0 || height <= 0 || width > (1 << 14) / scale ||
        height > (1 << 14) / scale)
    {
        return nullptr;
    }
    const int screenWidth = width * scale, screenHeight = height * scale;
    if (m_scaledSurface == nullptr || m_scale != scale || m_across.Source() != m_view.width ||
        m_across.Target() != screenWidth || m_down.Source() != m_view.height || m_down.Target() != screenHeight)
    {
        if (m_scaledSurface != nullptr)
        {
            cairo_surface_destroy(m_scaledSurface);
            m_scaledSurface = nullptr;
        }
        m_across = AxisScale(m_view.width, screenWidth);
        m_down = AxisScale(m_view.height, screenHeight);
        m_scale = scale;
        m_scaled.assign(static_cast<size_t>(screenWidth) * static_cast<size_t>(screenHeight), 0);
        m_scaledSurface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(m_scaled.data()),
                                                              CAIRO_FORMAT_RGB24, screenWidth, screenHeight,
                                                              screenWidth * static_cast<int>(sizeof(uint32_t)));
        if (cairo_surface_status(m_scaledSurface) != CAIRO_STATUS_SUCCESS)
        {
            cairo_surface_destroy(m_scaledSurface);
            m_scaledSurface = nullptr;
            return nullptr;
        }
        cairo_surface_set_device_scale(m_scaledSurface, scale, scale);
        m_stale = FrameChanges{true, {}};
    }
    cairo_region_t* changed = ScreenRegion(m_stale, m_across, m_down);
    cairo_surface_flush(m_scaledSurface);
    ScaleFrame(m_view, m_across, m_down, changed, m_scaled.data(), screenWidth);
    cairo_surface_mark_dirty(m_scaledSurface);
    m_stale = FrameChanges{};
    return changed;
}

void FramePainter::Paint(cairo_t* cr, int width, int height, int scale)
{
    cairo_region_t* changed = Refresh(width, height, scale);
    if (changed != nullptr)
    {
        cairo_region_destroy(changed);
    }
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    if (m_scaledSurface == nullptr || m_view.pixels == nullptr)
    {
        cairo_set_source_rgb(cr, 0, 0, 0);
    }
    else
    {
        cairo_set_source_surface(cr, m_scaledSurface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST); // 1:1, nothing to filter
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
}

bool FramePainter::PaintNow(GtkWidget* widget, uint64_t* pixels)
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
    const int scale = std::max(gtk_widget_get_scale_factor(widget), 1);
    cairo_region_t* changed = Refresh(area.width, area.height, scale);
    if (changed == nullptr)
    {
        return false;
    }
    // A widget without a window of its own is allocated in its parent's window coordinates.
    const int x = gtk_widget_get_has_window(widget) ? 0 : area.x;
    const int y = gtk_widget_get_has_window(widget) ? 0 : area.y;
    // The changed screen pixels in GTK's units, rounded outwards, in the window.
    cairo_region_t* region = cairo_region_create();
    const int count = cairo_region_num_rectangles(changed);
    for (int i = 0; i < count; ++i)
    {
        cairo_rectangle_int_t box;
        cairo_region_get_rectangle(changed, i, &box);
        const int left = box.x / scale, top = box.y / scale;
        const int right = (box.x + box.width + scale - 1) / scale, bottom = (box.y + box.height + scale - 1) / scale;
        const cairo_rectangle_int_t units{x + left, y + top, right - left, bottom - top};
        cairo_region_union_rectangle(region, &units);
    }
    cairo_region_destroy(changed);
    const auto square = static_cast<uint64_t>(scale) * static_cast<uint64_t>(scale);
    const int unitCount = cairo_region_num_rectangles(region);
    for (int i = 0; i < unitCount; ++i)
    {
        cairo_rectangle_int_t rectangle;
        cairo_region_get_rectangle(region, i, &rectangle);
        *pixels += static_cast<uint64_t>(rectangle.width) * static_cast<uint64_t>(rectangle.height) * square;
    }
    if (unitCount > 0)
    {
        GdkDrawingContext* context = gdk_window_begin_draw_frame(window, region);
        cairo_t* cr = gdk_drawing_context_get_cairo_context(context);
        // The context of a window that has no native window of its own (the client area's) is
        // clipped to all of it, not to the region asked for: left so, every frame would be
        // painted and sent to the X server whole.
        gdk_cairo_region(cr, region);
        cairo_clip(cr);
        cairo_translate(cr, x, y);
        Paint(cr, area.width, area.height, scale);
        gdk_window_end_draw_frame(window, context);
        // Hands the drawing to the X server now rather than at the next pump.
        gdk_display_flush(gdk_window_get_display(window));
    }
    cairo_region_destroy(region);
    return true;
}
} // namespace portable::gtk
