// A page whose process ended under it (a crash, the memory limit, or a
// process that ended before it started) would leave its window blank: the
// page is loaded again and takes the document's state from the core, as
// when it opened, so nothing of a show is lost. A page that ends again
// within a minute of coming back waits longer each time before it comes
// back again (1, 2, 4 ... 30 s), so that a page that cannot run does not
// take the machine; a notice at the top of the window says what happened.
#include <algorithm>

#include <fmt/format.h>

#include "platform/shell.hpp"

namespace platform {
namespace {

constexpr gint64 kQuickAgainMicroseconds = 60 * G_USEC_PER_SEC;
constexpr guint kLongestWaitSeconds = 30;
// How long the notice stays once the page is back.
constexpr guint kNoticeSeconds = 20;

// Each helper finds the window by its label again: it may have closed meanwhile.
struct Later {
  std::string label;
};

void hide_notice(ShellWindow& window) {
  if (window.notice_timer) g_source_remove(window.notice_timer);
  window.notice_timer = 0;
  if (window.notice) gtk_widget_destroy(window.notice);
  window.notice = nullptr;
}

// A notice between the menu bar and the page, with a button that closes it.
void show_notice(ShellWindow& window, const std::string& text) {
  if (!window.notice) {
    GtkWidget* bar = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(bar), GTK_MESSAGE_WARNING);
    gtk_info_bar_set_show_close_button(GTK_INFO_BAR(bar), TRUE);
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar))), label);
    g_signal_connect(bar, "response", G_CALLBACK(+[](GtkInfoBar* bar, int, gpointer) {
                       for (auto& [_, w] : shell().windows)
                         if (w.notice == GTK_WIDGET(bar)) hide_notice(w);
                     }),
                     nullptr);
    gtk_box_pack_start(GTK_BOX(window.frame), bar, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(window.frame), bar, window.menu_bar ? 1 : 0);
    gtk_widget_show_all(bar);
    window.notice = bar;
  }
  GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(window.notice))));
  // Set as plain text, never read as markup.
  if (children) gtk_label_set_text(GTK_LABEL(children->data), text.c_str());
  g_list_free(children);
}

void load_page_again(ShellWindow& window) {
  window.page_reloaded_at = g_get_monotonic_time();
  window.page_started = false;
  webkit_web_view_load_uri(window.view, window.page_uri.c_str());
}

gboolean reload_after_wait(gpointer data) {
  const auto* later = static_cast<const Later*>(data);
  if (ShellWindow* window = find_window(later->label)) {
    window->reload_timer = 0;
    platform_log().info("Loading the page of window {} again after its wait", later->label);
    show_notice(*window, "The page of this window stopped unexpectedly and has been loaded again. The show is kept "
                         "as it was: nothing was lost.");
    load_page_again(*window);
  }
  return G_SOURCE_REMOVE;
}

void delete_later(gpointer data) { delete static_cast<Later*>(data); }

// 1, 2, 4 ... seconds for the second, third, fourth quick end in a row.
guint wait_seconds(int quick_ends) {
  return std::min<guint>(kLongestWaitSeconds, 1u << std::min(quick_ends - 1, 5));
}

}  // namespace

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // the program ended it
  // A page still waiting for its window is loaded again when the window takes it.
  if (PreparedPage* prepared = find_prepared_page(view)) {
    prepared->ended = true;
    return;
  }
  const std::string label = label_of(view);
  ShellWindow* window = find_window(label);
  if (!window || window->reload_timer) return;  // its window is gone, or it comes back already
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "went over its memory limit";
  const gint64 now = g_get_monotonic_time();
  const bool quick = window->page_reloaded_at && now - window->page_reloaded_at < kQuickAgainMicroseconds;
  window->quick_ends = quick ? window->quick_ends + 1 : 0;
  if (window->quick_ends == 0) {
    platform_log().warn("The page process of window {} {}; loading the page again", label, why);
    show_notice(*window, "The page of this window stopped unexpectedly and has been loaded again. The show is kept "
                         "as it was: nothing was lost.");
    load_page_again(*window);
    return;
  }
  const guint wait = wait_seconds(window->quick_ends);
  platform_log().warn("The page process of window {} {} again within a minute; loading the page again in {} s",
                      label, why, wait);
  show_notice(*window, fmt::format("The page of this window stopped unexpectedly again. It will be loaded again in {} {}. "
                                   "The show is kept as it was: nothing was lost.",
                                   wait, wait == 1 ? "second" : "seconds"));
  window->reload_timer =
      g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, wait, reload_after_wait, new Later{label}, delete_later);
}

void note_page_committed(ShellWindow& window, const std::string& label) {
  window.page_started = true;
  if (!window.notice || window.notice_timer) return;
  window.notice_timer = g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, kNoticeSeconds,
      +[](gpointer data) -> gboolean {
        if (ShellWindow* w = find_window(static_cast<const Later*>(data)->label)) {
          w->notice_timer = 0;
          hide_notice(*w);
        }
        return G_SOURCE_REMOVE;
      },
      new Later{label}, delete_later);
}

void restart_pages_not_started() {
  for (auto& [label, window] : shell().windows) {
    if (window.page_started || window.reload_timer) continue;
    platform_log().warn("The page of window {} did not start; starting it again", label);
    show_notice(window, "The page of this window could not start and has been started again. The show is kept as it "
                        "was: nothing was lost.");
    // The engine still waits for the process that ended: it is told to give it up.
    webkit_web_view_terminate_web_process(window.view);
    load_page_again(window);
  }
}

void forget_page_restarts(ShellWindow& window) {
  if (window.reload_timer) g_source_remove(window.reload_timer);
  window.reload_timer = 0;
  if (window.notice_timer) g_source_remove(window.notice_timer);
  window.notice_timer = 0;
}

}  // namespace platform
