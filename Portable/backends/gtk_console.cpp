// GTK 3 desktop backend: the debug console window.
// Implements ConsoleWindow of gtk_parts.h. Whatever the program writes to the console's
// descriptor (standard output, once bound to it) shows in a monospace view as it is written.
//
// Writing must never block the program, however much it writes and whether or not the GTK main
// loop is running at that moment: the descriptor is a pipe whose other end a reader thread drains
// at once into memory; the main loop moves that text into the view every few milliseconds. Both
// the memory and the view are capped, keeping the most recent text, like a console's scroll-back.
// Each Open makes a new pipe. Its reader keeps reading after Close, dropping the text, until the
// last write end has been closed, so a writer never meets a pipe without a reader (no SIGPIPE).
//
// The close box ends the whole program at once, as closing a console window does on Windows.
#include "gtk_parts.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>

namespace portable::gtk
{
namespace
{
constexpr size_t kPendingLimit = 1 << 20; // bytes waiting for the main loop
constexpr int kViewLineLimit = 5000;      // lines kept in the view
constexpr guint kFlushMilliseconds = 15;
// The size the window opens at, in characters of its font: the classic console's 80 columns.
constexpr int kColumns = 80;
constexpr int kRows = 24;
} // namespace

struct ConsoleWindow::Pipe
{
    std::mutex lock;
    std::string pending; // read, not yet shown
    bool shown = true;   // false once the window has gone: text is dropped
};

namespace
{
// Runs on the reader thread until every write end of the pipe is closed.
void Drain(int readEnd, std::shared_ptr<ConsoleWindow::Pipe> pipe)
{
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(readEnd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got <= 0)
        {
            break;
        }
        std::lock_guard<std::mutex> hold(pipe->lock);
        if (!pipe->shown)
        {
            continue;
        }
        pipe->pending.append(buffer, static_cast<size_t>(got));
        if (pipe->pending.size() > kPendingLimit)
        {
            // Keep the newest text, from the start of a line.
            size_t cut = pipe->pending.size() - kPendingLimit;
            const size_t lineEnd = pipe->pending.find('\n', cut);
            cut = lineEnd != std::string::npos ? lineEnd + 1 : cut;
            pipe->pending.erase(0, cut);
        }
    }
    close(readEnd);
}
} // namespace

ConsoleWindow::ConsoleWindow(const Host& host) : m_host(host) {}

ConsoleWindow::~ConsoleWindow()
{
    Close();
}

int ConsoleWindow::Open()
{
    if (m_window != nullptr)
    {
        return -1;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
    {
        return -1;
    }
    m_pipe = std::make_shared<Pipe>();
    try
    {
        std::thread(Drain, ends[0], m_pipe).detach();
    }
    catch (...)
    {
        close(ends[0]);
        close(ends[1]);
        m_pipe.reset();
        return -1;
    }

    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(m_window), m_title.c_str());
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_AUTOMATIC, GTK_POLICY_ALWAYS);
    m_view = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(m_view), FALSE);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(m_view), FALSE);
    gtk_text_view_set_monospace(GTK_TEXT_VIEW(m_view), TRUE);
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(m_view), 4);
    gtk_text_view_set_top_margin(GTK_TEXT_VIEW(m_view), 2);
    // Light grey on black, the console's colours.
    GtkCssProvider* style = gtk_css_provider_new();
    gtk_css_provider_load_from_data(style,
                                    "textview, textview text { background-color: #0c0c0c; color: #cccccc; }"
                                    "textview { font-family: Monospace; font-size: 10pt; }",
                                    -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(m_view), GTK_STYLE_PROVIDER(style),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(style);
    gtk_container_add(GTK_CONTAINER(scroller), m_view);
    gtk_container_add(GTK_CONTAINER(m_window), scroller);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);
    // A group of its own: a modal dialog's grab holds only the main window's group, so the
    // console's close box still ends the program while New Chain is open, as on Windows.
    GtkWindowGroup* group = gtk_window_group_new();
    gtk_window_group_add_window(group, GTK_WINDOW(m_window));
    g_object_unref(group);
    PlaceInWorkArea();
    gtk_widget_show_all(m_window);
    m_flushSource = g_timeout_add(kFlushMilliseconds, OnFlush, this);
    return ends[1];
}

void ConsoleWindow::SetTitle(const std::string& title)
{
    m_title = title;
    if (m_window != nullptr)
    {
        gtk_window_set_title(GTK_WINDOW(m_window), title.c_str());
    }
}

void ConsoleWindow::Close()
{
    if (m_pipe != nullptr)
    {
        std::lock_guard<std::mutex> hold(m_pipe->lock);
        m_pipe->shown = false;
        m_pipe->pending.clear();
    }
    m_pipe.reset();
    if (m_flushSource != 0)
    {
        g_source_remove(m_flushSource);
        m_flushSource = 0;
    }
    if (m_window != nullptr)
    {
        gtk_widget_destroy(m_window);
        m_window = nullptr;
        m_view = nullptr;
    }
}

std::string ConsoleWindow::ShownText() const
{
    if (m_view == nullptr)
    {
        return std::string();
    }
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_view));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    std::string shown = text != nullptr ? text : "";
    g_free(text);
    return shown;
}

void ConsoleWindow::PlaceInWorkArea()
{
    // The text area for kColumns x kRows characters of the view's font, and whatever the
    // scrolled window adds around it (its scroll bar).
    PangoLayout* layout = gtk_widget_create_pango_layout(m_view, std::string(kColumns, '0').c_str());
    int textWidth = 0, lineHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &lineHeight);
    g_object_unref(layout);
    const int left = gtk_text_view_get_left_margin(GTK_TEXT_VIEW(m_view));
    const int right = gtk_text_view_get_right_margin(GTK_TEXT_VIEW(m_view));
    const int top = gtk_text_view_get_top_margin(GTK_TEXT_VIEW(m_view));
    gtk_widget_set_size_request(m_view, textWidth + left + right + 2, lineHeight * kRows + top);
    GtkScrolledWindow* scroller = GTK_SCROLLED_WINDOW(gtk_bin_get_child(GTK_BIN(m_window)));
    gtk_scrolled_window_set_propagate_natural_width(scroller, TRUE);
    gtk_scrolled_window_set_propagate_natural_height(scroller, TRUE);
    GtkRequisition natural{};
    gtk_widget_show_all(GTK_WIDGET(scroller));
    gtk_widget_get_preferred_size(m_window, nullptr, &natural);
    // Only the first size: afterwards the user may make it smaller, and the text does not
    // widen the window.
    gtk_widget_set_size_request(m_view, -1, -1);
    gtk_scrolled_window_set_propagate_natural_width(scroller, FALSE);
    gtk_scrolled_window_set_propagate_natural_height(scroller, FALSE);
    int width = natural.width, height = natural.height;

    // Wholly inside the work area (the screen less panels) of the monitor under the pointer's
    // screen's primary monitor: in its lower right corner, frame included (the south-east gravity
    // makes the window manager place the frame's corner there), where it covers the least of the
    // program's scene. A work area smaller than the window shrinks the window to it.
    GdkDisplay* display = gtk_widget_get_display(m_window);
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr)
    {
        monitor = gdk_display_get_monitor(display, 0);
    }
    GdkRectangle area{0, 0, 0, 0};
    if (monitor != nullptr)
    {
        gdk_monitor_get_workarea(monitor, &area);
    }
    constexpr int kFrameAllowance = 40; // room for the window manager's caption and borders
    if (area.width > kFrameAllowance && area.height > kFrameAllowance)
    {
        width = std::min(width, area.width - kFrameAllowance / 4);
        height = std::min(height, area.height - kFrameAllowance);
    }
    gtk_window_set_default_size(GTK_WINDOW(m_window), width, height);
    if (area.width > 0 && area.height > 0)
    {
        gtk_window_set_gravity(GTK_WINDOW(m_window), GDK_GRAVITY_SOUTH_EAST);
        gtk_window_move(GTK_WINDOW(m_window), area.x + area.width - width, area.y + area.height - height);
    }
}

gboolean ConsoleWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* self = static_cast<ConsoleWindow*>(data);
    if (self->m_host.consoleClosed)
    {
        self->m_host.consoleClosed();
    }
    return TRUE;
}

gboolean ConsoleWindow::OnFlush(gpointer data)
{
    static_cast<ConsoleWindow*>(data)->Append();
    return G_SOURCE_CONTINUE;
}

void ConsoleWindow::Append()
{
    if (m_pipe == nullptr)
    {
        return;
    }
    std::string text;
    {
        std::lock_guard<std::mutex> hold(m_pipe->lock);
        text.swap(m_pipe->pending);
    }
    if (text.empty() || m_view == nullptr)
    {
        return;
    }
    // The view wants UTF-8; anything else the program writes is shown byte for byte as Latin-1.
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
    {
        gchar* converted =
            g_convert(text.data(), static_cast<gssize>(text.size()), "UTF-8", "ISO-8859-1", nullptr, nullptr, nullptr);
        text = converted != nullptr ? converted : "";
        g_free(converted);
    }
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_view));
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_insert(buffer, &end, text.data(), static_cast<gint>(text.size()));
    const int lines = gtk_text_buffer_get_line_count(buffer);
    if (lines > kViewLineLimit)
    {
        GtkTextIter start, cut;
        gtk_text_buffer_get_start_iter(buffer, &start);
        gtk_text_buffer_get_iter_at_line(buffer, &cut, lines - kViewLineLimit);
        gtk_text_buffer_delete(buffer, &start, &cut);
    }
    // Follow the end without moving the cursor, so that a selection the user makes survives.
    gtk_text_buffer_get_end_iter(buffer, &end);
    GtkTextMark* mark = gtk_text_buffer_get_mark(buffer, "console-end");
    if (mark == nullptr)
    {
        mark = gtk_text_buffer_create_mark(buffer, "console-end", &end, FALSE);
    }
    else
    {
        gtk_text_buffer_move_mark(buffer, mark, &end);
    }
    gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(m_view), mark);
}
} // namespace portable::gtk
