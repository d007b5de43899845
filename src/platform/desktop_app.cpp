// The GTK application: one web context with our scheme, the main loop, and
// the hand-over of files given at launch.
#include <cstring>

#include "app/app_info.hpp"
#include "platform/shell.hpp"

namespace platform {
namespace {

Shell g_shell;

std::vector<std::string> paths_of(GFile** files, gint count) {
  std::vector<std::string> paths;
  for (gint i = 0; i < count; ++i) {
    char* path = g_file_get_path(files[i]);
    if (path) paths.emplace_back(path);
    g_free(path);
  }
  return paths;
}

void become_ready(std::vector<std::string> files) {
  if (g_shell.ready) return;
  g_shell.ready = true;
  if (g_shell.options.on_ready) g_shell.options.on_ready(std::move(files));
}

void on_startup(GApplication*, gpointer) {
  g_shell.context = webkit_web_context_new();
  register_app_scheme(g_shell.context);
  if (g_shell.automation) enable_automation(g_shell.context);
}

void on_activate(GApplication*, gpointer) { become_ready({}); }

void on_open(GApplication*, GFile** files, gint count, const gchar*, gpointer) {
  become_ready(paths_of(files, count));
}

// "--automation" lets a WebDriver session drive the windows (tests only).
bool take_flag(int& argc, char** argv, const char* flag) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], flag) == 0) {
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      return true;
    }
  }
  return false;
}

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer) {
  // A blank browsing context for the session; our own windows are already
  // controlled by it.
  static int counter = 0;
  WindowSpec spec{"Automation-" + std::to_string(++counter), "/__blank", app_info::product_name};
  open_window(spec);
  return g_shell.windows[spec.label].view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, app_info::product_name);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), nullptr);
}

}  // namespace

Shell& shell() { return g_shell; }

void enable_automation(WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
}

int run_desktop_app(int argc, char** argv, DesktopAppOptions options) {
  g_shell.options = std::move(options);
  g_shell.automation = take_flag(argc, argv, "--automation");
  // Automated runs are independent instances, never handed to a running one.
  auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN |
                                              (g_shell.automation ? G_APPLICATION_NON_UNIQUE : 0));
  g_shell.application = gtk_application_new(g_shell.options.app_id.c_str(), flags);
  g_signal_connect(g_shell.application, "startup", G_CALLBACK(on_startup), nullptr);
  g_signal_connect(g_shell.application, "activate", G_CALLBACK(on_activate), nullptr);
  g_signal_connect(g_shell.application, "open", G_CALLBACK(on_open), nullptr);
  const int status = g_application_run(G_APPLICATION(g_shell.application), argc, argv);
  g_shell.windows.clear();
  g_object_unref(g_shell.application);
  return status;
}

}  // namespace platform
