/*
 * Decodes each embedded PNG into a pixbuf and gives GTK the collected list as the default window
 * icons; one that fails to decode is logged and left out.
 */
#include "platform/window_icons.hpp"

#include "platform/shell.hpp"

namespace platform {

void set_default_window_icons() {
  GList* icons = nullptr;
  for (const auto& icon : window_icon_pngs()) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    GError* error = nullptr;
    if (loader && gdk_pixbuf_loader_write(loader, icon.bytes, icon.length, &error) &&
        gdk_pixbuf_loader_close(loader, &error)) {
      // The loader owns its pixbuf, so the list takes its own reference before the loader is
      // released.
      if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) icons = g_list_append(icons, g_object_ref(pixbuf));
    } else {
      platform_log().warn("The {}-pixel window icon could not be read: {}", icon.size,
                      error ? error->message : "no PNG loader");
    }
    if (error) g_error_free(error);
    if (loader) g_object_unref(loader);
  }
  gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

}  // namespace platform
