// Windows that show one of our pages, addressed by their label.
#include "platform/shell.hpp"

namespace platform {
namespace {

void forget_window(GtkWidget* widget, gpointer) {
  auto& windows = shell().windows;
  for (auto it = windows.begin(); it != windows.end(); ++it) {
    if (GTK_WIDGET(it->second.window) == widget) {
      windows.erase(it);
      return;
    }
  }
}

void close_window_of_view(WebKitWebView* view, gpointer window) {
  (void)view;
  gtk_widget_destroy(GTK_WIDGET(window));
}

// Pages navigate only within our own pages.
gboolean keep_navigation_inside(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string own = std::string(kOrigin) + "/";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
      (std::string_view(uri).substr(0, own.size()) == own || std::string_view(uri) == "about:blank")) {
    return FALSE;  // default handling: allowed
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

WebKitWebView* create_web_view() {
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell().context,
                                            "is-controlled-by-automation", shell().automation, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  g_signal_connect(view, "decide-policy", G_CALLBACK(keep_navigation_inside), nullptr);
  return view;
}

std::string label_of(WebKitWebView* view) {
  for (const auto& [label, window] : shell().windows)
    if (window.view == view) return label;
  return {};
}

void open_window(const WindowSpec& spec) {
  auto& windows = shell().windows;
  if (auto it = windows.find(spec.label); it != windows.end()) {
    gtk_window_present(it->second.window);
    return;
  }
  GtkWidget* window = gtk_application_window_new(shell().application);
  gtk_window_set_title(GTK_WINDOW(window), spec.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), spec.width, spec.height);
  WebKitWebView* view = create_web_view();
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  windows[spec.label] = ShellWindow{GTK_WINDOW(window), view};
  g_signal_connect(window, "destroy", G_CALLBACK(forget_window), nullptr);
  g_signal_connect(view, "close", G_CALLBACK(close_window_of_view), window);
  const std::string uri = spec.page == "/__blank" ? std::string("about:blank") : std::string(kOrigin) + spec.page;
  webkit_web_view_load_uri(view, uri.c_str());
  gtk_widget_show_all(window);
}

}  // namespace platform
