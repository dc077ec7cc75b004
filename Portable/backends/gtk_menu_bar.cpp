// GTK 3 desktop backend: the menu bar.
// Implements BuildMenuBar and MnemonicLabel of gtk_parts.h: a GtkMenuBar built from a menu
// of the program's resource script, as the resource reader gives it; choosing an item is the
// menu-command gesture (ChooseMenuCommand), which posts WM_COMMAND with the item's number to the
// window, as the Win32 menu loop does once the menu has closed.
#include "gtk_parts.h"

namespace portable::gtk
{
namespace
{
struct ItemCommand
{
    HWND window;
    UINT id;
    Host host;
};

void OnActivate(GtkMenuItem*, gpointer data)
{
    const auto* command = static_cast<const ItemCommand*>(data);
    if (command->host.menuCommand)
    {
        command->host.menuCommand(command->window, command->id);
    }
}

void FreeCommand(gpointer data, GClosure*)
{
    delete static_cast<ItemCommand*>(data);
}

GtkWidget* BuildItem(const resources::MenuItem& entry, HWND window, const Host& host)
{
    if (entry.separator)
    {
        return gtk_separator_menu_item_new();
    }
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(MnemonicLabel(entry.text).c_str());
    if (entry.popup)
    {
        GtkWidget* menu = gtk_menu_new();
        for (const resources::MenuItem& child : entry.children)
        {
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), BuildItem(child, window, host));
        }
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
    }
    else
    {
        g_signal_connect_data(item, "activate", G_CALLBACK(OnActivate),
                              new ItemCommand{window, static_cast<UINT>(entry.id), host}, FreeCommand,
                              static_cast<GConnectFlags>(0));
    }
    return item;
}
} // namespace

std::string MnemonicLabel(const std::string& text)
{
    std::string label;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '&')
        {
            if (i + 1 < text.size() && text[i + 1] == '&')
            {
                label += '&';
                ++i;
            }
            else if (i + 1 < text.size())
            {
                label += '_';
            }
        }
        else if (c == '_')
        {
            label += "__";
        }
        else if (c == '\t')
        {
            break; // an accelerator's name follows; this program's menus have none to show
        }
        else
        {
            label += c;
        }
    }
    return label;
}

GtkWidget* BuildMenuBar(const resources::Menu& menu, HWND window, const Host& host)
{
    GtkWidget* bar = gtk_menu_bar_new();
    for (const resources::MenuItem& entry : menu.items)
    {
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), BuildItem(entry, window, host));
    }
    return bar;
}
} // namespace portable::gtk
