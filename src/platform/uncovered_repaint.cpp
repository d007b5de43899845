// Without a compositing manager the X server asks a window to repaint what a
// closing dialog, a menu or any other window left uncovered. Our windows are
// painted through GL (the web views hand their frames over as GL textures),
// and a repaint of only the uncovered part leaves it showing what the other
// window drew there until the page draws again; a repaint of the whole window
// shows the page. Composited screens keep every window's pixels and need none.
#include "platform/shell.hpp"

#include <gdk/gdkx.h>

namespace platform {
namespace {

GdkFilterReturn repaint_whole_when_exposed(GdkXEvent* native, GdkEvent*, gpointer window) {
  const auto* event = static_cast<const XEvent*>(native);
  GtkWidget* widget = GTK_WIDGET(window);
  if (event->type == Expose && event->xexpose.count == 0 && !gdk_screen_is_composited(gtk_widget_get_screen(widget)))
    gtk_widget_queue_draw(widget);
  return GDK_FILTER_CONTINUE;
}

}  // namespace

void repaint_whole_when_uncovered(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return;
  // Dropped with the GdkWindow, before the widget it points to goes.
  gdk_window_add_filter(gdk, repaint_whole_when_exposed, window);
}

}  // namespace platform
