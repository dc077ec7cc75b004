/* The peer of the desktop figures at rest (bench_desktop_rest.cpp): a GTK 3 window that shows a
   label and waits for events, as an idle program of the same toolkit does. */
#include <gtk/gtk.h>

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Idle GTK window");
    gtk_window_set_default_size(GTK_WINDOW(window), 320, 200);
    gtk_container_add(GTK_CONTAINER(window), gtk_label_new("Idle"));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
