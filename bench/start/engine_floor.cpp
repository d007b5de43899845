// The engine's own start, for comparison with the application's: a GTK
// window holding one web view that shows a one-line styled page, and nothing
// else. It prints, as one JSON line on stdout, the moments (ms since the
// epoch) of main() entered, GTK started, the web context made, the window
// shown, the page's navigation begun, the page loaded and the page painted
// (the frame after its content, seen from the page as the application's
// benchmark sees the welcome page), then quits. With `--stay WIDTH HEIGHT`
// the window has that size and stays open until the program is ended, so
// that the memory of the engine's process tree can be read.
#include <chrono>
#include <cstdio>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

double now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

struct Moments {
  double main_entered = 0, gtk_started = 0, context_made = 0, window_shown = 0, loaded = 0;
};

Moments moments;
bool stay = false;
int window_width = 850, window_height = 540;

// The page stamps the frame after its first one into its title: its
// navigation's start and the moment it saw the frame on screen.
constexpr const char* kPage =
    "<!doctype html><html><head><style>body{margin:0;font:16px sans-serif;background:#1d2230;color:#e8ecf4}"
    "p{padding:24px}</style></head><body><p>Painted.</p><script>"
    "requestAnimationFrame(()=>requestAnimationFrame(()=>setTimeout(()=>{"
    "document.title=performance.timeOrigin+' '+(performance.timeOrigin+performance.now());})));"
    "</script></body></html>";

void on_title(WebKitWebView* view, GParamSpec*, gpointer) {
  const char* title = webkit_web_view_get_title(view);
  double navigation = 0, painted = 0;
  if (!title || std::sscanf(title, "%lf %lf", &navigation, &painted) != 2) return;
  std::printf(
      "{\"main\": %.1f, \"gtk\": %.1f, \"context\": %.1f, \"shown\": %.1f, \"navigation\": %.1f, \"loaded\": %.1f, "
      "\"painted\": %.1f}\n",
      moments.main_entered, moments.gtk_started, moments.context_made, moments.window_shown, navigation, moments.loaded,
      painted);
  std::fflush(stdout);
  if (!stay) g_application_quit(G_APPLICATION(g_application_get_default()));
}

void on_load(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) moments.loaded = now_ms();
}

void on_activate(GtkApplication* application, gpointer) {
  moments.gtk_started = now_ms();
  WebKitWebContext* context = webkit_web_context_new();
  moments.context_made = now_ms();
  GtkWidget* window = gtk_application_window_new(application);
  gtk_window_set_default_size(GTK_WINDOW(window), window_width, window_height);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  g_object_unref(context);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_html(view, kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  moments.window_shown = now_ms();
}

}  // namespace

int main(int argc, char** argv) {
  moments.main_entered = now_ms();
  if (argc == 4 && std::string(argv[1]) == "--stay") {
    stay = true;
    window_width = std::stoi(argv[2]);
    window_height = std::stoi(argv[3]);
  }
  GtkApplication* application = gtk_application_new("org.orvelle.EngineFloor", G_APPLICATION_NON_UNIQUE);
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), nullptr);
  // Our own arguments are not GTK's.
  const int status = g_application_run(G_APPLICATION(application), 1, argv);
  g_object_unref(application);
  return status;
}
