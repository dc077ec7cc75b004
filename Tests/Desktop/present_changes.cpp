// The desktop's main window given frames identical to the one on the screen, and then
// one that differs from it in a single pixel, on whichever display GTK opens (X11 or Wayland).
// Identical frames must cost no paint: the window's paints (the desktop probe's count) stay as
// they were and, on X11, the X server reports no damage to the window. The one-pixel frame must
// be painted, as a small part of the window (on X11, also as the X server sees it: the damage
// covers no more than that), and reach the screen: the calling script
// (present_changes_test.sh) looks for its magenta pixel in a screenshot at each step.
//
//   desktop_present_changes PROBE_FOLDER   (the desktop probe's report goes there)
//
// It talks to the script on its standard streams: it prints "identical" once the identical
// frames are shown and waits for a line on its input, then prints "pixel" once the pixel is shown
// and waits again, then ends. Exit code 0 when every check held.
#include "gtk_parts.h"
#include "gtk_probe.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/extensions/Xdamage.h>
#include <gdk/gdkx.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using portable::FrameView;
using namespace portable::gtk;

namespace
{
constexpr int kWidth = 160, kHeight = 128, kTile = 16; // whole tiles
constexpr uint32_t kClear = 0xFF336699u, kMagenta = 0xFFFF00FFu;

int g_failures = 0;

void Check(bool held, const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", held ? "ok" : "FAIL", what.c_str());
    if (!held)
    {
        ++g_failures;
    }
}

// A frame in storage of its own, as the device hands them over: the clear colour, with the tiles
// drawn over it, which make the changed tiles the device tells with the next frame.
struct Frame
{
    Frame() : pixels(std::make_shared<std::vector<uint32_t>>(static_cast<size_t>(kWidth * kHeight), kClear))
    {
        marks.assign(static_cast<size_t>((kWidth / kTile) * (kHeight / kTile)), 0);
    }
    void Draw(int x, int y, uint32_t colour)
    {
        (*pixels)[static_cast<size_t>(y * kWidth + x)] = colour;
        marks[static_cast<size_t>((y / kTile) * (kWidth / kTile) + x / kTile)] = 1;
    }
    // As the device tells it: the tiles that differ from `before` may differ.
    FrameView View(const Frame& before)
    {
        changed = marks;
        for (size_t i = 0; i < changed.size(); ++i)
        {
            changed[i] = static_cast<uint8_t>(changed[i] | before.marks[i]);
        }
        FrameView view{pixels->data(), kWidth, kHeight, kWidth};
        view.changedTiles = changed.data();
        view.changedTilesAcross = kWidth / kTile;
        view.changedTileSize = kTile;
        return view;
    }
    std::shared_ptr<std::vector<uint32_t>> pixels;
    std::vector<uint8_t> marks, changed;
};

void PumpFor(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        WaitForEvents(10);
    }
}

// The X server's damage reports on the window since the last call (X11 only; -1 elsewhere), and
// the window pixels they cover together (overlaps counted once).
class ServerDamage
{
public:
    explicit ServerDamage(GtkWindow* window)
    {
#ifdef GDK_WINDOWING_X11
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
        if (!GDK_IS_X11_DISPLAY(display))
        {
            return;
        }
        m_display = XOpenDisplay(DisplayString(GDK_DISPLAY_XDISPLAY(display)));
        int error = 0;
        if (m_display == nullptr || !XDamageQueryExtension(m_display, &m_event, &error))
        {
            return;
        }
        m_damage = XDamageCreate(m_display, GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(window))),
                                 XDamageReportRawRectangles);
        Count();
#else
        (void)window;
#endif
    }
    ~ServerDamage()
    {
#ifdef GDK_WINDOWING_X11
        if (m_display != nullptr)
        {
            if (m_damage != 0)
            {
                XDamageDestroy(m_display, m_damage);
            }
            XCloseDisplay(m_display);
        }
#endif
    }
    bool Known() const
    {
        return m_damage != 0;
    }
    int Count()
    {
        int count = 0;
        m_area = 0;
#ifdef GDK_WINDOWING_X11
        if (m_damage == 0)
        {
            return -1;
        }
        cairo_region_t* damaged = cairo_region_create();
        XSync(m_display, False);
        while (XPending(m_display) > 0)
        {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == m_event + XDamageNotify)
            {
                ++count;
                const XRectangle& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
                const cairo_rectangle_int_t box{area.x, area.y, area.width, area.height};
                cairo_region_union_rectangle(damaged, &box);
            }
        }
        for (int i = 0; i < cairo_region_num_rectangles(damaged); ++i)
        {
            cairo_rectangle_int_t box;
            cairo_region_get_rectangle(damaged, i, &box);
            m_area += static_cast<uint64_t>(box.width) * static_cast<uint64_t>(box.height);
        }
        cairo_region_destroy(damaged);
#endif
        return count;
    }
    // The pixels the reports of the last Count covered.
    uint64_t Area() const
    {
        return m_area;
    }

private:
    uint64_t m_area = 0;
#ifdef GDK_WINDOWING_X11
    Display* m_display = nullptr;
    Damage m_damage = 0;
    int m_event = 0;
#endif
};

void WaitForTheScript(const char* step)
{
    std::printf("%s\n", step);
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
}
} // namespace

int main(int argc, char** argv)
{
    // The probe counts the window's paints.
    if (argc != 2 || setenv("QUORVANE_DESKTOP_PROBE", argv[1], 1) != 0)
    {
        std::fprintf(stderr, "usage: desktop_present_changes PROBE_FOLDER\n");
        return 2;
    }
    DesktopProbe* probe = DesktopProbe::Get();
    if (!StartGtk() || probe == nullptr)
    {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    Host host;
    MainWindow window(reinterpret_cast<HWND>(static_cast<uintptr_t>(1)), host);
    window.Create("Present changes", 420, 340, nullptr, true);
    window.Show(true);
    PumpFor(1500);

    Frame first;
    first.Draw(10, 10, 0xFFFFFFFFu); // drawn into, as the program's frames are
    window.Present(first.View(first), first.pixels);
    PumpFor(1000); // the window settles: exposures, the compositor's first commits
    ServerDamage damage(window.Widget());
    const uint64_t paintsBefore = probe->Paints();

    // Identical pictures in storage of their own, each with the tile record of its drawing.
    std::vector<Frame> identical(3);
    const Frame* before = &first;
    for (Frame& frame : identical)
    {
        frame.Draw(10, 10, 0xFFFFFFFFu);
        window.Present(frame.View(*before), frame.pixels);
        before = &frame;
        PumpFor(100);
    }
    Check(probe->Paints() == paintsBefore,
          "identical frames were not painted (" + std::to_string(probe->Paints() - paintsBefore) + " paints)");
    if (damage.Known())
    {
        const int reports = damage.Count();
        Check(reports == 0, "the X server saw no damage from identical frames (" + std::to_string(reports) + ")");
    }
    WaitForTheScript("identical");

    Frame pixel;
    pixel.Draw(10, 10, 0xFFFFFFFFu);
    pixel.Draw(kWidth / 2, kHeight / 2, kMagenta);
    const uint64_t pixelsBefore = probe->PaintedPixels();
    window.Present(pixel.View(*before), pixel.pixels);
    PumpFor(300);
    Check(probe->Paints() == paintsBefore + 1, "the one-pixel frame was painted once");
    const uint64_t painted = probe->PaintedPixels() - pixelsBefore;
    // A sixteenth of the window at most, in screen pixels: the scale's square of GTK's.
    const uint64_t scale = static_cast<uint64_t>(gtk_widget_get_scale_factor(GTK_WIDGET(window.Widget())));
    const uint64_t small = 420u * 340u / 16 * scale * scale;
    Check(painted > 0 && painted < small,
          "it painted a small part of the window (" + std::to_string(painted) + " screen pixels)");
    if (damage.Known())
    {
        const int reports = damage.Count();
        Check(reports > 0, "the X server saw the one-pixel frame's damage (" + std::to_string(reports) + ")");
        // What the window system was handed, not only what the painter meant to paint.
        Check(damage.Area() > 0 && damage.Area() < small,
              "the X server's damage covers a small part of the window (" + std::to_string(damage.Area()) + " pixels)");
    }
    WaitForTheScript("pixel");
    std::fprintf(stderr, "%d failed\n", g_failures);
    return g_failures == 0 ? 0 : 1;
}
