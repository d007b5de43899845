// The GTK application: one web context with our scheme, the main loop, files
// handed over by the system (also from a second launch), exit requests and
// restarts.
#include <cstdlib>
#include <cstring>

#include <glib-unix.h>
#include <unistd.h>

#include "app/app_info.hpp"
#include "app/page_preloader.hpp"
#include "logging/log.hpp"
#include "logging/stage_marks.hpp"
#include "platform/shell.hpp"
#include "platform/window_icons.hpp"
#include "updates/install_location.hpp"

namespace platform {
namespace {

Shell g_shell;

std::vector<std::string> urls_of(GFile** files, gint count) {
  std::vector<std::string> urls;
  for (gint i = 0; i < count; ++i) {
    char* uri = g_file_get_uri(files[i]);
    if (uri) urls.emplace_back(uri);
    g_free(uri);
  }
  return urls;
}

// The set-up hook runs once, before the first files are handed on.
void start_once() {
  if (g_shell.started) return;
  g_shell.started = true;
  if (g_shell.options.on_setup) g_shell.options.on_setup();
}

// Every page hears when the appearance turns light or dark (the saved theme
// applied, or the desktop's own preference changing).
void on_appearance_changed(GtkSettings* settings, GParamSpec*, gpointer) {
  gboolean dark = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
  if (!g_shell.options.events) return;
  for (const auto& [label, _] : g_shell.windows)
    (void)g_shell.options.events->emit("window:theme-changed", events::EventTarget::window(label),
                                       dark ? "dark" : "light");
}

gboolean on_exit_signal(gpointer signal) {
  platform_log().info("Signal {} received: asking to exit", GPOINTER_TO_INT(signal));
  request_exit();
  return G_SOURCE_CONTINUE;
}

void on_startup(GApplication* application, gpointer) {
  // The application lives until an exit is granted, not until its last
  // window closes: closing the last window is an exit request like others.
  logging::mark_start("GTK started");
  g_application_hold(application);
  guard_page_process_launches(restart_pages_not_started);
  set_default_window_icons();
  g_shell.context = webkit_web_context_new();
  register_app_scheme(g_shell.context);
  logging::mark_start("web context made");
  if (g_shell.options.events) g_shell.options.events->set_sink(deliver_event, events::SinkReads::Values);
  if (g_shell.automation) enable_automation(g_shell.context);
  start_spare_page_process();
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &g_shell.system_prefers_dark, nullptr);
  g_signal_connect(gtk_settings_get_default(), "notify::gtk-application-prefer-dark-theme",
                   G_CALLBACK(on_appearance_changed), nullptr);
  g_unix_signal_add(SIGTERM, on_exit_signal, GINT_TO_POINTER(SIGTERM));
  g_unix_signal_add(SIGINT, on_exit_signal, GINT_TO_POINTER(SIGINT));
  g_unix_signal_add(SIGHUP, on_exit_signal, GINT_TO_POINTER(SIGHUP));
}

void on_activate(GApplication*, gpointer) {
  logging::mark_start("activated");
  if (g_shell.started) {
    if (g_shell.options.on_reactivate) g_shell.options.on_reactivate();
    return;
  }
  start_once();
}

// Files given at launch are handed over before the set-up hook runs, so the
// hook finds them queued; later ones (a second launch) arrive while running.
void on_open(GApplication*, GFile** files, gint count, const gchar*, gpointer) {
  logging::mark_start("files handed over");
  if (g_shell.options.on_open_urls) g_shell.options.on_open_urls(urls_of(files, count));
  start_once();
}

void on_query_end(GtkApplication*, gpointer) { request_exit(); }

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

// The bus name goes first, so that the new process becomes the primary
// instance instead of handing its start to this dying one.
void release_bus_name() {
  GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(g_shell.application));
  if (!bus || g_shell.automation) return;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "ReleaseName",
                                                g_variant_new("(s)", g_shell.options.app_id.c_str()), nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (reply) g_variant_unref(reply);
}

// Replaces this process with a fresh start of the program at the path it
// was started from, which is the new version after an update.
void re_execute() {
  std::vector<char*> arguments;
  for (auto& argument : g_shell.launch_arguments) arguments.push_back(argument.data());
  arguments.push_back(nullptr);
  const auto& program = updates::launched_executable();
  execv(program.empty() ? "/proc/self/exe" : program.c_str(), arguments.data());
  g_printerr("Could not restart: %s\n", g_strerror(errno));
}

}  // namespace

Shell& shell() { return g_shell; }

const logging::Target& platform_log() {
  static const logging::Target target("orvelle::platform");
  return target;
}

bool request_exit() {
  if (g_shell.quitting) return true;
  if (g_shell.options.on_exit_requested && !g_shell.options.on_exit_requested()) return false;
  quit_now();
  return true;
}

void quit_now() {
  if (g_shell.quitting) return;
  g_shell.quitting = true;
  platform_log().info("Quitting with {} window(s) open", g_shell.windows.size());
  std::vector<GtkWidget*> windows;
  for (auto& [_, window] : g_shell.windows) windows.push_back(GTK_WIDGET(window.window));
  for (GtkWidget* window : windows) gtk_widget_destroy(window);
  g_application_quit(G_APPLICATION(g_shell.application));
}

// A page process draws into large temporary buffers (a scan's pixels, a
// page's canvas, a drawing's scratch surface) that the C library's allocator
// would keep in its heap once freed, raising its threshold for mapping them
// apart with each one; a page process ended a long scroll holding tens of
// megabytes of them. With a fixed threshold every such buffer is mapped on
// its own and given back when freed. The engine's processes inherit this
// environment when they are launched; a value set by the user is kept.
void prepare_page_process_environment() { setenv("MALLOC_MMAP_THRESHOLD_", "262144", 0); }

int run_desktop_app(int argc, char** argv, DesktopAppOptions options) {
  // First, so that handlers installed later (the JavaScript engine's) chain to it.
  report_fatal_signals();
  g_shell.options = std::move(options);
  g_shell.launch_arguments.assign(argv, argv + argc);
  g_shell.automation = take_flag(argc, argv, "--automation");
  app::install_page_preloader({[](const std::string& label, const std::string& page) {
                                 run_on_main_thread([label, page] { prepare_page(label, page); });
                               },
                               [](const std::string& label) { run_on_main_thread([label] { drop_page(label); }); }});
  // Automated runs are independent instances, never handed to a running one.
  auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN |
                                              (g_shell.automation ? G_APPLICATION_NON_UNIQUE : 0));
  g_shell.application = gtk_application_new(g_shell.options.app_id.c_str(), flags);
  g_object_set(g_shell.application, "register-session", TRUE, nullptr);
  g_signal_connect(g_shell.application, "startup", G_CALLBACK(on_startup), nullptr);
  g_signal_connect(g_shell.application, "activate", G_CALLBACK(on_activate), nullptr);
  g_signal_connect(g_shell.application, "open", G_CALLBACK(on_open), nullptr);
  g_signal_connect(g_shell.application, "query-end", G_CALLBACK(on_query_end), nullptr);
  logging::mark_start("GTK application made");
  const int status = g_application_run(G_APPLICATION(g_shell.application), argc, argv);
  drop_spare_page_process();
  while (!g_shell.prepared_pages.empty()) drop_page(g_shell.prepared_pages.begin()->first);
  g_shell.windows.clear();
  if (g_shell.options.events) g_shell.options.events->set_sink(nullptr);
  if (g_shell.restart_requested) release_bus_name();
  g_object_unref(g_shell.application);
  if (g_shell.restart_requested) re_execute();
  return status;
}

}  // namespace platform
