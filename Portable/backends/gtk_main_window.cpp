// GTK 3 desktop backend: the program's top-level window.
// Implements MainWindow and RealizeWithFixedFrame of gtk_parts.h: a caption with system menu and
// minimise box, neither resizable nor maximisable, the menu bar, and below it the client area
// that shows each presented frame scaled to fit. Key events become Win32 key messages
// (gtk_keyboard.cpp), the close box a WM_SYSCOMMAND(SC_CLOSE) for the default window processing
// to act on.
//
// Win32 sizes are outer sizes. The window manager's frame is known only once the window is on
// screen (_NET_FRAME_EXTENTS), so the client area is sized again then, to keep the outer size.
// On Wayland the compositor draws no frame: GTK draws the caption itself, as a title bar of ours
// (so that its height is known and it shows the minimise box the window asks for, whatever
// layout the desktop's settings give), and the outer size is the title bar, the menu bar and the
// client area.
//
// On an output smaller than the window (a kiosk shell's, a small screen), a Wayland compositor
// gives the window a size of its own. The window then takes that size, its client area what is
// left, and the frames are scaled into it like any other client area; insisting on the fixed
// size would break the protocol and end the program.
#include "gtk_parts.h"
#include "gtk_probe.h"

#include <algorithm>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace portable::gtk
{
void RealizeWithFixedFrame(GtkWindow* window, bool minimizeBox)
{
    gtk_widget_realize(GTK_WIDGET(window));
    GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window));
    gdk_window_set_decorations(gdkWindow,
                               static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU |
                                                            (minimizeBox ? GDK_DECOR_MINIMIZE : 0)));
    gdk_window_set_functions(
        gdkWindow, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE | (minimizeBox ? GDK_FUNC_MINIMIZE : 0)));
}

namespace
{
bool DrawsOwnCaption(GtkWidget* window)
{
#ifdef GDK_WINDOWING_WAYLAND
    return GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(window));
#else
    (void)window;
    return false;
#endif
}

// The work area of the monitor the window opens on (the primary one, else the first); empty when
// there is none.
GdkRectangle WorkArea(GtkWidget* window)
{
    GdkRectangle area{0, 0, 0, 0};
    GdkDisplay* display = gtk_widget_get_display(window);
    GdkMonitor* monitor = display != nullptr ? gdk_display_get_primary_monitor(display) : nullptr;
    if (monitor == nullptr && display != nullptr && gdk_display_get_n_monitors(display) > 0)
    {
        monitor = gdk_display_get_monitor(display, 0);
    }
    if (monitor != nullptr)
    {
        gdk_monitor_get_workarea(monitor, &area);
    }
    return area;
}

// Whether a window of that outer size fits the work area (when it is known).
bool Fits(GtkWidget* window, int width, int height)
{
    const GdkRectangle area = WorkArea(window);
    return area.width <= 0 || area.height <= 0 || (width <= area.width && height <= area.height);
}
} // namespace

MainWindow::MainWindow(HWND window, const Host& host) : m_hwnd(window), m_host(host) {}

MainWindow::~MainWindow()
{
    m_sink.reset();
    if (m_window != nullptr)
    {
        gtk_widget_destroy(GTK_WIDGET(m_window));
    }
}

void MainWindow::Create(const std::string& title, int outerWidth, int outerHeight, const resources::Menu* menu,
                        bool minimizeBox)
{
    m_outerWidth = outerWidth > 1 ? outerWidth : 1;
    m_outerHeight = outerHeight > 1 ? outerHeight : 1;
    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(m_window, title.c_str());
    gtk_window_set_resizable(m_window, FALSE);
    gtk_window_set_type_hint(m_window, GDK_WINDOW_TYPE_HINT_NORMAL);
    const bool ownCaption = DrawsOwnCaption(GTK_WIDGET(m_window));
    if (ownCaption)
    {
        m_titleBar = gtk_header_bar_new();
        gtk_header_bar_set_title(GTK_HEADER_BAR(m_titleBar), title.c_str());
        gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(m_titleBar), TRUE);
        // As a Win32 caption: the system menu's place on the left, the boxes on the right.
        gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(m_titleBar),
                                             minimizeBox ? "menu:minimize,close" : "menu:close");
        gtk_window_set_titlebar(m_window, m_titleBar);
        g_signal_connect(m_titleBar, "size-allocate", G_CALLBACK(OnTitleBarAllocated), this);
    }

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    if (menu != nullptr && !menu->items.empty())
    {
        m_menuBar = BuildMenuBar(*menu, m_hwnd, m_host); // the layer refuses a disabled window's commands
        gtk_box_pack_start(GTK_BOX(column), m_menuBar, FALSE, FALSE, 0);
    }
    m_client = gtk_drawing_area_new();
    gtk_box_pack_start(GTK_BOX(column), m_client, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(m_window), column);

    g_signal_connect(m_client, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(m_window, "key-release-event", G_CALLBACK(OnKey), this);
    g_signal_connect(m_window, "focus-out-event", G_CALLBACK(OnFocusOut), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(m_window, "configure-event", G_CALLBACK(OnConfigure), this);
    g_signal_connect(m_client, "unmap", G_CALLBACK(OnClientUnmap), this);
    g_signal_connect(m_client, "size-allocate", G_CALLBACK(OnClientAllocated), this);
    // An open menu has the keyboard: the releases of the keys that were down when it opened
    // (F10 itself) go to it, and on Wayland the window loses no focus that would tell. Those
    // keys go up in the program when the menu takes the keyboard.
    g_signal_connect(m_client, "grab-notify", G_CALLBACK(OnGrabNotify), this);
    m_sink = MakeFrameSink(m_client);

    // Until the frame is known, the whole outer size goes to the title bar (if GTK draws it), the
    // menu bar and the client area.
    int menuHeight = 0, titleHeight = 0;
    if (m_menuBar != nullptr)
    {
        gtk_widget_show_all(m_menuBar);
        gtk_widget_get_preferred_height(m_menuBar, nullptr, &menuHeight);
    }
    if (m_titleBar != nullptr)
    {
        gtk_widget_show_all(m_titleBar);
        gtk_widget_get_preferred_height(m_titleBar, nullptr, &titleHeight);
    }
    m_clientWidth = m_outerWidth;
    m_clientHeight = std::max(m_outerHeight - menuHeight - titleHeight, 1);
    gtk_widget_set_size_request(m_client, m_clientWidth, m_clientHeight);
    if (ownCaption && !Fits(GTK_WIDGET(m_window), m_outerWidth, m_outerHeight))
    {
        TakeCompositorSize();
    }

    RealizeWithFixedFrame(m_window, minimizeBox);
}

void MainWindow::TakeCompositorSize()
{
    const GdkRectangle area = WorkArea(GTK_WIDGET(m_window));
    // A compositor gives a window larger than its output the output's size (a kiosk shell makes
    // it fullscreen there); GDK keeps a window of fixed size at its own size whatever the
    // compositor says, which the protocol forbids. So the window is made to give way: any size,
    // as large as the output allows to begin with, the client area what is left.
    m_sizedByCompositor = true;
    gtk_window_set_resizable(m_window, TRUE);
    gtk_widget_set_size_request(m_client, 1, 1);
    gtk_window_set_default_size(m_window, std::min(m_outerWidth, area.width), std::min(m_outerHeight, area.height));
}

void MainWindow::Show(bool visible)
{
    if (m_window == nullptr)
    {
        return;
    }
    if (!visible)
    {
        gtk_widget_hide(GTK_WIDGET(m_window));
        return;
    }
    gtk_widget_show_all(GTK_WIDGET(m_window));
    gtk_window_present(m_window);
}

void MainWindow::SetTitle(const std::string& title)
{
    if (m_window != nullptr)
    {
        gtk_window_set_title(m_window, title.c_str());
    }
    if (m_titleBar != nullptr)
    {
        gtk_header_bar_set_title(GTK_HEADER_BAR(m_titleBar), title.c_str());
    }
}

void MainWindow::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled)
    {
        m_keys.Reset();
    }
}

void MainWindow::Present(const FrameView& frame, const std::shared_ptr<const void>& owner)
{
    if (m_client == nullptr)
    {
        return;
    }
    // Compared before the held frame is let go.
    const FrameChanges changes = m_screenCurrent ? FindChanges(m_painter.Shown(), frame) : FrameChanges{true, {}};
    if (!m_painter.Hold(frame, owner, changes))
    {
        m_screenCurrent = false; // the next frame's changes are told against this one
        return;
    }
    if (DesktopProbe* probe = DesktopProbe::Get())
    {
        m_frameNumber = probe->FramePresented(frame);
    }
    if (changes.None())
    {
        NotePainted(0); // the same picture is on the screen already
        return;
    }
    uint64_t pixels = 0;
    // A sink over the client area waits for GTK's first paint of the window: only then is the
    // client area laid out where the compositor's first size puts it (a sub-surface placed by an
    // earlier layout makes the compositor place the window by it).
    const bool laidOut = m_clientDrawn || (m_sink != nullptr && !m_sink->CoversClientArea());
    m_screenCurrent = laidOut && m_sink != nullptr && m_sink->Show(m_painter, changes, &pixels);
    if (m_screenCurrent)
    {
        NotePainted(pixels);
    }
}

void MainWindow::NotePainted(uint64_t pixels) const
{
    if (DesktopProbe* probe = DesktopProbe::Get())
    {
        const int width = gtk_widget_get_allocated_width(m_client);
        const int height = gtk_widget_get_allocated_height(m_client);
        const int scale = std::max(gtk_widget_get_scale_factor(m_client), 1);
        const FrameView shown = m_painter.Shown();
        probe->FramePainted(m_frameNumber, width, height,
                            ScaleFilterName(shown.width, shown.height, width * scale, height * scale), pixels);
    }
}

gboolean MainWindow::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data)
{
    // Exposures and the first showing: the held frame again.
    auto* self = static_cast<MainWindow*>(data);
    self->m_clientDrawn = true;
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    self->m_painter.Paint(cr, width, height, gtk_widget_get_scale_factor(widget));
    GdkRectangle clip{};
    const bool clipped = gdk_cairo_get_clip_rectangle(cr, &clip);
    const bool whole =
        !clipped || (clip.x <= 0 && clip.y <= 0 && clip.x + clip.width >= width && clip.y + clip.height >= height);
    if (self->Shown().pixels != nullptr)
    {
        // Only a paint of the whole area makes the window show the held frame everywhere (on
        // Wayland the frames' sub-surface covers this paint, and keeps its own account).
        if (self->m_sink != nullptr && !self->m_sink->CoversClientArea())
        {
            self->m_screenCurrent = self->m_screenCurrent || whole;
        }
        // In screen pixels: the scale's square of each of GTK's.
        const auto scale = static_cast<uint64_t>(std::max(gtk_widget_get_scale_factor(widget), 1));
        self->NotePainted(scale * scale *
                          (clipped ? static_cast<uint64_t>(clip.width) * static_cast<uint64_t>(clip.height)
                                   : static_cast<uint64_t>(width) * static_cast<uint64_t>(height)));
    }
    return TRUE;
}

void MainWindow::OnGrabNotify(GtkWidget*, gboolean unshadowed, gpointer data)
{
    auto* self = static_cast<MainWindow*>(data);
    if (unshadowed || !self->m_host.key)
    {
        return;
    }
    for (const UINT code : self->m_keys.ReleaseAll())
    {
        self->m_host.key(self->m_hwnd, code, KeyAction::Up);
    }
}

void MainWindow::OnClientUnmap(GtkWidget*, gpointer data)
{
    auto* self = static_cast<MainWindow*>(data);
    if (self->m_sink != nullptr && self->m_sink->CoversClientArea())
    {
        self->m_sink->Drop();
        self->m_screenCurrent = false;
    }
}

gboolean MainWindow::OnKey(GtkWidget*, GdkEventKey* event, gpointer data)
{
    auto* self = static_cast<MainWindow*>(data);
    if (!self->m_enabled)
    {
        return TRUE;
    }
    if (!HeldKeysRepeatAsPresses() && event->type == GDK_KEY_RELEASE)
    {
        GdkEvent* next = gdk_event_peek();
        const bool repeat = KeyTranslator::IsAutoRepeatRelease(*event, next);
        if (next != nullptr)
        {
            gdk_event_free(next);
        }
        if (repeat)
        {
            return TRUE; // the key stays down; its press comes next, as the repeat
        }
    }
    KeyTranslator::Key key{};
    if (!self->m_keys.Translate(*event, key))
    {
        return FALSE;
    }
    if (DesktopProbe* probe = DesktopProbe::Get(); probe != nullptr && key.action == KeyAction::Down)
    {
        probe->KeyPressed(key.virtualKey, self->Shown());
    }
    if (self->m_host.key)
    {
        self->m_host.key(self->m_hwnd, key.virtualKey, key.action);
    }
    // System keys also go on to GTK, which opens the menu for F10 (and Alt with a menu's letter),
    // the way the Win32 default processing does; other keys are the program's alone.
    return key.systemKey ? FALSE : TRUE;
}

gboolean MainWindow::OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer data)
{
    // The key-ups of keys held now go to another window; only the repeat marks are forgotten.
    static_cast<MainWindow*>(data)->m_keys.Reset();
    return FALSE;
}

gboolean MainWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* self = static_cast<MainWindow*>(data);
    if (self->m_host.closeBox)
    {
        self->m_host.closeBox(self->m_hwnd); // refused while a dialog has disabled the window
    }
    return TRUE; // the window system destroys the window when the program lets it
}

gboolean MainWindow::OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer data)
{
    auto* self = static_cast<MainWindow*>(data);
    self->FitOuterSize();
    self->ClientAreaMayHaveMoved();
    return FALSE;
}

void MainWindow::OnClientAllocated(GtkWidget*, GdkRectangle*, gpointer data)
{
    static_cast<MainWindow*>(data)->ClientAreaMayHaveMoved();
}

void MainWindow::ClientAreaMayHaveMoved()
{
    // A sink over the client area must follow it (a compositor that makes the window fullscreen
    // drops the title bar and shadows): the next frame goes to the sink whole, even if it shows
    // what the last one showed. (GTK repaints its own client area itself.)
    if (m_sink != nullptr && m_sink->CoversClientArea())
    {
        m_screenCurrent = false;
    }
}

void MainWindow::OnTitleBarAllocated(GtkWidget*, GdkRectangle*, gpointer data)
{
    static_cast<MainWindow*>(data)->FitOuterSize();
}

void MainWindow::FitOuterSize()
{
    GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(m_window));
    if (gdkWindow == nullptr || m_sizedByCompositor)
    {
        return;
    }
    int frameWidth = 0, frameHeight = 0;
    if (m_titleBar != nullptr)
    {
        // The caption is ours, inside the window: the outer size is the title bar and below.
        frameHeight = gtk_widget_get_allocated_height(m_titleBar);
        if (frameHeight <= 1)
        {
            return; // not laid out yet
        }
    }
    else
    {
        GdkRectangle outer{};
        gdk_window_get_frame_extents(gdkWindow, &outer);
        frameWidth = outer.width - gdk_window_get_width(gdkWindow);
        frameHeight = outer.height - gdk_window_get_height(gdkWindow);
        if (frameWidth < 0 || frameHeight < 0 || (frameWidth == 0 && frameHeight == 0))
        {
            return;
        }
    }
    int menuHeight = 0;
    if (m_menuBar != nullptr)
    {
        menuHeight = gtk_widget_get_allocated_height(m_menuBar);
    }
    const int width = m_outerWidth - frameWidth;
    const int height = m_outerHeight - frameHeight - menuHeight;
    if (width < 1 || height < 1 || (width == m_clientWidth && height == m_clientHeight))
    {
        return;
    }
    m_clientWidth = width;
    m_clientHeight = height;
    gtk_widget_set_size_request(m_client, width, height);
}
} // namespace portable::gtk
