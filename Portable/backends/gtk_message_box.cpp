// GTK 3 desktop backend: message boxes.
// Implements MessageBoxWindow of gtk_parts.h: a window with the caption as its title, an
// information icon when asked for, the text, and an OK button, centred on the screen and owned by
// no window. OK, Enter, Escape and the close box all end it with IDOK, as a Win32 MB_OK box does:
// OK and Enter post the OK command, Escape and the close box the key and the close they are, and
// the window system's modal loop ends on each. Ctrl+C copies the box as text in the Windows layout
// (caption, text and button between rules).
#include "gtk_parts.h"

namespace portable::gtk
{
namespace
{
std::string ClipboardText(const std::string& caption, const std::string& text)
{
    const std::string rule = "---------------------------\n";
    return rule + caption + "\n" + rule + text + "\n" + rule + "OK   \n" + rule;
}
} // namespace

MessageBoxWindow::MessageBoxWindow(HWND box, const std::string& text, const std::string& caption, bool informationIcon,
                                   const Host& host)
    : m_box(box), m_host(host), m_clipboardText(ClipboardText(caption, text))
{
    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(m_window, caption.c_str());
    gtk_window_set_resizable(m_window, FALSE);
    gtk_window_set_type_hint(m_window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_position(m_window, GTK_WIN_POS_CENTER);
    RealizeWithFixedFrame(m_window, false);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* body = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
    gtk_container_set_border_width(GTK_CONTAINER(body), 20);
    if (informationIcon)
    {
        GtkWidget* icon = gtk_image_new_from_icon_name("dialog-information", GTK_ICON_SIZE_DIALOG);
        gtk_widget_set_valign(icon, GTK_ALIGN_START);
        gtk_box_pack_start(GTK_BOX(body), icon, FALSE, FALSE, 0);
    }
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 100);
    gtk_widget_set_valign(label, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(body), label, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(column), body, TRUE, TRUE, 0);

    GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
    gtk_container_set_border_width(GTK_CONTAINER(buttons), 10);
    GtkWidget* ok = gtk_button_new_with_label("OK");
    gtk_widget_set_size_request(ok, 88, -1);
    gtk_container_add(GTK_CONTAINER(buttons), ok);
    gtk_box_pack_start(GTK_BOX(column), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), buttons, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(m_window), column);

    gtk_widget_set_can_default(ok, TRUE);
    gtk_window_set_default(m_window, ok);
    g_signal_connect(ok, "clicked", G_CALLBACK(OnOk), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(OnKey), this);

    gtk_widget_show_all(GTK_WIDGET(m_window));
    gtk_widget_grab_focus(ok);
    gtk_window_present(m_window);
}

MessageBoxWindow::~MessageBoxWindow()
{
    if (m_window != nullptr)
    {
        gtk_widget_destroy(GTK_WIDGET(m_window));
    }
}

void MessageBoxWindow::Close()
{
    if (m_host.messageBoxOk)
    {
        m_host.messageBoxOk(m_box);
    }
}

void MessageBoxWindow::OnOk(GtkButton*, gpointer data)
{
    static_cast<MessageBoxWindow*>(data)->Close();
}

// Escape and the close box go to the window system as the key and the close they are; both end
// the box with IDOK there.
gboolean MessageBoxWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* self = static_cast<MessageBoxWindow*>(data);
    if (self->m_host.closeBox)
    {
        self->m_host.closeBox(self->m_box);
    }
    return TRUE; // the box goes when the window system closes it
}

gboolean MessageBoxWindow::OnKey(GtkWidget* window, GdkEventKey* event, gpointer data)
{
    auto* self = static_cast<MessageBoxWindow*>(data);
    if (event->keyval == GDK_KEY_Escape)
    {
        if (self->m_host.escape)
        {
            self->m_host.escape(self->m_box);
        }
        return TRUE;
    }
    if ((event->state & GDK_CONTROL_MASK) != 0 && (event->keyval == GDK_KEY_c || event->keyval == GDK_KEY_C))
    {
        GtkClipboard* clipboard = gtk_widget_get_clipboard(window, GDK_SELECTION_CLIPBOARD);
        gtk_clipboard_set_text(clipboard, self->m_clipboardText.c_str(), -1);
        return TRUE;
    }
    return FALSE;
}
} // namespace portable::gtk
