// GTK 3 desktop backend: modal dialogs from dialog templates.
// Implements DialogWindow and DialogBaseUnits of gtk_parts.h. The controls are placed on a
// GtkFixed at the template's positions, converted from dialog units with the base units of the
// template's font (x * baseX / 4, y * baseY / 8, as Windows does), and styled small enough to fit
// the rectangles a Windows dialog gives them. The tab order is the template order. Enter presses
// the default button, Escape and the close box are Cancel (IDCANCEL), as in a Win32 dialog: they
// are posted as the Escape key and WM_CLOSE, which the window system's dialog manager turns into it.
#include "gtk_parts.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace portable::gtk
{
namespace
{
constexpr const char* kDialogStyle = "quorvane-dialog";

// Windows' dialog fonts, by the faces fontconfig has on any desktop.
std::string PangoFamilyOf(const std::string& face)
{
    if (face == "MS Shell Dlg" || face == "MS Shell Dlg 2" || face == "MS Sans Serif" || face == "Tahoma" ||
        face == "Segoe UI" || face == "Microsoft Sans Serif" || face.empty())
    {
        return "Sans";
    }
    return face;
}

void InstallDialogStyleOnce()
{
    static bool installed = false;
    if (installed)
    {
        return;
    }
    installed = true;
    GtkCssProvider* provider = gtk_css_provider_new();
    // Windows draws these controls in rectangles of 14 dialog units (22 pixels); GTK's default
    // padding would not fit, so it is trimmed for this window only.
    gtk_css_provider_load_from_data(provider,
                                    "window.quorvane-dialog button { padding: 0 6px; min-height: 0; min-width: 0; }"
                                    "window.quorvane-dialog entry { padding: 0 4px; min-height: 0; }",
                                    -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

PangoFontDescription* FontOf(const std::string& face, int points)
{
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, PangoFamilyOf(face).c_str());
    pango_font_description_set_size(font, std::max(points, 1) * PANGO_SCALE);
    return font;
}

int Scale(int units, int base, int divisor)
{
    return (units * base + divisor / 2) / divisor;
}

struct ControlCommand
{
    HWND dialog;
    HWND control;
    int id;
    Host host;
};

void OnClicked(GtkButton*, gpointer data)
{
    const auto* command = static_cast<const ControlCommand*>(data);
    if (command->host.button)
    {
        command->host.button(command->dialog, command->id);
    }
}

void OnEditChanged(GtkEditable* editable, gpointer data)
{
    const auto* command = static_cast<const ControlCommand*>(data);
    if (command->host.textChanged)
    {
        gchar* text = gtk_editable_get_chars(editable, 0, -1);
        command->host.textChanged(command->control, text != nullptr ? text : "");
        g_free(text);
    }
}

void FreeCommand(gpointer data, GClosure*)
{
    delete static_cast<ControlCommand*>(data);
}

// The edit field that a label names: one on the same row (its top within a dialog unit or two of
// the label's) to the label's right. nullptr when there is none.
const resources::DialogControl* EditBeside(const resources::DialogTemplate& layout,
                                           const resources::DialogControl& label)
{
    for (const resources::DialogControl& control : layout.controls)
    {
        if (control.kind == resources::ControlKind::Edit && std::abs(control.y - label.y) <= 2 &&
            control.x >= label.x + label.cx)
        {
            return &control;
        }
    }
    return nullptr;
}
} // namespace

void DialogBaseUnits(GtkWidget* window, const std::string& fontName, int points, int& baseX, int& baseY)
{
    // The average width of the 52 letters and the font's height, measured as the controls will
    // draw them (the window's screen resolution and font options).
    PangoContext* context = gtk_widget_create_pango_context(window);
    PangoFontDescription* font = FontOf(fontName, points);
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    baseX = std::max(1, (width / 26 + 1) / 2);
    baseY = std::max(1, height);
    g_object_unref(layout);
    pango_font_description_free(font);
    g_object_unref(context);
}

DialogWindow::DialogWindow(HWND dialog, const resources::DialogTemplate& layout, const std::vector<HWND>& controls,
                           GtkWindow* owner, const Host& host)
    : m_hwnd(dialog), m_host(host), m_owner(owner)
{
    InstallDialogStyleOnce();
    // A template without a font uses the system's dialog font, 8 points as on Windows.
    const std::string fontFace = layout.fontSize > 0 ? layout.fontFace : std::string();
    const int fontPoints = layout.fontSize > 0 ? layout.fontSize : 8;
    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    int baseX = 6, baseY = 13;
    DialogBaseUnits(GTK_WIDGET(m_window), fontFace, fontPoints, baseX, baseY);
    gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(m_window)), kDialogStyle);
    gtk_window_set_title(m_window, layout.caption.c_str());
    gtk_window_set_resizable(m_window, FALSE);
    gtk_window_set_type_hint(m_window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_skip_taskbar_hint(m_window, TRUE);
    if (owner != nullptr)
    {
        gtk_window_set_transient_for(m_window, owner);
        gtk_window_set_position(m_window, GTK_WIN_POS_CENTER_ON_PARENT);
    }
    else
    {
        gtk_window_set_position(m_window, GTK_WIN_POS_CENTER);
    }
    gtk_window_set_modal(m_window, TRUE);
    // A modal frame with a caption and a close box: no minimise or maximise box, no sizing.
    RealizeWithFixedFrame(m_window, false);

    // The template's font for every control of this window.
    m_fontStyle = gtk_css_provider_new();
    const std::string css = "window." + std::string(kDialogStyle) + " * { font-family: \"" + PangoFamilyOf(fontFace) +
                            "\"; font-size: " + std::to_string(fontPoints) + "pt; }";
    gtk_css_provider_load_from_data(m_fontStyle, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(m_fontStyle),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, Scale(layout.cx, baseX, 4), Scale(layout.cy, baseY, 8));
    GtkWidget* defaultButton = nullptr;
    for (size_t i = 0; i < layout.controls.size(); ++i)
    {
        const resources::DialogControl& control = layout.controls[i];
        const HWND handle = i < controls.size() ? controls[i] : nullptr;
        GtkWidget* widget = nullptr;
        auto* command = new ControlCommand{m_hwnd, handle, control.id, m_host};
        switch (control.kind)
        {
        case resources::ControlKind::PushButton:
        case resources::ControlKind::DefPushButton:
            widget = gtk_button_new_with_mnemonic(MnemonicLabel(control.text).c_str());
            g_signal_connect_data(widget, "clicked", G_CALLBACK(OnClicked), command, FreeCommand,
                                  static_cast<GConnectFlags>(0));
            if (control.kind == resources::ControlKind::DefPushButton)
            {
                defaultButton = widget;
            }
            m_tabOrder.push_back(widget);
            break;
        case resources::ControlKind::Edit:
            widget = gtk_entry_new();
            gtk_entry_set_text(GTK_ENTRY(widget), control.text.c_str());
            gtk_entry_set_activates_default(GTK_ENTRY(widget), TRUE);
            gtk_entry_set_width_chars(GTK_ENTRY(widget), 1);
            g_signal_connect_data(widget, "changed", G_CALLBACK(OnEditChanged), command, FreeCommand,
                                  static_cast<GConnectFlags>(0));
            m_tabOrder.push_back(widget);
            break;
        case resources::ControlKind::LeftText:
            widget = gtk_label_new(control.text.c_str());
            gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
            gtk_label_set_yalign(GTK_LABEL(widget), 0.0f);
            delete command;
            break;
        }
        if (widget == nullptr)
        {
            continue;
        }
        // A label beside an edit field takes the field's rows and centres its text in them, as
        // the field does: the two texts, in the same font, then share one baseline.
        int y = control.y, cy = control.cy;
        if (control.kind == resources::ControlKind::LeftText)
        {
            if (const resources::DialogControl* edit = EditBeside(layout, control))
            {
                y = edit->y;
                cy = edit->cy;
                gtk_label_set_yalign(GTK_LABEL(widget), 0.5f);
            }
        }
        gtk_widget_set_size_request(widget, Scale(control.cx, baseX, 4), Scale(cy, baseY, 8));
        gtk_fixed_put(GTK_FIXED(fixed), widget, Scale(control.x, baseX, 4), Scale(y, baseY, 8));
        m_controls.emplace_back(handle, widget);
    }
    gtk_container_add(GTK_CONTAINER(m_window), fixed);
    if (defaultButton != nullptr)
    {
        gtk_widget_set_can_default(defaultButton, TRUE);
        gtk_window_set_default(m_window, defaultButton);
    }
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);
}

DialogWindow::~DialogWindow()
{
    if (m_window != nullptr)
    {
        gtk_widget_destroy(GTK_WIDGET(m_window));
    }
    if (m_fontStyle != nullptr)
    {
        gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(m_fontStyle));
        g_object_unref(m_fontStyle);
    }
    if (m_owner != nullptr)
    {
        gtk_window_present(m_owner); // the owner takes the focus back, as on Windows
    }
}

void DialogWindow::Show()
{
    gtk_widget_show_all(GTK_WIDGET(m_window));
    // The keyboard starts on the template's first tab stop, where Windows' dialog manager puts
    // it when the dialog procedure sets no focus of its own (New Chain: OK, not an edit).
    if (!m_tabOrder.empty())
    {
        gtk_widget_grab_focus(m_tabOrder.front());
    }
    gtk_window_present(m_window);
}

void DialogWindow::SetTitle(const std::string& title)
{
    gtk_window_set_title(m_window, title.c_str());
}

bool DialogWindow::SetControlText(HWND control, const std::string& text)
{
    for (auto& [handle, widget] : m_controls)
    {
        if (handle != control || control == nullptr)
        {
            continue;
        }
        if (GTK_IS_ENTRY(widget))
        {
            gtk_entry_set_text(GTK_ENTRY(widget), text.c_str());
        }
        else if (GTK_IS_LABEL(widget))
        {
            gtk_label_set_text(GTK_LABEL(widget), text.c_str());
        }
        else if (GTK_IS_BUTTON(widget))
        {
            gtk_button_set_label(GTK_BUTTON(widget), MnemonicLabel(text).c_str());
        }
        return true;
    }
    return false;
}

// Escape and the close box go to the window system as the key and the close they are, which the
// dialog manager turns into Cancel (and a session recording names as what the user did).
gboolean DialogWindow::OnKey(GtkWidget*, GdkEventKey* event, gpointer data)
{
    auto* self = static_cast<DialogWindow*>(data);
    switch (event->keyval)
    {
    case GDK_KEY_Escape:
        if (self->m_host.escape)
        {
            self->m_host.escape(self->m_hwnd);
        }
        return TRUE;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab:
        if ((event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0)
        {
            return FALSE;
        }
        return self->MoveFocus((event->state & GDK_SHIFT_MASK) != 0 || event->keyval == GDK_KEY_ISO_Left_Tab) ? TRUE
                                                                                                              : FALSE;
    default:
        return FALSE;
    }
}

bool DialogWindow::MoveFocus(bool backwards)
{
    // Tab walks the template order, as in a Win32 dialog (GTK's own order would follow the
    // controls' places on screen).
    if (m_tabOrder.empty())
    {
        return false;
    }
    const GtkWidget* focused = gtk_window_get_focus(m_window);
    const auto at = std::find(m_tabOrder.begin(), m_tabOrder.end(), focused);
    const size_t count = m_tabOrder.size();
    size_t next = 0;
    if (at == m_tabOrder.end())
    {
        next = backwards ? count - 1 : 0;
    }
    else
    {
        const size_t index = static_cast<size_t>(at - m_tabOrder.begin());
        next = backwards ? (index + count - 1) % count : (index + 1) % count;
    }
    gtk_widget_grab_focus(m_tabOrder[next]);
    return true;
}

gboolean DialogWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* self = static_cast<DialogWindow*>(data);
    if (self->m_host.closeBox)
    {
        self->m_host.closeBox(self->m_hwnd);
    }
    return TRUE;
}
} // namespace portable::gtk
